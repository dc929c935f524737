# Codec decode throughput beside zlib's inflate, packet expansion and
# resource-library lookups.
find_package(ZLIB REQUIRED)
vorantis_bench(util_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/util_bench.cpp
               DEPS client_util slb_writer ZLIB::ZLIB)
