# The client's picture decoders (each through ImageFile), the embedded
# picture form of the texture databases and the HUD fonts.
vorantis_fuzz(gif_picture_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/gif_picture_fuzz.cpp
  DEPS client_render
  SEEDS image_seeds gif)
vorantis_fuzz(pcx_picture_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pcx_picture_fuzz.cpp
  DEPS client_render
  SEEDS image_seeds pcx)
vorantis_fuzz(lbm_picture_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/lbm_picture_fuzz.cpp
  DEPS client_render
  SEEDS image_seeds lbm)
vorantis_fuzz(embedded_picture_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/embedded_picture_fuzz.cpp
  DEPS client_render
  SEEDS image_seeds embedded)
vorantis_fuzz(fon_font_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/fon_font_fuzz.cpp
  DEPS client_render
  SEEDS image_seeds fon)
