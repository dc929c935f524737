// The Glide back end of the renderer: opening and closing the device for
// the chosen resolution, state, drawing, clear and swap, over Glide 3 when
// its library binds, else Glide 2. Every public operation tests the version
// flag and does the work through the bound entry points of its version.
#pragma once

#include <cstdint>

#include "platform/glide/glide_api.h"

// The vertex both versions draw: 15 floats.
struct GlideVertex {
  float x, y;
  float unused2;
  float r, g, b;   // 0..255
  float ooz;       // the device's z parameter
  float a;         // 0..255
  float oow;       // 1/w
  float sow, tow;  // s/w, t/w: the texture's longer side spans 0..256
  float unused[4];
};
static_assert(sizeof(GlideVertex) == 60);

// The window the device opens on (the Glide path's window).
void GlideSetWindow(void* window);

void GlideUseVersion2(int32_t on);
bool GlideUsingVersion2();
// Sets the back-end flag and the screen size; logs the resolution.
void GlideSetResolution(int32_t device, int32_t width, int32_t height);
bool GlideInit(int32_t windowed, int32_t width, int32_t height);
// Safe to call when closed or twice.
void GlideShutdown();
bool GlideIsOpen();
void GlideClear(uint32_t rgb);
void GlideSwap();
void GlideBeginFrame();
void GlideEndFrame();

void GlideSetCombine(int32_t mode);
int32_t GlideCombineMode();
void GlideSetDepthMode(int32_t mode);
void GlideSetFilter(int32_t on);
void GlideSetBlendState(int32_t state);
void GlideSetChromaKey(int32_t on);
void GlideSetFog(uint32_t rgb, float density);
void GlideSetFogMode(bool on);
void GlideAdjustFogDensity(float delta);
void GlideSetTransparency(int32_t on);

// The Glide path's clear colour (set by the fog set-up).
void GlideSetClearColor(uint32_t rgb);
uint32_t GlideClearColor();

void GlideDrawStrip(int32_t count, GlideVertex* vertices);
void GlideDrawLine(int32_t count, GlideVertex* vertices);
void GlideDrawVertexArray(int32_t vertexCount, GlideVertex* vertices, int32_t pointerCount,
                          GlideVertex** pointers, bool snap);
void GlideDrawLine3D(uint32_t argb, float x0, float y0, float x1, float y1);
void GlideTextureScale(int32_t width, int32_t height, float* sScale, float* tScale);

// Back to the start: version 3, nothing bound or open, no textures (tests).
void GlideReset();
