# The pod-slot file the front end writes for the client.
vorantis_fuzz(pod_slot_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/pod_slot_fuzz.cpp
  DEPS client_sim
  SEEDS mission_seeds podslots)
# "skirmish.cfg", the front end's skirmish choices.
vorantis_fuzz(skirmish_cfg_fuzz
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/skirmish_cfg_fuzz.cpp
  DEPS client_sim
  SEEDS mission_seeds skirmish)
