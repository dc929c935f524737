# The campaign's readers: the item catalogue, campaign files (scripts,
# saves, inventories and results) and Events files.
vorantis_fuzz(campaign_modules_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/campaign_modules_fuzz.cpp
              DEPS frontend_screens SEEDS campaign_seeds modules)
vorantis_fuzz(campaign_file_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/campaign_file_fuzz.cpp
              DEPS frontend_screens SEEDS campaign_seeds campaign)
vorantis_fuzz(campaign_events_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/campaign_events_fuzz.cpp
              DEPS frontend_screens SEEDS campaign_seeds events)
