# Region algebra driven by operation scripts, checked against a bitmap model.
vorantis_fuzz(gfx_region_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_region_fuzz.cpp
  DEPS frontend_gfx
  SEEDS gfx_region_seeds)
