# Texts of the client core that come from data files, the server and the
# keyboard: the line reader, the word wrap, the message window and the chat
# line.
vorantis_fuzz(core_text_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/core_text_fuzz.cpp
              DEPS client_core SEEDS core_seeds text)
