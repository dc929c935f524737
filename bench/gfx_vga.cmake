# The emulated VGA adapter's picture decode beside a naive per-pixel decode
# and pixman's indexed-to-x8r8g8b8 conversion, and random rectangles on the
# mode X and planar display DCs beside an 8-bit memory DC. pixman is linked
# into this benchmark only.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)
endif()
if(PIXMAN_FOUND)
  vorantis_bench(gfx_vga_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_vga_bench.cpp
                 DEPS frontend_gfx_drivers frontend_gfx platform_vga platform_display PkgConfig::PIXMAN)
endif()
