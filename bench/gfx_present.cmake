vorantis_bench(gfx_present_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_present_bench.cpp
               ${CMAKE_CURRENT_LIST_DIR}/texture_upload_reference.cpp
               DEPS frontend_gfx_drivers frontend_gfx platform_gdi platform_display platform_window
                    PkgConfig::SDL2)
