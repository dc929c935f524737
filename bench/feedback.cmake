# The city's buildings grouped from 30,000 polygons beside a std::map
# grouping, a building's destruction through its polygon index beside a scan
# of the whole city, and the heard volume and pan of 10,000 points in
# integer maths beside the same in float.
vorantis_bench(feedback_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/feedback_bench.cpp
               DEPS client_sim)
