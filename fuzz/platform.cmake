vorantis_fuzz(registry_store_fuzz SOURCES registry_store_fuzz.cpp DEPS platform_os
              SEEDS registry_seeds)
vorantis_fuzz(input_script_fuzz SOURCES input_script_fuzz.cpp DEPS platform_window)
