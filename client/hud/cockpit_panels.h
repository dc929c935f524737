// The eight panels beside the message window.
#pragma once

#include "client/hud/debug_hud.h"
#include "client/hud/mods_hud.h"
#include "client/hud/planner_hud.h"
#include "client/hud/power_hud.h"
#include "client/hud/score_hud.h"
#include "client/hud/status_hud.h"
#include "client/hud/target_hud.h"
