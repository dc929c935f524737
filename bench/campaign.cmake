# Reading and writing campaign files and parsing Events files beside inih
# parsing the same number of key lines and {fmt} formatting the same lines.
# Both references are linked into this benchmark only, and only when
# installed.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(INIH IMPORTED_TARGET inih)
  pkg_check_modules(FMT IMPORTED_TARGET fmt)
endif()
if(INIH_FOUND AND FMT_FOUND)
  vorantis_bench(campaign_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/campaign_bench.cpp
                 DEPS frontend_screens campaign_files PkgConfig::INIH PkgConfig::FMT)
endif()
