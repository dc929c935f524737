# The lists' ordering: natural order beside glibc's version sort and strcmp,
# and a list box's sorted inserts beside a std::multiset laid out once.
vorantis_bench(frontend_lists_bench
               SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/frontend_lists_bench.cpp
               DEPS frontend_ui)
