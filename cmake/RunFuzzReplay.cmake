# Writes a fuzz target's seeds and replays them (with mutations) through the
# target's standalone driver. Invoked by CTest.
file(MAKE_DIRECTORY ${SEED_DIR})
if(SEED_CMD)
  execute_process(COMMAND ${SEED_CMD} RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "seed writer failed: ${rc}")
  endif()
endif()
execute_process(COMMAND ${TARGET} ${SEED_DIR} RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "fuzz replay failed: ${rc}")
endif()
