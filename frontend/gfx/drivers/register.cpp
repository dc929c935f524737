/*
 * Maps driver file names to the driver headers compiled into this build and registers them through
 * ZVG_registerDriver. The hardware path turns its flag arguments into an ordered list of names and
 * then registers each name in turn. The OpenGL and packed paths each register a fixed list of
 * names. Looking up a name is a linear scan of one static table that compares names exactly.
 */
#include "frontend/gfx/drivers/register.h"

#include <cstring>

#include "frontend/gfx/driver.h"
#include "frontend/gfx/full_direct.h"
#include "frontend/gfx/drivers/accel_drivers.h"
#include "frontend/gfx/drivers/fullscreen_drivers.h"
#include "frontend/gfx/drivers/gl_drivers.h"
#include "frontend/gfx/drivers/linear_drivers.h"
#include "frontend/gfx/drivers/packed.h"
#include "frontend/gfx/drivers/vesavbe.h"
#include "frontend/gfx/drivers/vga/vga_drivers.h"

namespace {

// Pairs the file name a driver registers under with the header compiled in for it.
struct BuiltIn {
  const char* name;
  const ZVGDriverHeader* header;
};

// Every compiled-in driver family adds its headers here.
const BuiltIn kBuiltIn[] = {
    {"PACK1.DRV", &ZVG_pack1Header},   {"PACK4.DRV", &ZVG_pack4Header},
    {"PACK8.DRV", &ZVG_pack8Header},   {"PACK16.DRV", &ZVG_pack16Header},
    {"PACK24.DRV", &ZVG_pack24Header}, {"PACK32.DRV", &ZVG_pack32Header},
    {"FDIB8.DRV", &ZVG_fdib8Header},   {"FDIB16.DRV", &ZVG_fdib16Header},
    {"FDIB24.DRV", &ZVG_fdib24Header}, {"FDIB32.DRV", &ZVG_fdib32Header},
    {"DDRAW8.DRV", &ZVG_ddraw8Header}, {"DDRAW16.DRV", &ZVG_ddraw16Header},
    {"DDRAW24.DRV", &ZVG_ddraw24Header}, {"DDRAW32.DRV", &ZVG_ddraw32Header},
    {"OPENGL.DRV", &ZVG_openglHeader},   {"FSOGL8.DRV", &ZVG_fsogl8Header},
    {"FSOGL16.DRV", &ZVG_fsogl16Header}, {"FSOGL24.DRV", &ZVG_fsogl24Header},
    {"FSOGL32.DRV", &ZVG_fsogl32Header},
    {"ACCEL8.DRV", &ZVG_accel8Header},   {"ACCEL16.DRV", &ZVG_accel16Header},
    {"ACCEL24.DRV", &ZVG_accel24Header}, {"ACCEL32.DRV", &ZVG_accel32Header},
    {"VGA4.DRV", &ZVG_vga4Header},       {"VGA8.DRV", &ZVG_vga8Header},
    {"VGAX.DRV", &ZVG_vgaxHeader},
    {"LINEAR8.DRV", &ZVG_linear8Header}, {"LINEAR16.DRV", &ZVG_linear16Header},
    {"LINEAR24.DRV", &ZVG_linear24Header}, {"LINEAR32.DRV", &ZVG_linear32Header},
};

// The header lookup returns null for a name this build lacks, and that null is passed on to
// ZVG_registerDriver; the result is whatever that call returns.
int32_t registerBuiltIn(const char* name) {
  return ZVG_registerDriver(name, ZVG_builtInDriverHeader(name));
}

}  // namespace

const ZVGDriverHeader* ZVG_builtInDriverHeader(const char* name) {
  for (const BuiltIn& b : kBuiltIn) {
    // The comparison is exact and case-sensitive, and the first matching entry wins.
    if (std::strcmp(b.name, name) == 0) return b.header;
  }
  return nullptr;
}

std::vector<const char*> ZVG_hardwareDriverNames(const ZVGHardwareFlags& f) {
  std::vector<const char*> names;
  // VGA, linear and accelerated drivers are offered only under full direct access; accelerated
  // drivers also need both VBE and linear. Example: fullDirect, VGA, VBE, linear and DIB set,
  // everything else clear, gives VGA4, VGA8, LINEAR8 to LINEAR32 and FDIB8 to FDIB32, ten names in
  // that order.
  if (f.useFullDirect) {
    if (f.useVGA) {
      names.insert(names.end(), {"VGA4.DRV", "VGA8.DRV"});
      if (f.useVGAX) names.push_back("VGAX.DRV");
    }
    if (f.useVBE && f.useLinear) {
      names.insert(names.end(), {"LINEAR8.DRV", "LINEAR16.DRV", "LINEAR24.DRV", "LINEAR32.DRV"});
      if (f.useAccel) {
        names.insert(names.end(), {"ACCEL8.DRV", "ACCEL16.DRV", "ACCEL24.DRV", "ACCEL32.DRV"});
      }
    }
  }
  // DIB and DirectDraw drivers depend only on their own flag, whatever fullDirect says.
  if (f.useDIB) names.insert(names.end(), {"FDIB8.DRV", "FDIB16.DRV", "FDIB24.DRV", "FDIB32.DRV"});
  if (f.useDirectDraw) {
    names.insert(names.end(), {"DDRAW8.DRV", "DDRAW16.DRV", "DDRAW24.DRV", "DDRAW32.DRV"});
  }
  return names;
}

void ZVG_registerHardwareDrivers(int32_t useFullDirect, int32_t useDirectDraw, int32_t useVGA,
                                 int32_t useVGAX, int32_t useVBE, int32_t useLinear,
                                 int32_t useAccel, int32_t useDIB) {
  // The VESA layer starts when the platform first binds the helper library.
  ZVG_vesaInitHook = VBE_init;
  // The hook is assigned on every call, even when useVBE is 0.
  ZVGHardwareFlags flags = {useFullDirect, useDirectDraw, useVGA,   useVGAX,
                            useVBE,        useLinear,     useAccel, useDIB};
  // A driver this build does not carry fails to register, unreported.
  for (const char* name : ZVG_hardwareDriverNames(flags)) registerBuiltIn(name);
}

int32_t ZVG_registerOpenGLDrivers() {
  int32_t result = 0;
  for (const char* name :
       {"OPENGL.DRV", "FSOGL8.DRV", "FSOGL16.DRV", "FSOGL24.DRV", "FSOGL32.DRV"}) {
    // Each pass overwrites result, so only the last registration's outcome reaches the caller.
    result = registerBuiltIn(name);
  }
  return result;
}

int32_t ZVG_registerPackedDrivers() {
  int32_t result = 0;
  for (const char* name :
       {"PACK1.DRV", "PACK4.DRV", "PACK8.DRV", "PACK16.DRV", "PACK24.DRV", "PACK32.DRV"}) {
    // As in the OpenGL list, the outcome of an earlier name is not returned.
    result = registerBuiltIn(name);
  }
  return result;
}
