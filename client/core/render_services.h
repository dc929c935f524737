// What the client core calls of the renderer, which sits below it: the
// renderer's headers the core uses, and the few services the core adds
// over them.
#pragma once

#include <cstdint>

// The Direct3D back end's scene, state and texture operations.
#include "client/render/direct.h"
#include "client/render/direct_textures.h"
// The HUD fonts.
#include "client/render/kit/gfont.h"
// The texture database.
#include "client/render/obj3d/texture_db.h"
// 3D object instances.
#include "client/render/obj3d/object3d.h"
// The render pipe, dynamic lights, the colour table and visibility entries.
#include "client/render/pipe/dynamic_light.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/pipe/vis_test.h"
// Stars and debug segments.
#include "client/render/pipe/debug_shapes.h"
#include "client/render/pipe/stars.h"

class Transform;

// The back end in use: the Glide loop, or the Direct3D framework.
extern bool gGlideActive;

// The Direct3D device's texture format code (0 palettized, 1 565, 2 1555,
// 3 4444); class 3 cannot afford the detail map and glows.
int32_t DirectDeviceClass();
// ProfilerShutdown and the statistics table.
#include "client/render/stat_table.h"

// The loading picture.
#include "client/render/screen_image.h"

// The city environment (client/core/city_link.h loads and draws it).
#include "client/render/city_environment.h"

// A burst of the red effects over the screen for `ticks`, at once.
#include "client/render/screen_burst.h"
void StartScreenBurst(int32_t ticks);

// The level-of-detail ramp after start-up; true while it runs.
bool LodRampStep();

// The environment-map mode of the scene (the console's "setsky", the
// storms).
void AppSetEnvMapMode(int32_t mode);
