# The software rasterizer against llvmpipe (OSMesa, benchmark only) and memset.
pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
vorantis_bench(raster3d_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/raster3d_bench.cpp
  DEPS platform_raster3d PkgConfig::OSMESA)
