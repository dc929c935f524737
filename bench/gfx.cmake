vorantis_bench(gfx_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/gfx_bench.cpp
               DEPS frontend_gfx_drivers frontend_gfx)
