# Blits, stretches, keyed puts and translations beside pixman doing the same
# work. pixman is linked into this benchmark only.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)
endif()
if(PIXMAN_FOUND)
  vorantis_bench(gfx_blit_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gfx_blit_bench.cpp
                 DEPS frontend_gfx_drivers frontend_gfx PkgConfig::PIXMAN)
endif()
