# Texts the message window and the command menu take from packets and
# scripts: ring lines, the pop-up text and the allowed-module list.
vorantis_fuzz(hud_text_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/hud_text_fuzz.cpp
              DEPS client_hud SEEDS core_seeds text)
# The bay-key settings texts, and what the server sends the score and power
# panels: placed texts, score lines, grid cells and times.
vorantis_fuzz(hud_panels_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/hud_panels_fuzz.cpp
              DEPS client_hud SEEDS core_seeds text)
