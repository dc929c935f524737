# Steering of 1,000 units beside plain atan2/hypot turning, formation slots of
# 32 groups of 32 beside sin/cos, and one AI step of 200 moving units.
vorantis_bench(ai_motion_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/ai_motion_bench.cpp DEPS client_ai)
