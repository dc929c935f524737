# Console lines: typed on the chat line, read from game.cfg, sent by mission
# scripts and by the game server.
vorantis_fuzz(console_line_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/console_line_fuzz.cpp
              DEPS client_core SEEDS console_seeds)
