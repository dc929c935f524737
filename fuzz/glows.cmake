# The glow file ("<map>.glo") text a player edits.
vorantis_fuzz(fuzz_glo_file SOURCES ${CMAKE_CURRENT_LIST_DIR}/glo_file_fuzz.cpp
              DEPS client_sim SEEDS gloseeds)
