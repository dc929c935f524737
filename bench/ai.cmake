# The AI's awareness (notice, expiry, best target, the sorted target list)
# beside plain standard-library equivalents, and one AI step of 100 pods and
# 20 turrets engaged with 100 targets beside the same world without AI.
vorantis_bench(ai_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai_bench.cpp DEPS client_ai)
