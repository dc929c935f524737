# The transport library over loopback beside ENet (a reference found
# optionally, linked only here), and datagram build and parse beside memcpy.
# The link simulator is the tests' own; with the tests left out of the
# tree it is built here for the benchmark alone.
if(NOT TARGET net_sim)
  add_library(net_sim STATIC ${CMAKE_SOURCE_DIR}/tests/support/net_sim.cpp)
  target_link_libraries(net_sim PUBLIC vorantis_flags client_net)
endif()
pkg_check_modules(ENET QUIET IMPORTED_TARGET libenet)
vorantis_bench(net_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_bench.cpp DEPS client_net net_sim)
if(ENET_FOUND)
  target_link_libraries(net_bench PRIVATE PkgConfig::ENET)
  target_compile_definitions(net_bench PRIVATE VORANTIS_HAVE_ENET=1)
endif()
# Received game packets: bounded readers and the dispatcher.
vorantis_bench(net_packets_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_packets_bench.cpp DEPS client_net)
