# The ground cache file of a city, read against the sample ground mesh.
vorantis_fuzz(ground_cache_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ground_cache_fuzz.cpp
  DEPS client_sim sample_ground
  SEEDS ground_cache_seed)
