// The system OpenGL: libGL and libGLU opened by name, contexts on EGL's
// surfaceless platform, and the context, buffer and pixel-format entries of
// the modules.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>

#include "platform/ddraw/adapter_profile.h"
#include "platform/gl/gl_internal.h"
#include "platform/os/system.h"

namespace platform::gl {

// Opens EGL once on its surfaceless platform, plus libGL and libGLU by name. Each EGL context is
// wrapped in a ContextObject whose pbuffer bindContext creates or resizes to the size requested.
// gCurrent records the bound context and device context that the wgl entries report. readBackTo
// copies the current pbuffer into a device context: on swap for any target, and on glFlush and
// glFinish only when the target is not a window. registerGlLibraries builds the system, GDI, GLU
// and board export tables from these functions; unregisterGlLibraries resets the board before
// freeing the remaining contexts.
struct ContextObject {
  EGLContext context = EGL_NO_CONTEXT;
  EGLSurface pbuffer = EGL_NO_SURFACE;
  int width = 0;
  int height = 0;
  bool board = false;
};

namespace detail {

namespace {

template <class F>
F symbol(void* handle, const char* name) {
  return reinterpret_cast<F>(dlsym(handle, name));
}

// ---- EGL ----

struct Egl {
  // True only once every EGL entry resolved, the surfaceless display initialised, a config was
  // found and the OpenGL API was bound; newContext makes nothing otherwise.
  bool ready = false;
  EGLDisplay display = EGL_NO_DISPLAY;
  // The one config every context and pbuffer is created with.
  EGLConfig config = nullptr;
  PFNEGLINITIALIZEPROC initialize = nullptr;
  PFNEGLCHOOSECONFIGPROC chooseConfig = nullptr;
  PFNEGLBINDAPIPROC bindApi = nullptr;
  PFNEGLCREATECONTEXTPROC createContext = nullptr;
  PFNEGLDESTROYCONTEXTPROC destroyContext = nullptr;
  PFNEGLCREATEPBUFFERSURFACEPROC createPbuffer = nullptr;
  PFNEGLDESTROYSURFACEPROC destroySurface = nullptr;
  PFNEGLMAKECURRENTPROC makeCurrent = nullptr;
};

Egl& egl() {
  // Loaded once, on first use; a failure at any step leaves ready false for the rest of the run.
  static Egl e = [] {
    Egl r;
    void* lib = dlopen("libEGL.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return r;
    auto getProc = symbol<PFNEGLGETPROCADDRESSPROC>(lib, "eglGetProcAddress");
    r.initialize = symbol<PFNEGLINITIALIZEPROC>(lib, "eglInitialize");
    r.chooseConfig = symbol<PFNEGLCHOOSECONFIGPROC>(lib, "eglChooseConfig");
    r.bindApi = symbol<PFNEGLBINDAPIPROC>(lib, "eglBindAPI");
    r.createContext = symbol<PFNEGLCREATECONTEXTPROC>(lib, "eglCreateContext");
    r.destroyContext = symbol<PFNEGLDESTROYCONTEXTPROC>(lib, "eglDestroyContext");
    r.createPbuffer = symbol<PFNEGLCREATEPBUFFERSURFACEPROC>(lib, "eglCreatePbufferSurface");
    r.destroySurface = symbol<PFNEGLDESTROYSURFACEPROC>(lib, "eglDestroySurface");
    r.makeCurrent = symbol<PFNEGLMAKECURRENTPROC>(lib, "eglMakeCurrent");
    if (!getProc || !r.initialize || !r.chooseConfig || !r.bindApi || !r.createContext ||
        !r.destroyContext || !r.createPbuffer || !r.destroySurface || !r.makeCurrent) {
      return r;
    }
    // The platform-display entry is an extension, so it is fetched through eglGetProcAddress
    // rather than dlsym.
    auto platformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        getProc("eglGetPlatformDisplayEXT"));
    if (!platformDisplay) return r;
    r.display = platformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (r.display == EGL_NO_DISPLAY || !r.initialize(r.display, &major, &minor)) return r;
    // A pbuffer-capable desktop OpenGL config with 8 bits per channel, 16-bit depth and 8-bit
    // stencil, the same values describePixelFormat reports.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,   EGL_RED_SIZE,    8,
                                 EGL_GREEN_SIZE,   8,               EGL_BLUE_SIZE,
                                 8,                EGL_ALPHA_SIZE,  8,
                                 EGL_DEPTH_SIZE,   16,              EGL_STENCIL_SIZE,
                                 8,                EGL_NONE};
    EGLint count = 0;
    // Only the first matching config is taken.
    if (!r.chooseConfig(r.display, attributes, &r.config, 1, &count) || count < 1) return r;
    if (!r.bindApi(EGL_OPENGL_API)) return r;
    r.ready = true;
    return r;
  }();
  return e;
}

// ---- libGL and libGLU ----

GlApi* openGl() {
  void* lib = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
  if (!lib) return nullptr;
  auto* api = new GlApi;
  // Every OpenGL 1.1 entry must resolve; the first missing name is logged and the whole API
  // refused.
  for (int i = 0; i < kGl11Count; i++) {
    api->entries[i] = symbol<LibraryProc>(lib, kGl11Names[i]);
    if (!api->entries[i]) {
      std::fprintf(stderr, "gl: libGL.so.1 lacks %s\n", kGl11Names[i]);
      delete api;
      return nullptr;
    }
  }
  // The entries this module's own code calls directly.
  api->flush = symbol<decltype(api->flush)>(lib, "glFlush");
  api->finish = symbol<decltype(api->finish)>(lib, "glFinish");
  api->readPixels = symbol<decltype(api->readPixels)>(lib, "glReadPixels");
  api->drawPixels = symbol<decltype(api->drawPixels)>(lib, "glDrawPixels");
  api->pixelStorei = symbol<decltype(api->pixelStorei)>(lib, "glPixelStorei");
  api->pushAttrib = symbol<decltype(api->pushAttrib)>(lib, "glPushAttrib");
  api->popAttrib = symbol<decltype(api->popAttrib)>(lib, "glPopAttrib");
  api->pushClientAttrib = symbol<decltype(api->pushClientAttrib)>(lib, "glPushClientAttrib");
  api->popClientAttrib = symbol<decltype(api->popClientAttrib)>(lib, "glPopClientAttrib");
  api->disable = symbol<decltype(api->disable)>(lib, "glDisable");
  api->pixelZoom = symbol<decltype(api->pixelZoom)>(lib, "glPixelZoom");
  api->colorMask = symbol<decltype(api->colorMask)>(lib, "glColorMask");
  api->windowPos2i = symbol<decltype(api->windowPos2i)>(lib, "glWindowPos2i");
  // The lookup lambda captures nothing, so the library handle it searches is kept in a static.
  static void* handle = nullptr;
  handle = lib;
  api->lookup = [](const char* name) { return symbol<LibraryProc>(handle, name); };
  // Of these extra entries, only a missing windowPos2i, which drawPixels uses, refuses the API.
  if (!api->windowPos2i) {
    delete api;
    return nullptr;
  }
  return api;
}

struct Current {
  Context context = nullptr;
  Dc dc = nullptr;
};
Current gCurrent;
// Every live context, board ones included; wglDeleteContext and destroyContext act only on
// pointers found here.
std::vector<Context> gContexts;
// The format index set per device context; entries stay until destroyAllContexts.
std::map<Dc, int32_t> gPixelFormats;

// Formats are numbered 1 and 2.
constexpr int kPixelFormats = 2;
constexpr uint32_t kPackInvertMesa = 0x8758;

void logOnce(const char* what) {
  // Each distinct name is logged on its first use only.
  static std::map<std::string, bool> logged;
  if (logged[what]) return;
  logged[what] = true;
  std::fprintf(stderr, "gl: %s: not supported\n", what);
}

// ---- the system module's entries ----

Context wglCreateContext(Dc dc) {
  if (!dc) return nullptr;
  // The new context has no pbuffer yet; wglMakeCurrent creates one at the DC's size.
  return newContext(false);
}

int32_t wglDeleteContext(Context c) {
  if (!c || std::find(gContexts.begin(), gContexts.end(), c) == gContexts.end()) return 0;
  destroyContext(c);
  return 1;
}

Context wglGetCurrentContext() { return gCurrent.context; }
Dc wglGetCurrentDC() { return gCurrent.dc; }

LibraryProc wglGetProcAddress(const char* name) {
  const GlApi* api = glApi();
  // Names resolve in libGL itself; without libGL or a name the result is null.
  return api && name ? api->lookup(name) : nullptr;
}

int32_t wglMakeCurrent(Dc dc, Context c) {
  // A null context unbinds whatever is current, clears the current DC and returns 1.
  if (!c) {
    bindContext(nullptr, 0, 0);
    setCurrentDc(nullptr);
    return 1;
  }
  int w = 0, h = 0;
  bool window = false;
  // The pbuffer takes the DC's extent, and the current DC changes only after the bind succeeds.
  if (!dcExtent(dc, w, h, window)) return 0;
  if (!bindContext(c, w, h)) return 0;
  setCurrentDc(dc);
  return 1;
}

int32_t wglShareLists(Context, Context) {
  logOnce("wglShareLists");
  return 0;
}
int32_t wglUseFontBitmaps(Dc, uint32_t, uint32_t, uint32_t) {
  logOnce("wglUseFontBitmaps");
  return 0;
}
int32_t wglUseFontOutlines(Dc, uint32_t, uint32_t, uint32_t, float, float, int32_t, void*) {
  logOnce("wglUseFontOutlines");
  return 0;
}

// A bitmap or frame buffer being drawn gets the picture whenever drawing is
// flushed; a window only on swap.
void flushToTarget() {
  int w = 0, h = 0;
  bool window = false;
  // Needs a current context and a DC with a known extent; window DCs get the picture only from
  // swapBuffers.
  if (gCurrent.context && gCurrent.dc && dcExtent(gCurrent.dc, w, h, window) && !window)
    readBackTo(gCurrent.dc);
}

void glFlushEntry() {
  // The real flush runs first so the read-back includes all issued drawing.
  glApi()->flush();
  flushToTarget();
}
void glFinishEntry() {
  glApi()->finish();
  flushToTarget();
}

int32_t swapBuffers(Dc dc) {
  // Finishing first makes the picture complete; dc need not be the current DC, but it is the
  // current context's pbuffer that is read.
  if (!gCurrent.context || !dc) return 0;
  glApi()->finish();
  readBackTo(dc);
  return 1;
}

int32_t describePixelFormat(Dc, int32_t index, uint32_t bytes, PixelFormatDescriptor* out) {
  // Index 0 only asks for the count, 2, and writes nothing; any other bad index, a null out or too
  // few bytes gives 0.
  if (index < 1 || index > kPixelFormats || !out || bytes < sizeof(PixelFormatDescriptor))
    return index == 0 ? kPixelFormats : 0;
  PixelFormatDescriptor d;
  d.flags = PFD_DRAW_TO_WINDOW | PFD_DRAW_TO_BITMAP | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  // Format 1 is the renderer's own; without contexts, or where the
  // profile says it renders in software, it is a generic one like 2.
  const bool accelerated = contextsAvailable() && adapterAcceleratedGl();
  // Format 2 is always generic; format 1 is generic too unless contexts exist and the adapter
  // profile reports accelerated GL.
  if (index == 2 || !accelerated) d.flags |= PFD_GENERIC_FORMAT;
  // Both formats describe the EGL config: 32-bit pixels with alpha at bit 24, 16-bit depth and
  // 8-bit stencil.
  d.colorBits = 32;
  d.redBits = d.greenBits = d.blueBits = d.alphaBits = 8;
  d.redShift = 16;
  d.greenShift = 8;
  d.blueShift = 0;
  d.alphaShift = 24;
  d.depthBits = 16;
  d.stencilBits = 8;
  *out = d;
  return kPixelFormats;
}

int32_t choosePixelFormat(Dc dc, const PixelFormatDescriptor* want) {
  // The wanted descriptor is not inspected: any DC with a descriptor gets format 1.
  return dc && want ? 1 : 0;
}
int32_t getPixelFormat(Dc dc) {
  auto it = gPixelFormats.find(dc);
  // 0 means no format was set for this DC.
  return it == gPixelFormats.end() ? 0 : it->second;
}
int32_t setPixelFormat(Dc dc, int32_t index, const PixelFormatDescriptor*) {
  // Any valid index is accepted and replaces an earlier one; the descriptor is ignored.
  if (!dc || index < 1 || index > kPixelFormats) return 0;
  gPixelFormats[dc] = index;
  return 1;
}

template <class F>
LibraryProc proc(F f) {
  return reinterpret_cast<LibraryProc>(f);
}

// Takes the GLU entry table and does nothing with it.
void gluInitZVG(void*) {}

}  // namespace

const GlApi* glApi() {
  // Opened once; a failed open is cached as null and not retried.
  static const GlApi* api = openGl();
  return api;
}

const LibraryProc* gluEntries() {
  // libGLU counts only if every GLU name resolves; otherwise null is cached.
  static const LibraryProc* entries = []() -> const LibraryProc* {
    void* lib = dlopen("libGLU.so.1", RTLD_NOW | RTLD_LOCAL);
    if (!lib) return nullptr;
    static LibraryProc table[kGluCount];
    for (int i = 0; i < kGluCount; i++) {
      table[i] = symbol<LibraryProc>(lib, kGluNames[i]);
      if (!table[i]) return nullptr;
    }
    return table;
  }();
  return entries;
}

Context newContext(bool board) {
  Egl& e = egl();
  if (!e.ready) return nullptr;
  // No shared lists and default attributes; the context has no surface until bindContext.
  EGLContext c = e.createContext(e.display, e.config, EGL_NO_CONTEXT, nullptr);
  if (c == EGL_NO_CONTEXT) return nullptr;
  auto* o = new ContextObject;
  o->context = c;
  o->board = board;
  gContexts.push_back(o);
  return o;
}

void destroyContext(Context c) {
  auto it = std::find(gContexts.begin(), gContexts.end(), c);
  if (it == gContexts.end()) return;
  gContexts.erase(it);
  Egl& e = egl();
  // A current context is released and gCurrent, DC included, cleared before its surface and
  // context are destroyed.
  if (gCurrent.context == c) {
    e.makeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    gCurrent = {};
  }
  if (c->pbuffer != EGL_NO_SURFACE) e.destroySurface(e.display, c->pbuffer);
  e.destroyContext(e.display, c->context);
  delete c;
}

bool bindContext(Context c, int width, int height) {
  Egl& e = egl();
  if (!e.ready) return false;
  // A null context releases the current one but leaves the current DC as it is.
  if (!c) {
    e.makeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    gCurrent.context = nullptr;
    return true;
  }
  // Sizes below 1 are refused before anything changes.
  if (width < 1 || height < 1) return false;
  // A new pbuffer is made when there is none or the size differs, as for a context last bound at
  // 640x480 now asked for 800x600; if creation fails the old one stays.
  if (c->pbuffer == EGL_NO_SURFACE || c->width != width || c->height != height) {
    const EGLint size[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    EGLSurface s = e.createPbuffer(e.display, e.config, size);
    if (s == EGL_NO_SURFACE) return false;
    // A current context is first switched to no surface so its old pbuffer is not bound while
    // destroyed.
    if (gCurrent.context == c) e.makeCurrent(e.display, EGL_NO_SURFACE, EGL_NO_SURFACE, c->context);
    if (c->pbuffer != EGL_NO_SURFACE) e.destroySurface(e.display, c->pbuffer);
    c->pbuffer = s;
    c->width = width;
    c->height = height;
    // Clearing the record forces the makeCurrent below to bind the new pbuffer.
    gCurrent.context = nullptr;
  }
  // If makeCurrent fails, the record keeps its previous value, which after a resize is null.
  if (gCurrent.context != c) {
    if (!e.makeCurrent(e.display, c->pbuffer, c->pbuffer, c->context)) return false;
    gCurrent.context = c;
  }
  return true;
}

Context currentContext() { return gCurrent.context; }
Dc currentDc() { return gCurrent.dc; }
void setCurrentDc(Dc dc) { gCurrent.dc = dc; }

bool readPixels(int width, int height, std::vector<uint32_t>& out) {
  const GlApi* api = glApi();
  if (!api || !gCurrent.context) return false;
  // out holds width times height pixels, rows bottom first as GL returns them; alignment 4 with
  // 4-byte pixels means no row padding.
  out.resize(size_t(width) * size_t(height));
  // Pixel-store state is pushed and popped so the application's settings survive the read.
  api->pushClientAttrib(kClientPixelStoreBit);
  api->pixelStorei(0x0D05, 4);  // pack alignment
  api->pixelStorei(0x0D02, 0);  // row length
  api->pixelStorei(0x0D03, 0);  // skip rows
  api->pixelStorei(0x0D04, 0);  // skip pixels
  api->readPixels(0, 0, width, height, kBgra, kUnsignedByte, out.data());
  api->popClientAttrib();
  return true;
}

void drawPixels(int width, int height, const std::vector<uint32_t>& pixels) {
  const GlApi* api = glApi();
  // Nothing is drawn without a current context or with fewer than width times height pixels.
  if (!api || !gCurrent.context || pixels.size() < size_t(width) * size_t(height)) return;
  // All state is saved, and the operations that could alter incoming pixels are switched off, so
  // the picture lands as given; the pops restore the application's state.
  api->pushAttrib(kAllAttribBits);
  api->pushClientAttrib(kClientPixelStoreBit);
  for (uint32_t cap : {0x0B71u /* depth test */, 0x0BE2u /* blend */, 0x0BC0u /* alpha test */,
                       0x0C11u /* scissor */, 0x0B90u /* stencil */, 0x0DE0u, 0x0DE1u /* textures */,
                       0x0B60u /* fog */, 0x0BD0u /* dither */, 0x0BF2u /* logic op */}) {
    api->disable(cap);
  }
  api->colorMask(1, 1, 1, 1);
  api->pixelZoom(1.0f, 1.0f);
  api->pixelStorei(0x0CF5, 4);  // unpack alignment
  api->pixelStorei(0x0CF2, 0);
  api->pixelStorei(0x0CF3, 0);
  api->pixelStorei(0x0CF4, 0);
  // Drawing starts at the pbuffer's bottom-left corner, so the first row of pixels is the bottom
  // row.
  api->windowPos2i(0, 0);
  api->drawPixels(width, height, kBgra, kUnsignedByte, pixels.data());
  api->popClientAttrib();
  api->popAttrib();
}

void readBackTo(Dc dc) {
  Context c = gCurrent.context;
  int w = 0, h = 0;
  bool window = false;
  if (!c || !dcExtent(dc, w, h, window)) return;
  // Only the area both the DC and the pbuffer cover is copied: a 1024x768 DC over an 800x600
  // pbuffer takes 800x600.
  w = std::min(w, c->width);
  h = std::min(h, c->height);
  // A 32-bit bitmap of GL's own channel order takes the picture straight
  // into its rows.
  DcPixels target;
  const GlApi* api = glApi();
  if (!window && dcPixels(dc, target) && target.format == formatForDepth(32) &&
      target.pitch % 4 == 0 && api) {
    api->pushClientAttrib(kClientPixelStoreBit);
    api->pixelStorei(0x0D05, 4);
    api->pixelStorei(0x0D02, int32_t(target.pitch / 4));
    api->pixelStorei(0x0D03, 0);
    api->pixelStorei(0x0D04, 0);
    // Mesa's row inversion hands rows over top first.
    api->pixelStorei(kPackInvertMesa, target.bottomUp ? 0 : 1);
    // A bottom-up bitmap holds its top rows last in memory, so reading starts height minus h rows
    // in: with height 600 and h 480, 120 rows are skipped and the picture fills the top 480 rows.
    api->readPixels(0, 0, w, h, kBgra, kUnsignedByte,
                    target.bottomUp ? target.bits + (target.height - h) * target.pitch
                                    : target.bits);
    api->pixelStorei(kPackInvertMesa, 0);
    api->popClientAttrib();
    return;
  }
  // Other targets get the picture through a temporary 32-bit bitmap DC blitted to the DC's origin.
  std::vector<uint32_t> pixels;
  if (!readPixels(w, h, pixels)) return;
  BitmapInfo info{};
  info.header.width = w;
  info.header.height = h;  // rows bottom first, as GL reads them
  info.header.bitCount = 32;
  info.header.compression = BI_RGB;
  Dc source = createDc("ZVGDIB", &info, pixels.data());
  if (!source) return;
  bitBlt(dc, 0, 0, w, h, source, 0, 0);
  deleteDc(source);
}

std::vector<LibraryExport> sharedWglExports() {
  // Entries the board module shares unchanged with the system module.
  return {{"wglGetProcAddress", proc(&wglGetProcAddress)},
          {"wglUseFontBitmapsA", proc(&wglUseFontBitmaps)},
          {"wglUseFontBitmapsW", proc(&wglUseFontBitmaps)},
          {"wglUseFontOutlinesA", proc(&wglUseFontOutlines)},
          {"wglUseFontOutlinesW", proc(&wglUseFontOutlines)},
          {"wglDescribePixelFormat", proc(&describePixelFormat)},
          {"wglChoosePixelFormat", proc(&choosePixelFormat)},
          {"wglGetPixelFormat", proc(&getPixelFormat)},
          {"wglSetPixelFormat", proc(&setPixelFormat)}};
}

void destroyAllContexts() {
  while (!gContexts.empty()) destroyContext(gContexts.back());
  gCurrent = {};
  gPixelFormats.clear();
}

}  // namespace detail

using namespace detail;

bool contextsAvailable() {
  // Needs both a ready EGL and a loaded libGL.
  return egl().ready && glApi() != nullptr;
}

void registerGlLibraries() {
  const GlApi* api = glApi();
  const LibraryProc* glu = gluEntries();
  // Without libGL every module is removed, the board's included.
  if (!api) {
    std::fprintf(stderr, "gl: libGL.so.1 cannot be opened; no OpenGL\n");
    unregisterGlLibraries();
    return;
  }
  // With system set, glFlush and glFinish become the read-back wrappers; the board module gets
  // libGL's own entries.
  auto glEntries = [&](bool system) {
    std::vector<LibraryExport> e;
    for (int i = 0; i < kGl11Count; i++) {
      LibraryProc p = api->entries[i];
      if (system && std::strcmp(kGl11Names[i], "glFlush") == 0) p = proc(&glFlushEntry);
      if (system && std::strcmp(kGl11Names[i], "glFinish") == 0) p = proc(&glFinishEntry);
      e.push_back({kGl11Names[i], p});
    }
    return e;
  };
  std::vector<LibraryExport> system = glEntries(true);
  std::vector<LibraryExport> wgl = {
      {"wglCreateContext", proc(&wglCreateContext)},
      {"wglDeleteContext", proc(&wglDeleteContext)},
      {"wglGetCurrentContext", proc(&wglGetCurrentContext)},
      {"wglGetCurrentDC", proc(&wglGetCurrentDC)},
      {"wglGetProcAddress", proc(&wglGetProcAddress)},
      {"wglMakeCurrent", proc(&wglMakeCurrent)},
      {"wglShareLists", proc(&wglShareLists)},
      {"wglUseFontBitmapsA", proc(&wglUseFontBitmaps)},
      {"wglUseFontBitmapsW", proc(&wglUseFontBitmaps)},
      {"wglUseFontOutlinesA", proc(&wglUseFontOutlines)},
      {"wglUseFontOutlinesW", proc(&wglUseFontOutlines)},
      {"wglSwapBuffers", proc(&swapBuffers)},
      {"wglDescribePixelFormat", proc(&describePixelFormat)},
      {"wglChoosePixelFormat", proc(&choosePixelFormat)},
      {"wglGetPixelFormat", proc(&getPixelFormat)},
      {"wglSetPixelFormat", proc(&setPixelFormat)},
  };
  system.insert(system.end(), wgl.begin(), wgl.end());
  registerLibrary(kSystemFile, std::move(system));
  // The GDI module exposes the same functions under their GDI names.
  registerLibrary(kGdiFile, {{"SwapBuffers", proc(&swapBuffers)},
                             {"DescribePixelFormat", proc(&describePixelFormat)},
                             {"ChoosePixelFormat", proc(&choosePixelFormat)},
                             {"GetPixelFormat", proc(&getPixelFormat)},
                             {"SetPixelFormat", proc(&setPixelFormat)}});
  // GLU is registered only when every name resolved, with the no-op gluInitZVG added.
  if (glu) {
    std::vector<LibraryExport> e;
    for (int i = 0; i < kGluCount; i++) e.push_back({kGluNames[i], glu[i]});
    e.push_back({"gluInitZVG", proc(&gluInitZVG)});
    registerLibrary(kGluFile, std::move(e));
  } else {
    std::fprintf(stderr, "gl: libGLU.so.1 cannot be opened\n");
    unregisterLibrary(kGluFile);
  }
  // The board module exists only when the adapter profile describes a board.
  if (adapterGlBoard()) {
    std::vector<LibraryExport> board = glEntries(false);
    std::vector<LibraryExport> own = boardExports();
    board.insert(board.end(), own.begin(), own.end());
    registerLibrary(kBoardFile, std::move(board));
  } else {
    unregisterLibrary(kBoardFile);
  }
}

void unregisterGlLibraries() {
  for (const char* f : {kSystemFile, kGdiFile, kGluFile, kBoardFile}) unregisterLibrary(f);
  // The board is reset first, unbinding and destroying its context, before the remaining contexts
  // are destroyed.
  resetBoard();
  destroyAllContexts();
}

}  // namespace platform::gl
