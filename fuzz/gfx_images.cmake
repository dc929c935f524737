# Loaders of the graphics library's stored formats: BMP files, JPEG files
# through our data source, and fonts (native files, which fall back to the
# raster import, and raster files imported directly; one program, run on
# the seeds of each format).
vorantis_fuzz(gfx_bmp_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_bmp_fuzz.cpp
  DEPS frontend_gfx_drivers frontend_gfx gfx_fixtures
  SEEDS gfx_fixture_seeds bmp)
vorantis_fuzz(gfx_jpeg_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_jpeg_fuzz.cpp
  DEPS frontend_gfx_drivers frontend_gfx gfx_fixtures
  SEEDS gfx_fixture_seeds jpeg)
vorantis_fuzz(gfx_font_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_font_fuzz.cpp
  DEPS frontend_gfx_drivers frontend_gfx gfx_fixtures
  SEEDS gfx_fixture_seeds font)
vorantis_fuzz(gfx_fnt_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_font_fuzz.cpp
  DEPS frontend_gfx_drivers frontend_gfx gfx_fixtures
  SEEDS gfx_fixture_seeds fnt)
