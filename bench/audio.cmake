vorantis_bench(audio_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/audio_bench.cpp
               DEPS platform_audio sound_writer)
