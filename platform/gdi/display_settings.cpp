/*
 * Keeps the list of offered display modes and switches the desktop description among them, all in
 * the shared state returned by gdi(). A change merges the given fields into the current desktop.
 * It is accepted only when it matches an offered mode and stays within kMaxDisplaySide. The system
 * palette is reset only when the pixel layout changes, and a null mode returns to restoreDesktop.
 */
#include <algorithm>

#include "platform/display/display.h"
#include "platform/gdi/gdi.h"
#include "platform/gdi/gdi_state.h"

namespace platform {

void setDisplayModeList(std::vector<DisplaySettings> modes) {
  // Each stored mode is marked as giving all three values, whatever fields the caller set, so
  // enumeration always reports complete modes.
  for (DisplaySettings& m : modes) m.fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  gdi().modes = std::move(modes);
}

bool enumDisplaySettings(int index, DisplaySettings& out) {
  GdiState& g = gdi();
  // The current settings are read from the live desktop, not from the list.
  if (index == ENUM_CURRENT_SETTINGS) {
    out = {g.desktop.width, g.desktop.height, g.desktop.format.bits,
           DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT};
    return true;
  }
  if (index < 0 || size_t(index) >= g.modes.size()) return false;
  out = g.modes[size_t(index)];
  return true;
}

int changeDisplaySettings(const DisplaySettings* mode, uint32_t flags) {
  GdiState& g = gdi();
  if (!mode) {
    // A restore with CDS_TEST changes nothing and always succeeds.
    if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
    const bool depthChanged = !(g.desktop.format == g.restoreDesktop.format);
    g.desktop = g.restoreDesktop;
    if (depthChanged) resetSystemPalette();
    setDisplayFullScreen(false);
    return DISP_CHANGE_SUCCESSFUL;
  }
  // Fields that are not flagged keep their current values. For example, on a 1024x768 32-bit
  // desktop, a mode flagging only DM_BITSPERPEL with 8 asks for 1024x768 at 8 bits.
  DisplaySettings want{g.desktop.width, g.desktop.height, g.desktop.format.bits, 0};
  if (mode->fields & DM_PELSWIDTH) want.width = mode->width;
  if (mode->fields & DM_PELSHEIGHT) want.height = mode->height;
  if (mode->fields & DM_BITSPERPEL) want.bitsPerPixel = mode->bitsPerPixel;
  const bool offered = std::any_of(g.modes.begin(), g.modes.end(), [&](const DisplaySettings& m) {
    return m.width == want.width && m.height == want.height && m.bitsPerPixel == want.bitsPerPixel;
  });
  DesktopDescription next;
  next.width = want.width;
  next.height = want.height;
  next.format = formatForDepth(want.bitsPerPixel);
  // A depth for which formatForDepth gives bits 0 has no layout and is refused even if it is
  // listed.
  if (!offered || next.format.bits == 0 || next.width < 1 || next.height < 1 ||
      next.width > kMaxDisplaySide || next.height > kMaxDisplaySide)
    return DISP_CHANGE_BADMODE;
  if (flags & CDS_TEST) return DISP_CHANGE_SUCCESSFUL;
  const bool depthChanged = !(g.desktop.format == next.format);
  g.desktop = next;
  if (depthChanged) resetSystemPalette();
  if (flags & CDS_FULLSCREEN) setDisplayFullScreen(true);
  return DISP_CHANGE_SUCCESSFUL;
}

}  // namespace platform
