# The console-font reader the font writers draw their letters from.
vorantis_fuzz(glyph_source_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/glyph_source_fuzz.cpp
  DEPS glyph_source
  SEEDS gfx_fixture_seeds psf)
