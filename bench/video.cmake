# A video frame through platform/video and the player gadget beside
# FFmpeg's own decode and sws_scale of the same file, and one credits
# frame beside pixman compositing the same pages. FFmpeg and pixman are
# linked into these benchmarks only.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(LIBAV_BENCH IMPORTED_TARGET libavformat libavcodec libswscale libavutil)
  pkg_check_modules(PIXMAN IMPORTED_TARGET pixman-1)
endif()
if(LIBAV_BENCH_FOUND)
  vorantis_bench(video_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/video_bench.cpp
                 DEPS frontend_screens platform_video video_writer PkgConfig::LIBAV_BENCH)
endif()
if(PIXMAN_FOUND)
  vorantis_bench(credits_bench SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/credits_bench.cpp
                 DEPS frontend_screens gfx_fixtures PkgConfig::PIXMAN)
endif()
