# The accelerator driver file's reader, seeded by its writer.
vorantis_fuzz(gfx_vbeaf_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_vbeaf_fuzz.cpp
  DEPS frontend_gfx_drivers frontend_gfx
  SEEDS vbeaftool seeds)
