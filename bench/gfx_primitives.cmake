# Solid fills and region algebra beside pixman (linked into the benchmark
# only) and memset.
find_package(PkgConfig REQUIRED)
pkg_check_modules(PIXMAN REQUIRED IMPORTED_TARGET pixman-1)
vorantis_bench(gfx_primitives_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/gfx_primitives_bench.cpp
               DEPS frontend_gfx_drivers frontend_gfx PkgConfig::PIXMAN)
