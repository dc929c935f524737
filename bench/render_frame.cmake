# A client frame of the sample city at 800 x 600 through the city drawing,
# the pipe, the Direct3D back end and the software rasterizer, beside the
# pipe alone and beside llvmpipe (OSMesa, benchmark only) on the captured
# screen polygons.
if(NOT OSMESA_FOUND)
  pkg_check_modules(OSMESA REQUIRED IMPORTED_TARGET osmesa)
endif()
vorantis_bench(render_frame_bench
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/render_frame_bench.cpp
  DEPS client_render model_compiler sample_world_data PkgConfig::OSMESA)
target_compile_definitions(render_frame_bench PRIVATE VORANTIS_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
