# The client's picture decoders, textured fill and HUD font drawing beside
# giflib, libpng, libjpeg-turbo and pixman doing the same work. The
# reference libraries are linked into this benchmark only.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(KIT_PIXMAN IMPORTED_TARGET pixman-1)
endif()
find_package(GIF QUIET)
find_package(PNG QUIET)
find_package(JPEG QUIET)
if(KIT_PIXMAN_FOUND AND GIF_FOUND AND PNG_FOUND AND JPEG_FOUND)
  vorantis_bench(render_kit_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/render_kit_bench.cpp
                 DEPS client_render image_writers PkgConfig::KIT_PIXMAN GIF::GIF PNG::PNG
                      JPEG::JPEG)
endif()
