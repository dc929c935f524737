# The 3D asset loaders: a mesh load beside the Open Asset Import Library
# reading the same mesh as binary PLY (and beside reading the file's bytes),
# the octree query beside testing every polygon's box, and texture lookups
# beside a hash map. The import library is linked into this benchmark only,
# and only when it is installed.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(ASSIMP IMPORTED_TARGET assimp)
endif()
if(ASSIMP_FOUND)
  vorantis_bench(render_assets_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_assets_bench.cpp
                 DEPS client_render asset_writers PkgConfig::ASSIMP)
endif()
