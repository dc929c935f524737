vorantis_fuzz(registry_store_fuzz SOURCES registry_store_fuzz.cpp DEPS platform_os
              SEEDS registry_seeds)
