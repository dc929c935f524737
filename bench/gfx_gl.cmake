# The OpenGL binding's stubs beside the bound entries, a swap beside bare
# read-back and a texture upload, and the board's direct access beside
# bare read-back and write-back.
vorantis_bench(gfx_gl_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_gl_bench.cpp
               ${CMAKE_CURRENT_LIST_DIR}/texture_upload_reference.cpp
               DEPS frontend_gfx_drivers frontend_gfx platform_gl platform_gdi platform_display
                    platform_window PkgConfig::SDL2)
