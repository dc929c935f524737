/*
 * Reports whether the pod is on the player's team by comparing team indices.
 */
#include "client/sim/pods/robot.h"

#include "client/sim/sim_state.h"

bool Robot::IsPlayerTeam() const {
  return PhysicalObject::TeamIndex(team) == PhysicalObject::TeamIndex(gPlayerTeam);
}
