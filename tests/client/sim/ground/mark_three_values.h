// The mark III drive values the drive and motion tests step against.
#pragma once

#include "client/util/game_values.h"

inline void setMarkThreeDriveValues() {
  gValues.MaxSpeed_MKIII = 200;
  gValues.MaxRevSpeed_MKIII = 100;
  gValues.AccelFwd_MKIII = 20;
  gValues.AccelRev_MKIII = 10;
  gValues.BreakRate_MKIII = 30;
  gValues.MaxTurnRate_MKIII = 60;
  gValues.TurnAccel_MKIII = 4;
  gValues.MassFactor_MKIII = 3;
}
