# The front end's frame: dirty-rectangle repaint and presentation, the
# dirty-region bookkeeping beside pixman's regions, and the text-file line
# reader beside fgets and std::getline. pixman is linked into this benchmark
# only; without it the region comparison is left out.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)
endif()
if(PIXMAN_FOUND)
  vorantis_bench(frontend_ui_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frontend_ui_bench.cpp
                 DEPS frontend_ui frontend_gfx_drivers frontend_gfx PkgConfig::PIXMAN)
  target_compile_definitions(frontend_ui_bench PRIVATE VORANTIS_BENCH_PIXMAN=1)
else()
  vorantis_bench(frontend_ui_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frontend_ui_bench.cpp
                 DEPS frontend_ui frontend_gfx_drivers frontend_gfx)
endif()
