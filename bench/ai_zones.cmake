# Visibility zones: lookups along a camera path beside zlib's inflate of the
# same rows, the camera's per-frame row, and the AI point generator on a
# synthetic floor.
find_package(ZLIB REQUIRED)
vorantis_bench(ai_zones_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai_zones_bench.cpp
               DEPS client_ai pvz_writer sample_ground ZLIB::ZLIB)
