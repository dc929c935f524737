# Storage filling with a bound list and the shop's affordability marking,
# beside a std::map merge and a plain vector scan.
vorantis_bench(inventory_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/inventory_bench.cpp
               DEPS frontend_screens)
