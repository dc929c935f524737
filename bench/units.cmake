vorantis_bench(units_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/units_bench.cpp DEPS client_sim)
