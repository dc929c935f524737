# The whole game's start-up, peak memory and client frame times, each
# program run as a child on the sample world; beside them a bare SDL2
# window that presents one frame (the floor) and zvgdemo.
vorantis_bench(e2e_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/e2e_bench.cpp)
target_compile_definitions(e2e_bench PRIVATE VORANTIS_BENCH_BIN_DIR="${CMAKE_BINARY_DIR}/bin"
                           VORANTIS_BENCH_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
add_executable(sdl_floor ${CMAKE_CURRENT_LIST_DIR}/sdl_floor.cpp)
target_link_libraries(sdl_floor PRIVATE PkgConfig::SDL2)
set_target_properties(sdl_floor PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
add_dependencies(e2e_bench sdl_floor frontend direct launch zvgdemo asecompile pvztool sample_world
                 gfx_fixture_seeds)
