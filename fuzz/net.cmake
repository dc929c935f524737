# Datagrams and handshakes that reach the transport library from the network.
vorantis_fuzz(fuzz_net_datagram SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_datagram_fuzz.cpp
              DEPS client_net SEEDS net_seeds datagram)
vorantis_fuzz(fuzz_net_handshake SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_handshake_fuzz.cpp
              DEPS client_net SEEDS net_seeds handshake)
# Game packets as the server sends them.
vorantis_fuzz(fuzz_net_game_packet SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_game_packet_fuzz.cpp
              DEPS client_net SEEDS net_seeds packet)
# Received game packets through the dispatcher.
vorantis_fuzz(fuzz_net_dispatch SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_dispatch_fuzz.cpp
              DEPS client_net SEEDS net_seeds packet)
# Received datagrams through the client's connection wrapper.
vorantis_fuzz(fuzz_net_comm SOURCES ${CMAKE_CURRENT_LIST_DIR}/net_comm_fuzz.cpp
              DEPS client_net SEEDS net_seeds datagram)
