// Set-up shared by the tests that drive the Direct3D stand-in: finding a
// device by name, and the full-screen window with a flip chain that the
// client draws into.
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "platform/d3d/d3d.h"
#include "platform/window/window.h"

namespace test_support {

// The device the stand-in lists under this name; a null guid when none does.
inline platform::DdGuid d3dDeviceNamed(platform::Direct3D d3d, std::string_view name) {
  platform::DdGuid found;
  platform::d3dEnumDevices(d3d,
                           [&](const platform::DdGuid& g, std::string_view, std::string_view n,
                               const platform::D3dDeviceDesc&, const platform::D3dDeviceDesc&) {
                             if (n == name) found = g;
                             return true;
                           });
  return found;
}

// A shown 640x480 16-bit full-screen window with a front buffer and one
// attached back buffer in video memory, and Direct3D over it.
inline void makeFullScreenFlipChain(const char* windowClass, platform::DirectDraw& dd,
                                    platform::Direct3D& d3d, platform::DdSurface& front,
                                    platform::DdSurface& back) {
  using namespace platform;
  registerWindowClass(windowClass, 0, defWindowProc);
  Window w = createWindow(0, windowClass, windowClass, WS_POPUP, 0, 0, 640, 480);
  showWindow(w, SW_SHOW);
  setForegroundWindow(w);
  ASSERT_EQ(directDrawCreate(nullptr, dd), DD_OK);
  ASSERT_EQ(ddSetCooperativeLevel(dd, w, DDSCL_EXCLUSIVE | DDSCL_FULLSCREEN), DD_OK);
  ASSERT_EQ(ddSetDisplayMode(dd, 640, 480, 16), DD_OK);
  ASSERT_EQ(d3dCreate(dd, d3d), DD_OK);
  DdSurfaceDesc d;
  d.flags = DDSD_CAPS | DDSD_BACKBUFFERCOUNT;
  d.caps = DDSCAPS_PRIMARYSURFACE | DDSCAPS_FLIP | DDSCAPS_COMPLEX | DDSCAPS_3DDEVICE |
           DDSCAPS_VIDEOMEMORY;
  d.backBufferCount = 1;
  ASSERT_EQ(ddCreateSurface(dd, d, front), DD_OK);
  ASSERT_EQ(surfaceGetAttached(front, DDSCAPS_BACKBUFFER, back), DD_OK);
}

}  // namespace test_support
