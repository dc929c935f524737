# The Glide back end: a frame of the demo scene, and the texture cache's
# eviction against a list-and-map LRU.
vorantis_bench(glide_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/glide_bench.cpp
  DEPS glide_scene client_render platform_glide platform_window)
