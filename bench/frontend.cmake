# The front end's own program: an idle main-screen frame beside a whole
# 800 x 600 redraw composited with pixman, starting the client beside a
# bare posix_spawn, and the CPU spent while the client runs beside plain
# 40 ms sleeps. pixman is linked into this benchmark only; without it the
# composited redraw is left out.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)
endif()
vorantis_bench(frontend_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frontend_bench.cpp
               DEPS frontend_screens gfx_fixtures)
if(PIXMAN_FOUND)
  target_link_libraries(frontend_bench PRIVATE PkgConfig::PIXMAN)
  target_compile_definitions(frontend_bench PRIVATE VORANTIS_BENCH_PIXMAN=1)
endif()
