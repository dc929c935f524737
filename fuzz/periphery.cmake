# The front end's periphery: video files through platform/video and the
# performance block of the results file.
vorantis_fuzz(video_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/video_fuzz.cpp
              DEPS platform_video SEEDS video_seeds)
vorantis_fuzz(debriefing_perf_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/debriefing_perf_fuzz.cpp
              DEPS frontend_screens SEEDS campaign_seeds campaign)
