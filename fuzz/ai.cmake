# The navigation node file: counts, runs and link targets of arbitrary bytes.
vorantis_fuzz(fuzz_nav_node_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/nav_node_file_fuzz.cpp
              DEPS client_ai SEEDS navtool seeds)
