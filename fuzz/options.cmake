# The two files players edit by hand: "game.cfg" and "vidcards.dat".
vorantis_fuzz(options_config_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_config_fuzz.cpp
              DEPS frontend_options SEEDS options_data seeds config)
vorantis_fuzz(options_cards_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_cards_fuzz.cpp
              DEPS frontend_options SEEDS options_data seeds cards)
