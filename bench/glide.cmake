# The Glide back end: a frame of the demo scene beside the Direct3D back end
# and llvmpipe (OSMesa, benchmark only), and the texture cache's eviction
# against a list-and-map LRU.
if(NOT TARGET PkgConfig::OSMESA)
  pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
endif()
vorantis_bench(glide_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/glide_bench.cpp
  DEPS glide_scene client_render platform_glide platform_d3d platform_window PkgConfig::OSMESA)
