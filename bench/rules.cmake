# The threat scan of 64 awarenesses over 300 world objects beside a flat
# all-pairs scan, and the per-tick power accumulator beside the same
# arithmetic written over plain structs.
vorantis_bench(rules_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules_bench.cpp DEPS client_sim)
