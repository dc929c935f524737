// The full-screen OpenGL board: it takes over the display in one of its
// modes, renders GL into a pbuffer of the mode's size and keeps a front
// and a back buffer in the mode's own format. Direct access reads what GL
// drew since the last access into the back buffer and writes software
// drawing back, so both kinds of drawing land in one picture.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/ddraw/adapter_profile.h"
#include "platform/display/display.h"
#include "platform/display/pixel_format.h"
#include "platform/gl/gl_internal.h"

namespace platform::gl::detail {

namespace {

// Every board entry reads and updates the single gBoard state. fglSetVideoMode picks a profile
// mode, switches the display, sizes both frames and binds the board's one context to a pbuffer of
// the mode's size. Pixels move between GL and the back frame only through pullFromGl and pushToGl,
// which use shadow so that only what changed since the last exchange is carried. present copies
// the front frame to the display. Without a mode, direct access, swaps and palette display updates
// do nothing; fglRestoreMode drops the mode and frames, and resetBoard also destroys the context.
struct Board {
  int mode = -1;  // index into the profile's modes; -1 without a mode
  // pitch is the padded row size from paddedRowBytes and can exceed width times bytes per pixel;
  // bits is the mode's depth as listed, format what formatForDepth made of it.
  int width = 0, height = 0, bits = 0, pitch = 0;
  PixelFormat format;
  Context context = nullptr;
  // Counts boardCreateContext calls not yet matched by boardDeleteContext; the count never
  // destroys the context.
  int contextUsers = 0;
  std::vector<uint8_t> frames[2];  // front, back
  // What the pbuffer held when it was last read or written (0x00RRGGBB).
  std::vector<uint32_t> shadow;
  int open = -1;  // the buffer handed out, -1 none
  // Indexed-mode colours as 0x00RRGGBB, set by fglRealizePalette and used by decode and encode.
  uint32_t palette[256] = {};
  // While false, present skips the display copy; fglSetFocus turning it on presents at once.
  bool focus = true;
};
Board gBoard;

const GlBoardProfile* profile() {
  return adapterGlBoard();
}

constexpr uint32_t kRgb = 0x00FFFFFF;

// 15-bit pixels take two bytes; other depths round up, so 8 gives 1, 16 gives 2, 24 gives 3 and 32
// gives 4.
int bytesOf(int bits) { return bits == 15 ? 2 : (bits + 7) / 8; }

uint32_t decode(const PixelCodec& codec, const uint8_t* row, int x) {
  const uint32_t raw = readRawPixel(row, x, gBoard.format.bits);
  // Indexed pixels use only their low byte as a palette index; other formats convert through the
  // codec.
  return gBoard.format.indexed() ? gBoard.palette[raw & 0xFF] : codec.toRgb(raw);
}

void encode(const PixelCodec& codec, uint8_t* row, int x, uint32_t rgb) {
  // Indexed formats store the closest palette entry, so the next decode returns that entry's
  // colour rather than rgb.
  const uint32_t raw = gBoard.format.indexed() ? uint32_t(nearestColorIndex(gBoard.palette, rgb))
                                               : codec.fromRgb(rgb);
  writeRawPixel(row, x, gBoard.format.bits, raw);
}

// Needs a mode and a context; an already current board context is not rebound, otherwise it is
// bound at the mode's size.
bool bindBoard() {
  return gBoard.mode >= 0 && gBoard.context &&
         (currentContext() == gBoard.context ||
          bindContext(gBoard.context, gBoard.width, gBoard.height));
}

// Pixels GL changed since the last exchange come into the back buffer.
void pullFromGl() {
  if (!bindBoard()) return;
  std::vector<uint32_t> now;
  if (!readPixels(gBoard.width, gBoard.height, now)) return;
  const PixelCodec codec(gBoard.format);
  const int w = gBoard.width, h = gBoard.height;
  for (int y = 0; y < h; y++) {
    // GL rows come bottom first and frames are top-down, so GL row y is frame row h-1-y: with h
    // 480, GL row 0 lands in frame row 479.
    uint8_t* row = gBoard.frames[1].data() + size_t(h - 1 - y) * size_t(gBoard.pitch);
    const size_t base = size_t(y) * size_t(w);
    for (int x = 0; x < w; x++) {
      const uint32_t v = now[base + x] & kRgb;
      // Only pixels GL changed since the last exchange are written, so software drawing elsewhere
      // in the back frame survives.
      if (v != gBoard.shadow[base + x]) {
        encode(codec, row, x, v);
        gBoard.shadow[base + x] = v;
      }
    }
  }
}

// Software drawing in the back buffer goes out to GL.
void pushToGl() {
  if (!bindBoard()) return;
  const PixelCodec codec(gBoard.format);
  const int w = gBoard.width, h = gBoard.height;
  // The upload is built bottom first, as drawPixels takes it, with every pixel made opaque.
  std::vector<uint32_t> up(size_t(w) * size_t(h));
  bool changed = false;
  for (int y = 0; y < h; y++) {
    const uint8_t* row = gBoard.frames[1].data() + size_t(h - 1 - y) * size_t(gBoard.pitch);
    const size_t base = size_t(y) * size_t(w);
    for (int x = 0; x < w; x++) {
      const uint32_t v = decode(codec, row, x);
      up[base + x] = v | 0xFF000000u;
      changed |= v != gBoard.shadow[base + x];
    }
  }
  // Skipping an unchanged frame keeps GL drawing made since the last exchange from being
  // overwritten by the old picture.
  if (!changed) return;
  drawPixels(w, h, up);
  // shadow now matches the pbuffer, so the next pull picks up only later GL drawing.
  for (size_t i = 0; i < up.size(); i++) gBoard.shadow[i] = up[i] & kRgb;
}

void present() {
  if (gBoard.mode < 0 || !gBoard.focus) return;
  // Rows are copied byte for byte, so the display must still have the mode's size and format.
  if (!(displayMode().width == gBoard.width && displayMode().height == gBoard.height &&
        displayMode().format == gBoard.format)) {
    return;
  }
  uint8_t* frame = displayFrame();
  if (!frame) return;
  // Only the visible bytes of each row are copied, since frame and display pitches may differ: 640
  // pixels at 16 bits copy 1280 bytes.
  const size_t rowBytes = size_t(gBoard.width) * size_t(bytesOf(gBoard.bits));
  for (int y = 0; y < gBoard.height; y++) {
    std::memcpy(frame + size_t(y) * size_t(displayPitch()),
                gBoard.frames[0].data() + size_t(y) * size_t(gBoard.pitch), rowBytes);
  }
  presentDisplay();
}

int32_t fglDetect(int32_t* count, char* name, int32_t* modes, int32_t maxModes) {
  const GlBoardProfile* p = profile();
  // Without a board profile or contexts this returns 0 and writes nothing.
  if (!p || !contextsAvailable()) return 0;
  if (name) {
    const size_t n = std::min(p->name.size(), size_t(kBoardNameBytes - 1));
    std::memcpy(name, p->name.data(), n);
    name[n] = 0;
  }
  if (count) *count = int32_t(p->modes.size());
  // At most maxModes entries are written, kBoardModeWords words apart; count still reports every
  // mode.
  for (int32_t i = 0; modes && i < int32_t(p->modes.size()) && i < maxModes; i++) {
    const GlBoardMode& m = p->modes[size_t(i)];
    const PixelFormat f = formatForDepth(m.bitsPerPixel);
    const PixelCodec codec(f);
    int32_t* w = modes + size_t(i) * kBoardModeWords;
    w[0] = m.width;
    w[1] = m.height;
    w[2] = m.bitsPerPixel;
    w[3] = int32_t(paddedRowBytes(m.width, f.bits));
    w[4] = m.pages;
    // Turns a mask into its size and lowest bit position; 0xF800 gives position 11 and size 5, and
    // a zero mask, as for indexed formats, gives 0 and 0.
    auto field = [](uint32_t mask, int32_t* size, int32_t* pos) {
      *size = *pos = 0;
      if (!mask) return;
      while (!((mask >> *pos) & 1)) ++*pos;
      while ((mask >> (*pos + *size)) & 1) ++*size;
    };
    field(f.indexed() ? 0 : f.redMask, &w[5], &w[6]);
    field(f.indexed() ? 0 : f.greenMask, &w[7], &w[8]);
    field(f.indexed() ? 0 : f.blueMask, &w[9], &w[10]);
    w[11] = w[12] = 0;
    // Only 32-bit modes report reserved bits: 8 of them at bit 24.
    if (m.bitsPerPixel == 32) {
      w[11] = 8;
      w[12] = 24;
    }
  }
  return 1;
}

int32_t fglSetVideoMode(int32_t index) {
  const GlBoardProfile* p = profile();
  if (!p || index < 0 || index >= int32_t(p->modes.size())) return 0;
  const GlBoardMode& m = p->modes[size_t(index)];
  const PixelFormat f = formatForDepth(m.bitsPerPixel);
  // Depths formatForDepth cannot describe, or modes without a page, are refused before anything
  // changes.
  if (f.bits == 0 || m.pages < 1) return 0;
  if (!gBoard.context) {
    gBoard.context = newContext(true);
    if (!gBoard.context) return 0;
  }
  if (!setDisplayMode({m.width, m.height, f})) return 0;
  setDisplayFullScreen(true);
  gBoard.mode = index;
  gBoard.width = m.width;
  gBoard.height = m.height;
  gBoard.bits = m.bitsPerPixel;
  gBoard.format = f;
  gBoard.pitch = int(paddedRowBytes(m.width, f.bits));
  // Both frames are zeroed at the new size, and any open direct access is forgotten.
  for (auto& frame : gBoard.frames) frame.assign(size_t(gBoard.pitch) * size_t(m.height), 0);
  gBoard.open = -1;
  // If the pbuffer cannot be bound at the mode's size, the board keeps no mode.
  if (!bindContext(gBoard.context, m.width, m.height)) {
    gBoard.mode = -1;
    return 0;
  }
  // Both sides start black.
  gBoard.shadow.assign(size_t(m.width) * size_t(m.height), 0);
  // A zero shadow over an opaque black pbuffer means the first pull finds only what GL draws after
  // this call.
  drawPixels(m.width, m.height, std::vector<uint32_t>(gBoard.shadow.size(), 0xFF000000u));
  present();
  return 1;
}

void fglSetFocus(int32_t active) {
  gBoard.focus = active != 0;
  if (gBoard.focus) present();
}

void fglRestoreMode() {
  // The context is unbound only when current and is kept for the next mode.
  if (currentContext() == gBoard.context) bindContext(nullptr, 0, 0);
  gBoard.mode = -1;
  gBoard.open = -1;
  for (auto& frame : gBoard.frames) frame.clear();
  gBoard.shadow.clear();
}

void* fglBeginDirectAccess(int32_t buffer) {
  if (gBoard.mode < 0 || (buffer != 0 && buffer != 1)) return nullptr;
  // The back frame first takes in GL drawing, so software sees the latest picture.
  if (buffer == 1) pullFromGl();
  gBoard.open = buffer;
  return gBoard.frames[buffer].data();
}

void fglEndDirectAccess() {
  // Ending back-buffer access sends software drawing to GL; ending front-buffer access shows it.
  if (gBoard.open == 1) pushToGl();
  if (gBoard.open == 0) present();
  gBoard.open = -1;
}

void fglSwapBuffers(int32_t) {
  if (gBoard.mode < 0) return;
  pullFromGl();
  // The back frame replaces the front frame whole; the wait argument is ignored.
  gBoard.frames[0] = gBoard.frames[1];
  present();
}

void fglRealizePalette(const RgbQuad* palette, int32_t count, int32_t first, int32_t) {
  if (!palette || first < 0 || first > 255 || count <= 0) return;
  // count is cut to fit 256 entries: first 250 with count 10 sets 6.
  count = std::min(count, 256 - first);
  std::vector<PaletteColor> colors;
  for (int32_t i = 0; i < count; i++) {
    const RgbQuad& q = palette[i];
    gBoard.palette[first + i] = uint32_t(q.red) << 16 | uint32_t(q.green) << 8 | q.blue;
    colors.push_back({q.red, q.green, q.blue});
  }
  // The display palette changes only with a mode, and the front frame is then shown again.
  if (gBoard.mode >= 0) {
    setDisplayPalette(first, colors);
    present();
  }
}

// The board renders with one context, its own.
Context boardCreateContext(Dc) {
  // All callers share the one board context, made on first use; the device context is ignored.
  if (!gBoard.context) gBoard.context = newContext(true);
  if (gBoard.context) gBoard.contextUsers++;
  return gBoard.context;
}

int32_t boardDeleteContext(Context c) {
  // Only the board context is accepted, and only while it has users; it stays alive until
  // resetBoard.
  if (!c || c != gBoard.context || gBoard.contextUsers == 0) return 0;
  gBoard.contextUsers--;
  return 1;
}

int32_t boardMakeCurrent(Dc dc, Context c) {
  if (!c) {
    if (currentContext() == gBoard.context) bindContext(nullptr, 0, 0);
    setCurrentDc(nullptr);
    return 1;
  }
  // Binding needs a mode, since bindBoard sizes the pbuffer to it.
  if (c != gBoard.context || !bindBoard()) return 0;
  setCurrentDc(dc);
  return 1;
}

template <class F>
LibraryProc proc(F f) {
  // Any function pointer becomes a LibraryProc; callers must call it with its real signature.
  return reinterpret_cast<LibraryProc>(f);
}

}  // namespace

std::vector<LibraryExport> boardExports() {
  std::vector<LibraryExport> e = {
      {"fglDetect", proc(&fglDetect)},
      {"fglSetVideoMode", proc(&fglSetVideoMode)},
      {"fglSetFocus", proc(&fglSetFocus)},
      {"fglRestoreMode", proc(&fglRestoreMode)},
      {"fglBeginDirectAccess", proc(&fglBeginDirectAccess)},
      {"fglEndDirectAccess", proc(&fglEndDirectAccess)},
      {"fglSwapBuffers", proc(&fglSwapBuffers)},
      {"fglRealizePalette", proc(&fglRealizePalette)},
      {"wglCreateContext", proc(&boardCreateContext)},
      {"wglDeleteContext", proc(&boardDeleteContext)},
      {"wglMakeCurrent", proc(&boardMakeCurrent)},
  };
  std::vector<LibraryExport> shared = sharedWglExports();
  e.insert(e.end(), shared.begin(), shared.end());
  return e;
}

void resetBoard() {
  // The mode is dropped first so the context is unbound before it is destroyed; Board{} then
  // resets every field, focus and palette included.
  fglRestoreMode();
  if (gBoard.context) destroyContext(gBoard.context);
  gBoard = Board{};
}

}  // namespace platform::gl::detail
