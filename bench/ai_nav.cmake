# Route search, nearest-node queries and node-file loading over a 90,000-node
# city-like graph. Boost Graph's A* serves as the reference when its headers
# are installed; it is header-only and used by this benchmark alone.
vorantis_bench(ai_nav_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai_nav_bench.cpp
               DEPS client_ai nav_writer platform_os)
find_path(VORANTIS_BOOST_ASTAR_DIR boost/graph/astar_search.hpp)
if(VORANTIS_BOOST_ASTAR_DIR)
  target_include_directories(ai_nav_bench SYSTEM PRIVATE ${VORANTIS_BOOST_ASTAR_DIR})
  target_compile_definitions(ai_nav_bench PRIVATE VORANTIS_BENCH_BOOST=1)
endif()
