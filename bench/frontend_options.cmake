# A visit to the options screen beside libjpeg-turbo decoding its picture.
# The reference library is linked into this benchmark only.
find_package(JPEG QUIET)
if(JPEG_FOUND)
  vorantis_bench(frontend_options_bench
                 SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frontend_options_bench.cpp
                 DEPS frontend_options frontend_ui frontend_gfx_drivers frontend_gfx gfx_fixtures
                      slb_writer vorantis_jpeg)
endif()
