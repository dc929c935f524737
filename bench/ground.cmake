# The ground: height queries, contact, segment traces, the hash build, the
# cache file and the path splines. Bullet and GSL serve as references when
# they are installed; neither is linked into the programs.
vorantis_bench(ground_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ground_bench.cpp DEPS client_sim sample_ground)
find_package(Bullet QUIET)
if(BULLET_FOUND)
  target_include_directories(ground_bench SYSTEM PRIVATE ${BULLET_INCLUDE_DIRS})
  target_link_libraries(ground_bench PRIVATE ${BULLET_LIBRARIES})
  target_compile_definitions(ground_bench PRIVATE VORANTIS_BENCH_BULLET=1)
endif()
find_package(GSL QUIET)
if(GSL_FOUND)
  target_link_libraries(ground_bench PRIVATE GSL::gsl)
  target_compile_definitions(ground_bench PRIVATE VORANTIS_BENCH_GSL=1)
endif()
