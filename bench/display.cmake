vorantis_bench(display_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/display_bench.cpp
               ${CMAKE_CURRENT_LIST_DIR}/texture_upload_reference.cpp
               DEPS platform_display platform_window PkgConfig::SDL2)
