# The briefing map: its stretched draw beside pixman's nearest-filter scaled
# composite and a naive nearest-neighbour loop, and one briefing tick of 500
# moving symbols beside a loop that only interpolates their positions.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(BRIEFING_PIXMAN IMPORTED_TARGET pixman-1)
endif()
if(BRIEFING_PIXMAN_FOUND)
  vorantis_bench(briefing_bench
                 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/briefing_bench.cpp
                 DEPS frontend_screens frontend_ui frontend_gfx_drivers frontend_gfx gfx_fixtures
                      slb_writer PkgConfig::BRIEFING_PIXMAN)
endif()
