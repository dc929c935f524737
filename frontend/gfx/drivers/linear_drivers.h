// The linear framebuffer drivers LINEAR8..LINEAR32: full-screen display
// DCs on VESA BIOS modes, drawn in software through a linear framebuffer,
// the helper library's virtual linear framebuffer over a banked mode, or
// plain bank switching.
#pragma once
#include <cstdint>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/drivers/vbeaf.h"
#include "frontend/gfx/drivers/vesavbe.h"
#include "frontend/gfx/drivers/vga/vga_display.h"

extern ZVGDriverHeader ZVG_linear8Header;
extern ZVGDriverHeader ZVG_linear16Header;
extern ZVGDriverHeader ZVG_linear24Header;
extern ZVGDriverHeader ZVG_linear32Header;

// How a linear DC reaches video memory.
enum class VBESurface : int32_t { linear, virtualFramebuffer, banked };

// The display state shared by the DCs of one linear driver.
struct ZVGLinearState : ZVGDisplayState {
  void (*enableStereo)(ZVGDC* dc);
  void (*disableStereo)(ZVGDC* dc);
  void (*vectors)(ZVGDC* dc);
};

// The DC's VBE-mode words.
inline intptr_t& VBE_dcMode(ZVGDC* dc) { return dc->deviceWords86[0]; }  // as set, with 0x800 for refresh control
inline intptr_t& VBE_dcModeAttributes(ZVGDC* dc) { return dc->deviceWords86[1]; }
inline intptr_t& VBE_dcModeFlags(ZVGDC* dc) { return dc->deviceWords86[2]; }
inline intptr_t& VBE_dcVirtualX(ZVGDC* dc) { return dc->deviceWords86[3]; }
inline intptr_t& VBE_dcVirtualY(ZVGDC* dc) { return dc->deviceWords86[4]; }
inline intptr_t& VBE_dcBuffers(ZVGDC* dc) { return dc->deviceWords86[5]; }
inline intptr_t& VBE_dcStartX(ZVGDC* dc) { return dc->deviceWords86[6]; }
inline intptr_t& VBE_dcStartY(ZVGDC* dc) { return dc->deviceWords86[7]; }
inline intptr_t& VBE_dcBufferBase(ZVGDC* dc) { return dc->deviceWords86[8]; }
inline intptr_t& VBE_dcPageSize(ZVGDC* dc) { return dc->deviceWords86[9]; }
inline intptr_t& VBE_dcPageOffset(ZVGDC* dc) { return dc->deviceWords86[10]; }  // shown page, virtual screens
inline intptr_t& VBE_dcSurfaceKind(ZVGDC* dc) { return dc->deviceWords86[11]; }
// The template's VBE mode number (0x4000 linear, 0x800 virtual framebuffer).
inline intptr_t& VBE_dcTemplateMode(ZVGDC* dc) { return dc->deviceWords104[11]; }

// What detection found: the usable VBE modes and the card's facts.
struct VBEDetected {
  struct Mode {
    uint32_t number;
    uint32_t maxX, maxY;
    uint8_t bits;
  };
  bool tried, found;
  int32_t version;
  uint32_t memoryKB;
  uint32_t capabilities;
  char oem[40];
  bool bankRoutine;  // a bank routine for the virtual framebuffer can be built
  Mode modes[VBE_MAX_MODES];
  int32_t count;
};
extern VBEDetected VBE_detected;

int32_t VBE_detectDriver(int32_t* bestType);
int32_t VBE_findMode(VBEAFModeTemplate* t, VBEModeInfo* info, int32_t linear, uint32_t* flags);
void VBE_addMode(ZVGModeRow* table, int32_t mode, uint8_t driver, VBEAFModeTemplate* t,
                 int32_t linear);
int32_t VBE_createDisplayDC(ZVGDC* dc, int32_t mode, uint16_t* savedBiosMode,
                            uint32_t* savedLines, int32_t virtualX, int32_t virtualY,
                            int32_t buffers, int32_t stereo, int32_t refreshRate);
void VBE_saveVideoMemory(int32_t mode);
void VBE_restoreVideoMemory();

// The refresh rate of the last linear mode set.
extern int32_t VBE_refreshRate;

// The template of a library mode (11..85) of the linear drivers.
VBEAFModeTemplate* VBE_linearTemplate(int32_t mode);
// Forgets detection, the pending save and the templates (tests).
void VBE_resetDrivers();
// The pending save's file, empty when none (tests).
const std::string& VBE_saveFileName();

// The stereo sync code in the last scanline of both eye buffers of a page:
// blue over the first quarter on the left buffer, over three quarters on
// the right, black on to the end. Shared with the accelerated drivers.
void ZVG_drawStereoSync(ZVGDC* dc, int32_t page, void (*setActive)(ZVGDC*, int32_t),
                        int32_t activePage);
