# Full-screen DirectDraw frames beside memory-DC frames with a texture
# upload; the stand-in's hardware fills and copies beside pixman's. pixman is
# linked into this benchmark only.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)
endif()
if(PIXMAN_FOUND)
  vorantis_bench(gfx_fullscreen_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_fullscreen_bench.cpp
                 DEPS frontend_gfx_drivers frontend_gfx platform_ddraw platform_gdi platform_display
                      platform_window PkgConfig::SDL2 PkgConfig::PIXMAN)
endif()
