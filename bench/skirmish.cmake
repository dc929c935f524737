# The headless simulation of a skirmish of 64 AI pods and 200 units, stepped
# on one core, beside flat structs with an all-pairs awareness pass.
vorantis_bench(skirmish_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/skirmish_bench.cpp
               DEPS client_ai client_sim mission_files nav_writer asset_writers)
