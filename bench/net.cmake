# The transport library over loopback beside ENet (a reference found
# optionally, linked only here), and datagram build and parse beside memcpy.
if(TARGET net_sim)
  pkg_check_modules(ENET QUIET IMPORTED_TARGET libenet)
  vorantis_bench(net_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_bench.cpp DEPS client_net net_sim)
  if(ENET_FOUND)
    target_link_libraries(net_bench PRIVATE PkgConfig::ENET)
    target_compile_definitions(net_bench PRIVATE VORANTIS_HAVE_ENET=1)
  endif()
endif()
# Received game packets: bounded readers and the dispatcher.
vorantis_bench(net_packets_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_packets_bench.cpp DEPS client_net)
