# The accelerator engine's rectangle fills and screen copies on a 32-bit
# mode beside pixman's fill and blt on the same rectangles. pixman is linked
# into this benchmark only.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)
endif()
if(PIXMAN_FOUND)
  vorantis_bench(gfx_accel_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_accel_bench.cpp
                 DEPS frontend_gfx_drivers frontend_gfx vbeaf_writer platform_vga platform_display
                      PkgConfig::PIXMAN)
endif()
