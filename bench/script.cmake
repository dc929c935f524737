# The script machine beside Lua 5.4 running the same counted loop, handler
# dispatch beside a plain vector loop, and loading beside memcpy. Lua is
# linked into this benchmark only, and only when it is installed.
find_package(PkgConfig QUIET)
if(PkgConfig_FOUND)
  pkg_check_modules(LUA54 IMPORTED_TARGET lua5.4)
endif()
if(LUA54_FOUND)
  vorantis_bench(script_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/script_bench.cpp
                 DEPS client_script vrxasm_lib PkgConfig::LUA54)
endif()
