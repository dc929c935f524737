// The eight panels beside the message window.
#pragma once

#include "client/render/hud/debug_hud.h"
#include "client/render/hud/mods_hud.h"
#include "client/render/hud/planner_hud.h"
#include "client/render/hud/power_hud.h"
#include "client/render/hud/score_hud.h"
#include "client/render/hud/status_hud.h"
#include "client/render/hud/target_hud.h"
