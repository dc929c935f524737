# AI data files: the navigation node file (counts, runs and link targets of
# arbitrary bytes) and the ".PTH" path text.
vorantis_fuzz(fuzz_nav_node_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/nav_node_file_fuzz.cpp
              DEPS client_ai SEEDS navtool seeds nodes)
vorantis_fuzz(fuzz_path_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/path_file_fuzz.cpp
              DEPS client_ai SEEDS navtool seeds paths)
