# The cockpit panels: the planner's turned and scaled map fill beside pixman
# doing the same nearest-filter affine transform, and the status panel's
# update beside a plain table-lookup loop. pixman is linked into this
# benchmark only.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PANELS_PIXMAN IMPORTED_TARGET pixman-1)
endif()
if(PANELS_PIXMAN_FOUND)
  vorantis_bench(hud_panels_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/hud_panels_bench.cpp
                 DEPS client_hud client_render PkgConfig::PANELS_PIXMAN)
endif()
