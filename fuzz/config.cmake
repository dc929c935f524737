# Text configuration: the tokenizer over whole files, and single value,
# setting and command lines.
vorantis_fuzz(config_token_file_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_token_file_fuzz.cpp
  DEPS client_util
  SEEDS config_seeds tokens)
vorantis_fuzz(config_line_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/config_line_fuzz.cpp
  DEPS client_core
  SEEDS config_seeds lines)
