# The pods' equipment paths in a 64-pod skirmish beside the bare pod tick.
vorantis_bench(pod_equipment_bench SOURCES ${CMAKE_CURRENT_LIST_DIR}/pod_equipment_bench.cpp
               DEPS client_sim asset_writers)
