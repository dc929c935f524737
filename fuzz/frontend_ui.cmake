# The front end's command line (split into words, each word into options)
# and its in-memory text-file reader.
vorantis_fuzz(frontend_command_line_fuzz
              SOURCES ${CMAKE_CURRENT_LIST_DIR}/frontend_command_line_fuzz.cpp
              DEPS frontend_ui SEEDS frontend_ui_seeds command)
vorantis_fuzz(frontend_text_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/frontend_text_file_fuzz.cpp
              DEPS frontend_ui SEEDS frontend_ui_seeds text)
vorantis_fuzz(natural_compare_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/natural_compare_fuzz.cpp
              DEPS frontend_ui SEEDS frontend_ui_seeds natural)
