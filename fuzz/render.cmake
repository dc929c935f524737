# The mesh compiler's .ASE reader, the scene replay and framework PPM
# pictures: one seed program writes all three kinds.
vorantis_fuzz(ase_scene_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ase_scene_fuzz.cpp
  DEPS model_compiler
  SEEDS render_text_seeds)
vorantis_fuzz(scene_replay_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/scene_replay_fuzz.cpp
  DEPS client_render
  SEEDS render_text_seeds)
vorantis_fuzz(ppm_picture_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/ppm_picture_fuzz.cpp
  DEPS client_render
  SEEDS render_text_seeds)
