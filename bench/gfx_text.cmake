vorantis_bench(gfx_text_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gfx_text_bench.cpp
               DEPS frontend_gfx_drivers frontend_gfx gfx_fixtures)
