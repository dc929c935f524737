# Parsers of the client's renderer: the test picture drawn until the render
# pipe draws the world.
vorantis_fuzz(test_picture_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_picture_fuzz.cpp
  DEPS client_render
  SEEDS test_picture_seed)
