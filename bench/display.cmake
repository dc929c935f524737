vorantis_bench(display_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_bench.cpp
               DEPS platform_display platform_window PkgConfig::SDL2)
