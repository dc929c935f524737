# The rules probe's command lines (words, numbers and type names of
# arbitrary bytes) over the damage and weapon rules.
vorantis_fuzz(fuzz_rules_probe SOURCES ${CMAKE_CURRENT_LIST_DIR}/rules_probe_fuzz.cpp
              DEPS rules_probe_eval SEEDS rulesprobe seeds)
