// The Direct3D back end's side of the settings: what ApplySettings hands to
// the renderer. Start-up registers it with SetSettingsRenderer.
#pragma once

#include "client/core/settings.h"

SettingsRenderer& DirectSettingsRenderer();
