# The widgets' drawing and loading: a text page laid out and drawn beside the
# same lines drawn pre-broken, a part of a cached screen beside pixman's
# composite, and a JPEG from a library into a DC beside libjpeg-turbo's bare
# decode. The reference libraries are linked into this benchmark only.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(WIDGETS_PIXMAN IMPORTED_TARGET pixman-1)
endif()
find_package(JPEG QUIET)
if(WIDGETS_PIXMAN_FOUND AND JPEG_FOUND)
  vorantis_bench(frontend_widgets_bench
                 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frontend_widgets_bench.cpp
                 DEPS frontend_ui frontend_gfx_drivers frontend_gfx gfx_fixtures slb_writer
                      PkgConfig::WIDGETS_PIXMAN vorantis_jpeg)
endif()
