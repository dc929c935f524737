# The front end's periphery: video files through platform/video, the
# performance block of the results file and the skirmish set-up's lists.
vorantis_fuzz(video_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/video_fuzz.cpp
              DEPS platform_video SEEDS video_seeds)
vorantis_fuzz(debriefing_perf_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/debriefing_perf_fuzz.cpp
              DEPS frontend_screens SEEDS campaign_seeds campaign)
vorantis_fuzz(skirmish_dat_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/skirmish_dat_fuzz.cpp
              DEPS frontend_screens gfx_fixtures SEEDS campaign_seeds skirmish)
