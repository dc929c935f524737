vorantis_fuzz(wav_decode_fuzz SOURCES ${CMAKE_CURRENT_LIST_DIR}/wav_decode_fuzz.cpp
              DEPS platform_audio SEEDS audio_seeds)
