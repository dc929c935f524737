# RGB-shaded z-buffered triangles of the graphics library's drivers beside
# llvmpipe (OSMesa, benchmark only, optional) and the client's software
# rasterizer; z clears beside std::fill_n; lock-wrapped entries beside the
# unhooked vector.
find_package(PkgConfig REQUIRED)
pkg_check_modules(GFX3D_OSMESA IMPORTED_TARGET osmesa)
if(GFX3D_OSMESA_FOUND)
  vorantis_bench(gfx_3d_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_3d_bench.cpp
                 DEPS frontend_gfx_drivers frontend_gfx platform_raster3d PkgConfig::GFX3D_OSMESA)
  target_compile_definitions(gfx_3d_bench PRIVATE VORANTIS_BENCH_OSMESA=1)
else()
  vorantis_bench(gfx_3d_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_3d_bench.cpp
                 DEPS frontend_gfx_drivers frontend_gfx platform_raster3d)
endif()
