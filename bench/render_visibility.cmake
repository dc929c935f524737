# The software visibility raster beside a plain float z-buffer rasterizer on
# the same projected polygons, and the mesh compiler's .ASE import beside
# the Open Asset Import Library's (benchmark only).
pkg_check_modules(ASSIMP REQUIRED IMPORTED_TARGET assimp)
vorantis_bench(render_visibility_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_visibility_bench.cpp
  DEPS client_render model_compiler PkgConfig::ASSIMP)
