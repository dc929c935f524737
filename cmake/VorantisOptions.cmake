# Compiler flags shared by every target of the project.
add_library(vorantis_flags INTERFACE)
target_include_directories(vorantis_flags INTERFACE ${CMAKE_SOURCE_DIR})
target_compile_options(vorantis_flags INTERFACE
  -Wall -Wextra
  $<$<BOOL:${VORANTIS_WERROR}>:-Werror>)

if(VORANTIS_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
  # The checks' data holds millions of pointers; a position-independent
  # program relocates and so copies every page of it at each start, a
  # tenth of a second that the tests pay thousands of times.
  string(APPEND CMAKE_EXE_LINKER_FLAGS " -no-pie")
endif()

if(VORANTIS_TSAN)
  if(VORANTIS_SANITIZE OR VORANTIS_FUZZ)
    message(FATAL_ERROR "ThreadSanitizer cannot be combined with AddressSanitizer")
  endif()
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

if(VORANTIS_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "The fuzz build needs clang (use the fuzz preset)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()

# The sanitizer builds link the rasterizer, and the one library it stands on,
# as shared libraries. Its span kernels come to a few hundred megabytes at -O0
# with the checks inlined; linked statically, every test, fuzz and tool program
# carried its own copy and one tree filled over 15 GB of disk.
if(VORANTIS_SANITIZE OR VORANTIS_TSAN)
  set(VORANTIS_SHARED_LIBRARIES platform_os platform_raster3d)
endif()

# The sanitizer builds link about a hundred large programs; a faster linker,
# where the machine has one, saves minutes of every run.
if(VORANTIS_SANITIZE OR VORANTIS_TSAN)
  find_program(VORANTIS_MOLD mold)
  if(VORANTIS_MOLD AND ((CMAKE_CXX_COMPILER_ID STREQUAL "GNU"
                         AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 12.1)
                        OR CMAKE_CXX_COMPILER_ID STREQUAL "Clang"))
    add_link_options(-fuse-ld=mold)
  endif()
endif()
