# Item containers filled as the default stock is, with and without a bound
# list, beside a std::map merge of the same sequence.
vorantis_bench(inventory_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/inventory_bench.cpp
               DEPS frontend_screens)
