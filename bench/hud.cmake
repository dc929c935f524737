# The HUD: a panel's 8-bit to 16-bit conversion at unlock beside pixman and
# a plain loop, the message window's escaped lines beside plain printing,
# and one HUD frame through the Direct3D back end beside pixman compositing
# the same panels. pixman is linked into this benchmark only.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(HUD_PIXMAN IMPORTED_TARGET pixman-1)
endif()
if(HUD_PIXMAN_FOUND)
  vorantis_bench(hud_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/hud_bench.cpp
                 DEPS client_hud client_render platform_d3d platform_ddraw PkgConfig::HUD_PIXMAN)
endif()
