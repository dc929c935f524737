# AI data files: the navigation node file (counts, runs and link targets of
# arbitrary bytes) and the ".PTH" path text.
vorantis_fuzz(fuzz_nav_node_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/nav_node_file_fuzz.cpp
              DEPS client_ai SEEDS navtool seeds nodes)
vorantis_fuzz(fuzz_path_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/path_file_fuzz.cpp
              DEPS client_ai SEEDS navtool seeds paths)
# Visibility files (".PVZ" zones and references, ".PVW" work files, ".ALT"
# level tables) and the path editor's "pload" reader.
vorantis_fuzz(fuzz_pvz_table SOURCES ${CMAKE_CURRENT_LIST_DIR}/pvz_table_fuzz.cpp
              DEPS client_ai SEEDS pvztool seeds pvz)
vorantis_fuzz(fuzz_pvw_work_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/pvw_work_file_fuzz.cpp
              DEPS client_ai SEEDS pvztool seeds pvw)
vorantis_fuzz(fuzz_alt_levels SOURCES ${CMAKE_CURRENT_LIST_DIR}/alt_levels_fuzz.cpp
              DEPS client_ai SEEDS pvztool seeds alt)
vorantis_fuzz(fuzz_pload SOURCES ${CMAKE_CURRENT_LIST_DIR}/pload_fuzz.cpp
              DEPS client_ai SEEDS pvztool seeds pth)
