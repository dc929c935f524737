// The one screen.
//
// Every drawing path ends here: the current display mode, its frame buffer
// in system memory, the 256-entry hardware palette of 8-bit modes, and
// presentation of the frame into the program's window. Presenting converts
// the frame (or only its dirty rectangles) to 0x00RRGGBB, which is what
// tests read back and what VORANTIS_CAPTURE=<dir> writes as
// "<program>-<pass>.png" (VORANTIS_CAPTURE_EVERY=N keeps every Nth
// presented frame). With a display the picture fills the window's inside
// pixel for pixel when the sizes agree; otherwise it is scaled keeping the
// mode's aspect ratio (see framePlacement), on black. Headless nothing is
// drawn at all.
//
// A mode change never touches the real desktop: a full-screen program gets
// a borderless desktop-sized window that shows the mode scaled.
#pragma once

#include <cstdint>
#include <span>

#include "platform/display/pixel_format.h"
#include "platform/window/window.h"

namespace platform {

struct DisplayMode {
  int width = 0;
  int height = 0;
  PixelFormat format;
  bool operator==(const DisplayMode&) const = default;
};

struct PaletteColor {
  uint8_t red = 0, green = 0, blue = 0;
  bool operator==(const PaletteColor&) const = default;
};

// Frames larger than this on a side are refused.
inline constexpr int kMaxDisplaySide = 4096;

// Sets the mode and a cleared frame buffer of it; false (and no change) for
// sizes outside 1..kMaxDisplaySide or a layout other than 8, 16, 24 or 32
// bits. Setting the mode in use keeps the frame.
bool setDisplayMode(const DisplayMode& mode);
const DisplayMode& displayMode();
// Rows top first, displayPitch() bytes apart (the row padded to 4 bytes).
// Valid until the next mode change.
uint8_t* displayFrame();
int displayPitch();

// The hardware palette of 8-bit modes; the range is clamped to 0..255.
// A change shows at the next presentation (the whole frame is redone).
void setDisplayPalette(int first, std::span<const PaletteColor> colors);
PaletteColor displayPaletteEntry(int index);

// The window the frame is shown in; without one the active window is used.
void setDisplayWindow(Window window);
Window displayWindow();
// Full screen: the window covers the desktop, borderless, and the frame is
// scaled into it.
void setDisplayFullScreen(bool fullScreen);
bool displayFullScreen();

// Shows the whole frame, or only the given rectangles (clipped to the
// frame; after a mode or palette change the whole frame is redone anyway).
void presentDisplay();
void presentDisplayRects(std::span<const Rect> rects);
// Copies a picture in the mode's layout into the frame area `area` (src
// holds the area's top-left pixel, rows srcPitch bytes apart; the part
// outside the frame is left out) and presents only the spans of rows that
// differ from what the frame held. Whoever writes the frame directly
// presents what they wrote, so the frame is what was shown last. Headless
// and without capture nothing sees the picture yet: the area is copied and
// converted only when presentedFrame() reads it or another presentation
// comes.
void presentDisplayFrom(const uint8_t* src, int srcPitch, const Rect& area);

// What the last presentation showed, 0x00RRGGBB, width x height, rows top
// first; empty before the first one.
struct PresentedFrame {
  int width = 0;
  int height = 0;
  std::span<const uint32_t> pixels;
  uint32_t at(int x, int y) const { return pixels[size_t(y) * size_t(width) + size_t(x)]; }
};
PresentedFrame presentedFrame();
// Presentations since the last reset.
uint32_t presentCount();

// Where a frame of the given size lands in an area (a window's inside, the
// desktop): the largest whole-pixel scale that fits, or, for a frame larger
// than the area, the largest scale that fits; centred. Empty for empty sizes.
Rect framePlacement(int frameWidth, int frameHeight, int areaWidth, int areaHeight);

// Writes a 32-bit 0x00RRGGBB image as an 8-bit RGB PNG file (whole or not
// at all); false on failure. A durable write is flushed to disk; a frame
// capture is not, and is compressed for speed over size.
bool writePng(const char* path, int width, int height, std::span<const uint32_t> pixels,
              bool durable = true);

// Forgets the mode, the frame, the palette, the window and the renderer.
void resetDisplay();

}  // namespace platform
