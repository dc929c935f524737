# Helpers that keep each folder's CMakeLists.txt to a line or two.

# Sources of the calling folder and of its sub-folders that are not
# libraries of their own. main.cpp is never part of a library.
function(_vorantis_collect_sources out)
  file(GLOB_RECURSE _all CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  file(GLOB_RECURSE _sub_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  set(_result)
  foreach(src IN LISTS _all)
    get_filename_component(_name ${src} NAME)
    if(_name STREQUAL "main.cpp")
      continue()
    endif()
    set(_skip FALSE)
    foreach(lst IN LISTS _sub_lists)
      get_filename_component(_subdir ${lst} DIRECTORY)
      string(FIND "${src}" "${_subdir}/" _pos)
      if(_pos EQUAL 0)
        set(_skip TRUE)
      endif()
    endforeach()
    if(NOT _skip)
      list(APPEND _result ${src})
    endif()
  endforeach()
  set(${out} ${_result} PARENT_SCOPE)
endfunction()

# vorantis_library(NAME [DEPS lib...] [PRIVATE_DEPS lib...])
function(vorantis_library name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS" ${ARGN})
  _vorantis_collect_sources(_srcs)
  set(_kind STATIC)
  if(name IN_LIST VORANTIS_SHARED_LIBRARIES)
    set(_kind SHARED)
  endif()
  add_library(${name} ${_kind} ${_srcs})
  target_link_libraries(${name} PUBLIC vorantis_flags ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# vorantis_program(NAME SOURCES ... [DEPS lib...])
function(vorantis_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vorantis_flags ${ARG_DEPS})
endfunction()

# vorantis_test(NAME [DEPS lib...]): one GoogleTest program from every
# *_test.cpp of the calling folder (and plain sub-folders).
function(vorantis_test name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB_RECURSE _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  # Sub-folders with a CMakeLists.txt of their own are test programs of their own.
  file(GLOB_RECURSE _sub_lists ${CMAKE_CURRENT_SOURCE_DIR}/*/CMakeLists.txt)
  foreach(lst IN LISTS _sub_lists)
    get_filename_component(_subdir ${lst} DIRECTORY)
    list(FILTER _srcs EXCLUDE REGEX "^${_subdir}/")
  endforeach()
  # test_env.cpp sets the headless environment every test runs in.
  add_executable(${name} ${_srcs} ${CMAKE_SOURCE_DIR}/tests/support/test_env.cpp)
  target_link_libraries(${name} PRIVATE vorantis_flags test_support ${ARG_DEPS}
                        GTest::gtest GTest::gmock GTest::gtest_main)
  # Test files are compiled a few at a time as one unit: the test framework's
  # headers and templates, most of each file's compile time, are then parsed
  # and emitted once per batch instead of once per file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${VORANTIS_UNITY_TESTS}
                        UNITY_BUILD_BATCH_SIZE ${VORANTIS_UNITY_BATCH})
  # The program's name as a label, so that `ctest -L` can run one program.
  set(_properties LABELS ${name})
  if("sample_world_data" IN_LIST ARG_DEPS)
    # Programs that lay down the sample world copy the one the run makes
    # first, instead of each making it again.
    _vorantis_sample_world_image()
    list(APPEND _properties FIXTURES_REQUIRED sample_world
         ENVIRONMENT "VORANTIS_SAMPLE_WORLD_IMAGE=${CMAKE_BINARY_DIR}/sample-world-image")
  endif()
  _vorantis_add_suites(${name} ${_properties})
endfunction()

# One ctest test per GoogleTest suite of the program, "program.Suite"
# (`ctest -R Suite`); the program's tests are listed when ctest runs, once
# for each build of the program (cmake/VorantisSuites.cmake).
function(_vorantis_add_suites name)
  set(_program $<TARGET_FILE:${name}>)
  set(_cache ${CMAKE_CURRENT_BINARY_DIR}/${name}_suites.cmake)
  set(_include ${CMAKE_CURRENT_BINARY_DIR}/${name}_include.cmake)
  file(GENERATE OUTPUT ${_include} CONTENT
"if(EXISTS [==[${_program}]==])
  if(NOT EXISTS [==[${_cache}]==] OR [==[${_program}]==] IS_NEWER_THAN [==[${_cache}]==]
     OR [==[${_include}]==] IS_NEWER_THAN [==[${_cache}]==]
     OR [==[${CMAKE_SOURCE_DIR}/cmake/VorantisSuites.cmake]==] IS_NEWER_THAN [==[${_cache}]==])
    set(SUITES_NAME [==[${name}]==])
    set(SUITES_PROGRAM [==[${_program}]==])
    set(SUITES_CACHE [==[${_cache}]==])
    set(SUITES_WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])
    set(SUITES_PROPERTIES [==[${ARGN}]==])
    include([==[${CMAKE_SOURCE_DIR}/cmake/VorantisSuites.cmake]==])
  endif()
  include([==[${_cache}]==])
else()
  add_test([==[${name}_NOT_BUILT]==] [==[${name}_NOT_BUILT]==])
endif()
")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_include})
endfunction()

# The test that makes the sample world once for a test run, into
# build/sample-world-image/, before the tests that copy it.
function(_vorantis_sample_world_image)
  get_property(_added GLOBAL PROPERTY VORANTIS_SAMPLE_WORLD_IMAGE_ADDED)
  if(_added)
    return()
  endif()
  set_property(GLOBAL PROPERTY VORANTIS_SAMPLE_WORLD_IMAGE_ADDED TRUE)
  add_test(NAME sample_world_image
    COMMAND sh -c "rm -rf \"$1\" && exec \"$0\" \"$1\""
            $<TARGET_FILE:sample_world> ${CMAKE_BINARY_DIR}/sample-world-image)
  set_tests_properties(sample_world_image PROPERTIES FIXTURES_SETUP sample_world)
endfunction()

# vorantis_bench(NAME SOURCES ... [DEPS lib...])
function(vorantis_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vorantis_flags ${ARG_DEPS} benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bench)
endfunction()

# vorantis_fuzz(NAME SOURCES ... [DEPS lib...] [SEEDS tool-target args...])
# With VORANTIS_FUZZ the target is a libFuzzer program. Otherwise it is
# linked with a small replay driver and run by CTest over its seeds plus a
# bounded number of mutations of them, so every build exercises it.
# SEEDS names a program (and its arguments) that writes seed files into the
# directory given as its last argument.
function(vorantis_fuzz name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;SEEDS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE vorantis_flags ${ARG_DEPS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/fuzz)
  set(_seed_dir ${CMAKE_BINARY_DIR}/fuzz/seeds/${name})
  if(VORANTIS_FUZZ)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  else()
    target_link_libraries(${name} PRIVATE fuzz_replay_driver)
  endif()
  set(_seed_cmd "")
  if(ARG_SEEDS)
    list(GET ARG_SEEDS 0 _tool)
    set(_tool_args ${ARG_SEEDS})
    list(REMOVE_AT _tool_args 0)
    set(_seed_cmd $<TARGET_FILE:${_tool}> ${_tool_args} ${_seed_dir})
  endif()
  set_property(GLOBAL APPEND PROPERTY VORANTIS_FUZZ_TARGETS ${name})
  add_custom_target(${name}_seeds
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_seed_dir}
    COMMAND ${_seed_cmd}
    COMMAND_EXPAND_LISTS
    VERBATIM)
  if(ARG_SEEDS)
    list(GET ARG_SEEDS 0 _tool)
    add_dependencies(${name}_seeds ${_tool})
  endif()
  if(VORANTIS_TESTS AND NOT VORANTIS_FUZZ)
    add_test(NAME ${name}.replay
             COMMAND ${CMAKE_COMMAND} -DSEED_DIR=${_seed_dir} "-DSEED_CMD=${_seed_cmd}"
                     -DTARGET=$<TARGET_FILE:${name}>
                     -P ${CMAKE_SOURCE_DIR}/cmake/RunFuzzReplay.cmake)
    set_tests_properties(${name}.replay PROPERTIES ENVIRONMENT "VORANTIS_HEADLESS=1"
                         TIMEOUT 300)
  endif()
endfunction()
