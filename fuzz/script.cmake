# Compiled mission scripts: the loader with its verifier, and the machine
# running whatever the verifier lets through.
vorantis_fuzz(fuzz_script_load SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_load_fuzz.cpp
              DEPS client_script SEEDS script_seeds)
vorantis_fuzz(fuzz_script_run SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_run_fuzz.cpp
              DEPS client_script SEEDS script_seeds)
