# The two files players edit by hand: "game.cfg" and "vidcards.dat".
vorantis_fuzz(options_config_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_config_fuzz.cpp
              DEPS frontend_options SEEDS options_data seeds config)
vorantis_fuzz(options_cards_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/options_cards_fuzz.cpp
              DEPS frontend_options SEEDS options_data seeds cards)
# The front end's own reading of "game.cfg": the display and sound keys.
vorantis_fuzz(frontend_game_cfg_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/frontend_game_cfg_fuzz.cpp
              DEPS frontend_screens SEEDS options_data seeds config)
