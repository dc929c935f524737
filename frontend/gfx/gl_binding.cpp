/*
 * Chooses, loads and binds an OpenGL implementation and routes the graphics library's GL
 * operations to it. ZVGGLEntryTable starts filled with logging stubs. ZVG_loadOpenGL picks a
 * library kind through chooseLibrary and fills the table with the GL 1.1 entries, two extension
 * slots and the GLU entries. It then binds that kind's context entries in ZVG_glEntries and hands
 * the table to GLU. Later operations switch on ZVG_gl.chosenKind: Mesa forwards to its own
 * entries, the SGI kind points the library at the DC's page surfaces, and the others use wgl calls
 * on a GDI DC, which for a display DC is a memory back DC made on demand.
 */
#include "frontend/gfx/gl_binding.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/platform_layer.h"
#include "frontend/gfx/startup.h"
#include "frontend/gfx/win_platform.h"
#include "frontend/gfx/windc.h"
#include "platform/gdi/gdi.h"

// The two -1 values mark detection as not yet run, since both detectors test for >= 0 before
// working; ZVG_resetGLBinding restores these same values.
ZVGGLBinding ZVG_gl = {nullptr, nullptr, nullptr, ZVG_GL_AUTO, ZVG_GL_AUTO, 0, -1, -1, 0, {}, {}};
ZVGGLEntries ZVG_glEntries;

namespace {

using platform::Library;
using platform::LibraryProc;

// The default loader uses the system library loader, and its free does nothing; ZVG_setGLLoader
// can install another.
const ZVGGLLoader kSystemLoader = {&platform::loadLibrary, [](Library) {}};
const ZVGGLLoader* gLoader = &kSystemLoader;

// These names fill table slots 336 and 337.
constexpr const char* kMesaNames[2] = {"glWindowPos4fMESA", "glResizeBuffersMESA"};

constexpr int32_t idx(std::string_view name) {
  return ZVG_glEntryIndex(name);
}

template <class F>
F as(LibraryProc p) {
  return reinterpret_cast<F>(p);
}

template <class F>
void bind(F& out, Library module, const char* name) {
  out = as<F>(ZVG_getProc(module, name));
}

template <class F>
void unimplemented(F& out) {
  // An entry bound this way calls ZVG_fatalError when used.
  out = reinterpret_cast<F>(&ZVG_glUnimplemented);
}

bool isWin32s() {
  return ZVG_platformState.isWin32s;
}

void glFlushNow() {
  ZVG_glTableEntry<void (*)()>(idx("glFlush"))();
}

// No DC is current while the back DC's GDI DC is deleted and the DC destroyed. Its hdc is cleared
// in between. Afterwards dc is current, whatever was current before.
void destroyBackDC(ZVGDC* dc) {
  ZVGDC* back = ZVG_glBackDCOf(dc);
  if (!back) return;
  ZVG_makeCurrentDC(nullptr);
  ZVG_deleteDIBDriverDC(back);
  back->hdc = 0;
  ZVG_destroyDC(back);
  ZVG_glSetBackDC(dc, nullptr);
  ZVG_makeCurrentDC(dc);
}

// The surface of a page of dc, selected for drawing.
void* pageSurface(ZVGDC* dc, int32_t page) {
  // When dc is current its surface is read from ZVG_dc, the copy that setActivePage updates;
  // otherwise it comes from the DC itself.
  ZVG_setActivePage(dc, page);
  return ZVG_currentDC == dc ? ZVG_dc.surface : dc->surface;
}

}  // namespace

// ---- the table ----

namespace {

template <size_t I>
uintptr_t unbound() {
  // Each entry index has its own flag, so each unbound entry logs its name once.
  static bool logged = false;
  if (!logged) {
    std::fprintf(stderr, "gfx: %s called with no OpenGL bound; ignored\n", ZVG_glEntryName(I));
    logged = true;
  }
  return 0;
}

// The stubs go through a list rather than a comma fold: clang caps the
// nesting of a fold at 256 operands, and the table has more entries.
template <size_t... I>
void fillUnbound(std::index_sequence<I...>) {
  using Unbound = uintptr_t (*)();
  // One stub is instantiated per index, so each one reports its own name.
  static constexpr Unbound kUnbound[] = {&unbound<I>...};
  for (size_t i = 0; i < sizeof...(I); i++)
    ZVGGLEntryTable.entries[i] = reinterpret_cast<ZVGGLProc>(kUnbound[i]);
}

void resetTable() {
  ZVGGLEntryTable.size = ZVG_GL_TABLE_SIZE;
  fillUnbound(std::make_index_sequence<ZVG_GL_ENTRY_COUNT>());
}

// The table gets its stubs during static initialisation, before any load.
const bool kTableReady = (resetTable(), true);

}  // namespace

ZVGGLTable ZVGGLEntryTable;

const char* ZVG_glEntryName(int32_t i) {
  // Indices below kGl11Count name GL 1.1 entries, 336 and 337 the Mesa names, and 338 onward the
  // GLU names. For example, index 337 gives glResizeBuffersMESA.
  if (i < 0 || i >= ZVG_GL_ENTRY_COUNT) return nullptr;
  if (i < platform::gl::kGl11Count) return platform::gl::kGl11Names[i];
  if (i < 338) return kMesaNames[i - 336];
  return platform::gl::kGluNames[i - 338];
}

void ZVG_setGLLoader(const ZVGGLLoader* loader) {
  gLoader = loader ? loader : &kSystemLoader;
}

// ---- detection ----

bool ZVG_detectOpenGL() {
  // Detection runs only for the AUTO kind; any explicit request answers false.
  if (ZVG_gl.requestedKind != ZVG_GL_AUTO) return false;
  // After the first run the cached answer is returned without loading anything.
  if (ZVG_gl.accelerated >= 0) return ZVG_gl.accelerated == 1;
  // Storing 0 first means a missing library or entry caches "not accelerated".
  ZVG_gl.accelerated = 0;
  ZVG_restoreFPU();
  Library lib = gLoader->load("opengl32.dll");
  auto describe = as<platform::gl::DescribePixelFormatFn>(
      lib ? platform::getProcAddress(lib, "wglDescribePixelFormat") : nullptr);
  if (describe) {
    platform::Dc screen = platform::getDc(nullptr);
    // A call with index 0 and no descriptor returns the number of formats, which are then numbered
    // from 1 to count.
    const int32_t count = describe(screen, 0, sizeof(platform::gl::PixelFormatDescriptor), nullptr);
    for (int32_t i = 1; i <= count; i++) {
      platform::gl::PixelFormatDescriptor pfd;
      if (!describe(screen, i, sizeof pfd, &pfd)) continue;
      const bool generic = pfd.flags & platform::gl::PFD_GENERIC_FORMAT;
      const bool accelerated = pfd.flags & platform::gl::PFD_GENERIC_ACCELERATED;
      // A format counts when both flags are clear (not the generic implementation) or both are set
      // (generic but accelerated).
      if (generic == accelerated) {
        ZVG_gl.accelerated = 1;
        break;
      }
    }
    platform::releaseDc(nullptr, screen);
  }
  if (lib) gLoader->free(lib);
  ZVG_restoreFPU();
  return ZVG_gl.accelerated == 1;
}

int32_t ZVG_detect3DfxGL() {
  const int32_t k = ZVG_gl.requestedKind;
  // An explicit request for another kind answers 0 without detection.
  if (k == ZVG_GL_MICROSOFT || k == ZVG_GL_SGI || k == ZVG_GL_MESA) return 0;
  if (ZVG_gl.fxFlags >= 0) return ZVG_gl.fxFlags;
  ZVG_gl.fxFlags = 0;
  ZVG_restoreFPU();
  Library lib = gLoader->load("3DFXGL.DLL");
  auto detect = as<platform::gl::BoardDetectFn>(
      lib ? platform::getProcAddress(lib, "fglDetect") : nullptr);
  if (detect) {
    int32_t count = 0;
    char name[platform::gl::kBoardNameBytes + 1] = {};
    if (detect(&count, name, &ZVG_gl.fxModes[0][0], ZVG_FX_MAX_MODES)) {
      // When the board is found, the result becomes 6 and is cached like the not-found 0.
      ZVG_gl.fxFlags = 6;
      // The board reports what it has; only the list's room is kept.
      ZVG_gl.fxModeCount = count < 0 ? 0 : (count > ZVG_FX_MAX_MODES ? ZVG_FX_MAX_MODES : count);
      // At most 12 characters of the name, the rest of the field zero.
      std::memset(ZVG_gl.fxBoardName, 0, sizeof ZVG_gl.fxBoardName);
      // The name array was zero-filled with one spare byte, so strnlen stops within it.
      std::memcpy(ZVG_gl.fxBoardName, name, strnlen(name, sizeof ZVG_gl.fxBoardName - 1));
    }
  }
  if (lib) gLoader->free(lib);
  ZVG_restoreFPU();
  return ZVG_gl.fxFlags;
}

// ---- loading ----

LibraryProc ZVG_getProc(Library module, const char* name) {
  // A missing entry goes to ZVG_fatalError with its name.
  LibraryProc p = platform::getProcAddress(module, name);
  if (!p) {
    const std::string message = std::string("GetProcAddress(\"") + name + "\") failed!";
    ZVG_fatalError(message.c_str());
  }
  return p;
}

LibraryProc ZVG_getZvgProc(const char* name) {
  // zvgGetProcAddress must already be bound; bindContextEntries binds it before its first call
  // here.
  LibraryProc p = ZVG_glEntries.zvgGetProcAddress ? ZVG_glEntries.zvgGetProcAddress(name) : nullptr;
  if (!p) {
    const std::string message = std::string("zvgGetProcAddress(\"") + name + "\") failed!";
    ZVG_fatalError(message.c_str());
  }
  return p;
}

void ZVG_glUnimplemented() {
  ZVG_fatalError(
      "Unimplemented function called!\nThe OpenGL implementation you selected does not implement "
      "this function.");
}

namespace {

// The library a kind loads; a kind whose library is missing falls back.
const char* chooseLibrary(ZVGDC* dc, int32_t* chosen) {
  // Each case either returns a library name with *chosen set, or changes kind and loops again.
  int32_t kind = ZVG_gl.requestedKind;
  for (;;) {
    switch (kind) {
      case ZVG_GL_AUTO:
        // AUTO picks Mesa on Win32s, and 3Dfx when a board was detected and the DC is a
        // full-screen GL display DC. Otherwise it picks Microsoft when an accelerated format
        // exists and SGI when none does.
        if (isWin32s())
          kind = ZVG_GL_MESA;
        else if (ZVG_gl.fxFlags > 0 && dc && dc->type == ZVG_DC_DISPLAY_FSGL)
          kind = ZVG_GL_3DFX;
        else
          kind = ZVG_detectOpenGL() ? ZVG_GL_MICROSOFT : ZVG_GL_SGI;
        break;
      case ZVG_GL_MICROSOFT:
        if (isWin32s()) {
          kind = ZVG_GL_AUTO;
          break;
        }
        *chosen = kind;
        return "OPENGL32.DLL";
      case ZVG_GL_SGI: {
        if (isWin32s()) {
          kind = ZVG_GL_AUTO;
          break;
        }
        // An SGI request becomes Microsoft when an accelerated format exists; a missing SGIGL.DLL
        // also turns it into Microsoft.
        if (ZVG_detectOpenGL()) {
          kind = ZVG_GL_MICROSOFT;
          break;
        }
        // The test load only checks that the library is there; ZVG_loadOpenGL loads it again for
        // use.
        Library test = gLoader->load("SGIGL.DLL");
        if (!test) {
          kind = ZVG_GL_MICROSOFT;
          break;
        }
        gLoader->free(test);
        *chosen = kind;
        return "SGIGL.DLL";
      }
      case ZVG_GL_MESA:
      case ZVG_GL_3DFX: {
        const char* name = kind == ZVG_GL_MESA ? "MESAGL.DLL" : "3DFXGL.DLL";
        Library test = gLoader->load(name);
        if (!test) {
          kind = ZVG_GL_MICROSOFT;
          break;
        }
        gLoader->free(test);
        *chosen = kind;
        return name;
      }
      default:
        kind = ZVG_GL_AUTO;
        break;
    }
  }
}

void bindContextEntries(Library gl, Library gdi, int32_t kind) {
  ZVGGLEntries& e = ZVG_glEntries;
  // The 3Dfx library supplies both its own entries and the wgl and pixel-format entries; the four
  // it lacks become fatal stubs.
  if (kind == ZVG_GL_3DFX) {
    bind(e.fglDetect, gl, "fglDetect");
    bind(e.fglSetVideoMode, gl, "fglSetVideoMode");
    bind(e.fglSetFocus, gl, "fglSetFocus");
    bind(e.fglRestoreMode, gl, "fglRestoreMode");
    bind(e.fglBeginDirectAccess, gl, "fglBeginDirectAccess");
    bind(e.fglEndDirectAccess, gl, "fglEndDirectAccess");
    bind(e.fglSwapBuffers, gl, "fglSwapBuffers");
    bind(e.fglRealizePalette, gl, "fglRealizePalette");
    bind(e.wglCreateContext, gl, "wglCreateContext");
    bind(e.wglDeleteContext, gl, "wglDeleteContext");
    bind(e.wglGetProcAddress, gl, "wglGetProcAddress");
    bind(e.wglMakeCurrent, gl, "wglMakeCurrent");
    bind(e.wglUseFontBitmapsA, gl, "wglUseFontBitmapsA");
    bind(e.wglUseFontBitmapsW, gl, "wglUseFontBitmapsW");
    bind(e.wglUseFontOutlinesA, gl, "wglUseFontOutlinesA");
    bind(e.wglUseFontOutlinesW, gl, "wglUseFontOutlinesW");
    bind(e.describePixelFormat, gl, "wglDescribePixelFormat");
    bind(e.choosePixelFormat, gl, "wglChoosePixelFormat");
    bind(e.getPixelFormat, gl, "wglGetPixelFormat");
    bind(e.setPixelFormat, gl, "wglSetPixelFormat");
    unimplemented(e.wglGetCurrentContext);
    unimplemented(e.wglGetCurrentDC);
    unimplemented(e.wglShareLists);
    unimplemented(e.swapBuffers);
    return;
  }
  // For Microsoft, context calls come from the GL library, while buffer swap and pixel formats
  // come from gdi.
  if (kind == ZVG_GL_MICROSOFT) {
    bind(e.wglCreateContext, gl, "wglCreateContext");
    bind(e.wglDeleteContext, gl, "wglDeleteContext");
    bind(e.wglGetCurrentContext, gl, "wglGetCurrentContext");
    bind(e.wglGetCurrentDC, gl, "wglGetCurrentDC");
    bind(e.wglGetProcAddress, gl, "wglGetProcAddress");
    bind(e.wglMakeCurrent, gl, "wglMakeCurrent");
    bind(e.wglShareLists, gl, "wglShareLists");
    bind(e.wglUseFontBitmapsA, gl, "wglUseFontBitmapsA");
    bind(e.wglUseFontBitmapsW, gl, "wglUseFontBitmapsW");
    bind(e.wglUseFontOutlinesA, gl, "wglUseFontOutlinesA");
    bind(e.wglUseFontOutlinesW, gl, "wglUseFontOutlinesW");
    bind(e.swapBuffers, gdi, "SwapBuffers");
    bind(e.describePixelFormat, gdi, "DescribePixelFormat");
    bind(e.choosePixelFormat, gdi, "ChoosePixelFormat");
    bind(e.getPixelFormat, gdi, "GetPixelFormat");
    bind(e.setPixelFormat, gdi, "SetPixelFormat");
    return;
  }
  // Every other kind gets fatal stubs for all wgl and pixel-format entries.
  unimplemented(e.wglCreateContext);
  unimplemented(e.wglDeleteContext);
  unimplemented(e.wglGetCurrentContext);
  unimplemented(e.wglGetCurrentDC);
  unimplemented(e.wglGetProcAddress);
  unimplemented(e.wglMakeCurrent);
  unimplemented(e.wglShareLists);
  unimplemented(e.wglUseFontBitmapsA);
  unimplemented(e.wglUseFontBitmapsW);
  unimplemented(e.wglUseFontOutlinesA);
  unimplemented(e.wglUseFontOutlinesW);
  unimplemented(e.swapBuffers);
  unimplemented(e.describePixelFormat);
  unimplemented(e.choosePixelFormat);
  unimplemented(e.getPixelFormat);
  unimplemented(e.setPixelFormat);
  // For SGI, zvgGetProcAddress is bound first, because ZVG_getZvgProc resolves the remaining
  // entries through it.
  if (kind == ZVG_GL_SGI) {
    bind(e.zvgGetProcAddress, gl, "zvgGetProcAddress");
    e.zvgChooseVisual = ZVG_getZvgProc("zvgChooseVisual");
    e.zvgCheckVisual = ZVG_getZvgProc("zvgCheckVisual");
    e.zvgCreateContext = ZVG_getZvgProc("zvgCreateContext");
    e.zvgCreateSurface = ZVG_getZvgProc("zvgCreateSurface");
    e.zvgDeleteSurface = as<decltype(e.zvgDeleteSurface)>(ZVG_getZvgProc("zvgDeleteSurface"));
    e.zvgDeleteContext = as<decltype(e.zvgDeleteContext)>(ZVG_getZvgProc("zvgDeleteContext"));
    e.zvgMakeCurrent = as<decltype(e.zvgMakeCurrent)>(ZVG_getZvgProc("zvgMakeCurrent"));
    e.zvgSetSurfacePtr = as<decltype(e.zvgSetSurfacePtr)>(ZVG_getZvgProc("zvgSetSurfacePtr"));
    e.zvgResizeBuffers = ZVG_getZvgProc("zvgResizeBuffers");
  }
}

void bindMesa(Library gl) {
  ZVGGLEntries& e = ZVG_glEntries;
  bind(e.ZVGMesaInitDLL, gl, "ZVGMesaInitDLL");
  // The library receives these by position, so reordering the array changes which function sits in
  // each slot.
  static void* const callbacks[14] = {
      reinterpret_cast<void*>(&ZVG_makeCurrentDC),  reinterpret_cast<void*>(&ZVG_setActivePage),
      reinterpret_cast<void*>(&ZVG_setVisualPage),  reinterpret_cast<void*>(&ZVG_doubleBufferCaps),
      reinterpret_cast<void*>(&ZVG_isDisplayDC),    reinterpret_cast<void*>(&ZVG_isWindowedDC),
      reinterpret_cast<void*>(&ZVG_isMemoryDC),     reinterpret_cast<void*>(&ZVG_createMemoryDC),
      reinterpret_cast<void*>(&ZVG_destroyDC),      reinterpret_cast<void*>(&ZVG_bitBlt),
      reinterpret_cast<void*>(&ZVG_setPaletteEntry), reinterpret_cast<void*>(&ZVG_setPalette),
      reinterpret_cast<void*>(&ZVG_getPalette),     reinterpret_cast<void*>(&ZVG_realizePalette)};
  if (!e.ZVGMesaInitDLL(callbacks, "4.0")) ZVG_fatalError("Version mis-match in MESAGL.DLL!");
  e.ZVGMesaChooseVisual = ZVG_getProc(gl, "ZVGMesaChooseVisual");
  e.ZVGMesaSetVisual = ZVG_getProc(gl, "ZVGMesaSetVisual");
  e.ZVGMesaCreateContext = ZVG_getProc(gl, "ZVGMesaCreateContext");
  bind(e.ZVGMesaDestroyContext, gl, "ZVGMesaDestroyContext");
  bind(e.ZVGMesaMakeCurrent, gl, "ZVGMesaMakeCurrent");
  bind(e.ZVGMesaSwapBuffers, gl, "ZVGMesaSwapBuffers");
  e.ZVGMesaSetPaletteEntry = ZVG_getProc(gl, "ZVGMesaSetPaletteEntry");
  bind(e.ZVGMesaSetPalette, gl, "ZVGMesaSetPalette");
  bind(e.ZVGMesaRealizePalette, gl, "ZVGMesaRealizePalette");
}

}  // namespace

bool ZVG_loadOpenGL(ZVGDC* dc) {
  // The library is loaded only once; later calls just reset the size and hand the table to GLU
  // again.
  if (!ZVG_gl.gl) {
    int32_t kind = ZVG_GL_MICROSOFT;
    const char* name = chooseLibrary(dc, &kind);
    ZVG_restoreFPU();
    Library gl = gLoader->load(name);
    Library glu = gLoader->load("SGIGLU.DLL");
    Library gdi = platform::loadLibrary("gdi32.dll");
    // All three libraries must load. The GL and GLU libraries that did load are freed before the
    // fatal error.
    if (!gl || !glu || !gdi) {
      if (gl) gLoader->free(gl);
      if (glu) gLoader->free(glu);
      ZVG_fatalError("Unable to load OpenGL!");
    }
    ZVG_gl.gl = gl;
    ZVG_gl.glu = glu;
    ZVG_gl.gdi = gdi;
    ZVG_gl.chosenKind = kind;
    for (int32_t i = 0; i < platform::gl::kGl11Count; i++)
      ZVGGLEntryTable.entries[i] = ZVG_getProc(gl, platform::gl::kGl11Names[i]);
    bindContextEntries(gl, gdi, kind);
    // Mesa supplies both extension slots. Other kinds get the window-position emulation in 336 and
    // a fatal stub in 337.
    if (kind == ZVG_GL_MESA) {
      bindMesa(gl);
      ZVGGLEntryTable.entries[336] = ZVG_getProc(gl, kMesaNames[0]);
      ZVGGLEntryTable.entries[337] = ZVG_getProc(gl, kMesaNames[1]);
    } else {
      ZVGGLEntryTable.entries[336] = reinterpret_cast<ZVGGLProc>(&ZVG_glWindowPos4fEmulation);
      ZVGGLEntryTable.entries[337] = reinterpret_cast<ZVGGLProc>(&ZVG_glUnimplemented);
    }
    for (int32_t i = 0; i < platform::gl::kGluCount; i++)
      ZVGGLEntryTable.entries[338 + i] = ZVG_getProc(glu, platform::gl::kGluNames[i]);
    bind(ZVG_glEntries.gluInitZVG, glu, "gluInitZVG");
  }
  // The size is set again on each call before GLU receives the table.
  ZVGGLEntryTable.size = ZVG_GL_TABLE_SIZE;
  ZVG_glEntries.gluInitZVG(&ZVGGLEntryTable);
  ZVG_restoreFPU();
  return true;
}

void ZVG_unloadOpenGL() {
  // With nothing loaded this does nothing.
  if (!ZVG_gl.gl) return;
  gLoader->free(ZVG_gl.glu);
  gLoader->free(ZVG_gl.gl);
  ZVG_gl.glu = nullptr;
  ZVG_gl.gl = nullptr;
  // Calls through the stubs from now on log and do nothing.
  resetTable();
  ZVG_glEntries = {};
  setenv("__GL_OVERRIDE_DISPATCH", "0", 1);
}

void ZVGPlatformLayer::unloadOpenGL() {
  ZVG_unloadOpenGL();
}

// ---- operations ----

void ZVG_glWindowPos4fEmulation(float x, float y, float z, float w) {
  // Saves state, loads identity into both matrices, and squeezes the depth range to z. A 2×2
  // viewport around the integer pixel then maps the fractional part to window coordinates.
  // Everything is restored in reverse order.
  ZVG_glTableEntry<void (*)(uint32_t)>(idx("glPushAttrib"))(0x1800);
  auto matrixMode = ZVG_glTableEntry<void (*)(uint32_t)>(idx("glMatrixMode"));
  auto push = ZVG_glTableEntry<void (*)()>(idx("glPushMatrix"));
  auto pop = ZVG_glTableEntry<void (*)()>(idx("glPopMatrix"));
  auto identity = ZVG_glTableEntry<void (*)()>(idx("glLoadIdentity"));
  matrixMode(0x1701);
  push();
  identity();
  matrixMode(0x1700);
  push();
  identity();
  ZVG_glTableEntry<void (*)(double, double)>(idx("glDepthRange"))(z, z);
  // Example: x = 10.75 gives ix = 10, a viewport starting at 9, and raster x 0.75, which lands at
  // window x 9 + (0.75 + 1) = 10.75.
  const int32_t ix = int32_t(x), iy = int32_t(y);
  ZVG_glTableEntry<void (*)(int32_t, int32_t, int32_t, int32_t)>(idx("glViewport"))(ix - 1, iy - 1,
                                                                                      2, 2);
  ZVG_glTableEntry<void (*)(float, float, float, float)>(idx("glRasterPos4f"))(
      x - float(ix), y - float(iy), 0.0f, w);
  pop();
  matrixMode(0x1701);
  pop();
  ZVG_glTableEntry<void (*)()>(idx("glPopAttrib"))();
}

bool ZVG_isOpenGLDC(const ZVGDC* dc) {
  // Windowed DCs and both GL display types count as OpenGL DCs.
  return dc && (dc->type == ZVG_DC_WINDOWED || dc->type == ZVG_DC_DISPLAY_GL ||
                dc->type == ZVG_DC_DISPLAY_FSGL);
}

bool ZVG_isFullscreen3DfxDC(const ZVGDC* dc) {
  return dc && dc->type == ZVG_DC_DISPLAY_FSGL;
}

// Non-display DCs use their renderer's window DC. A display DC gets a cached memory back DC of the
// same size and depth with a GDI DC over its pixels; the pixel format is passed only above 8 bits.
ZVGHandle ZVG_glGetDrawDC(ZVGDC* dc) {
  if (!dc) return 0;
  if (!ZVG_isDisplayDC(dc)) return dc->r.getWinDC(dc);
  ZVGDC* back = ZVG_glBackDCOf(dc);
  if (!back) {
    ZVGDC* was = ZVG_currentDC;
    ZVG_makeCurrentDC(nullptr);
    ZVGDC* made = ZVG_createMemoryDC(dc->maxX + 1, dc->maxY + 1, dc->bitsPerPixel,
                                     dc->bitsPerPixel > 8 ? &dc->pf : nullptr);
    // GL reaches the back buffer through a GDI DC over its pixels.
    if (made) made->hdc = ZVG_createDIBDriverDC(made);
    // If the GDI DC cannot be made, the back DC is destroyed and 0 is returned, with the previous
    // current DC restored either way.
    if (made && !made->hdc) {
      ZVG_destroyDC(made);
      made = nullptr;
    }
    ZVG_makeCurrentDC(was);
    if (!made) return 0;
    back = made;
    ZVG_glSetBackDC(dc, back);
  }
  return back->hdc;
}

void ZVG_glMakeCurrent(ZVGDC* dc) {
  // Mesa handles all of make-current itself.
  switch (ZVG_gl.chosenKind) {
    case ZVG_GL_MESA:
      if (ZVG_glEntries.ZVGMesaMakeCurrent) ZVG_glEntries.ZVGMesaMakeCurrent(dc);
      return;
    case ZVG_GL_SGI: {
      // The DC is made current first, so pageSurface reads the surfaces from ZVG_dc.
      ZVG_makeCurrentDC(dc);
      if (!dc || !ZVG_glEntries.zvgMakeCurrent) return;
      ZVGDC* back = ZVG_glBackDCOf(dc);
      void* front = nullptr;
      void* backSurface = nullptr;
      // With a back DC its surface is the front. Without one, the front and back page surfaces are
      // used, and the back surface only when the DC is double buffered.
      if (back) {
        front = back->surface;
      } else {
        front = pageSurface(dc, int32_t(ZVG_glFrontPageOf(dc)));
        if (ZVG_doubleBufferCaps(dc)) backSurface = pageSurface(dc, int32_t(ZVG_glBackPageOf(dc)));
      }
      void* surface = reinterpret_cast<void*>(ZVG_glSgiSurfaceOf(dc));
      ZVG_glEntries.zvgMakeCurrent(reinterpret_cast<void*>(ZVG_glSgiContextOf(dc)), surface);
      ZVG_glEntries.zvgSetSurfacePtr(surface, front, backSurface);
      // The back DC becomes current so drawing lands there, and then the stored draw buffer is
      // applied again.
      if (back) ZVG_makeCurrentDC(back);
      ZVG_glDrawBuffer(uint32_t(ZVG_glDrawBufferOf(dc)));
      return;
    }
    default:
      break;
  }
  if (!dc) {
    ZVG_makeCurrentDC(nullptr);
    return;
  }
  // For the other kinds the back DC is made current when it exists, then the context is bound to
  // the draw DC.
  if (ZVG_glBackDCOf(dc)) ZVG_makeCurrentDC(ZVG_glBackDCOf(dc));
  // Without a GDI DC to draw into there is nothing to make current.
  ZVGHandle draw = ZVG_glGetDrawDC(dc);
  if (!draw || !ZVG_glEntries.wglMakeCurrent) return;
  ZVG_glEntries.wglMakeCurrent(reinterpret_cast<platform::Dc>(draw),
                               reinterpret_cast<platform::gl::Context>(ZVG_glContextOf(dc)));
}

void ZVG_glDeleteContext(ZVGDC* dc) {
  if (!dc) return;
  // had records whether a context existed; for Mesa every delete counts as one.
  bool had = false;
  switch (ZVG_gl.chosenKind) {
    case ZVG_GL_MESA:
      had = true;
      if (ZVG_glEntries.ZVGMesaDestroyContext) ZVG_glEntries.ZVGMesaDestroyContext(dc);
      break;
    case ZVG_GL_SGI:
      // The context is unbound before its surface and context are deleted; both ids are then
      // cleared and the back DC destroyed.
      if (ZVG_glSgiContextOf(dc) && ZVG_glEntries.zvgMakeCurrent) {
        had = true;
        ZVG_glEntries.zvgMakeCurrent(nullptr, nullptr);
        if (ZVG_glSgiSurfaceOf(dc))
          ZVG_glEntries.zvgDeleteSurface(reinterpret_cast<void*>(ZVG_glSgiSurfaceOf(dc)));
        ZVG_glEntries.zvgDeleteContext(reinterpret_cast<void*>(ZVG_glSgiContextOf(dc)));
        ZVG_glSgiContextOf(dc) = 0;
        ZVG_glSgiSurfaceOf(dc) = 0;
        destroyBackDC(dc);
      }
      break;
    default: {
      ZVGDC* back = ZVG_glBackDCOf(dc);
      // The unbind uses the back DC's GDI DC when one exists, and dc->hdc otherwise.
      ZVGHandle draw = back ? back->hdc : dc->hdc;
      if (ZVG_glContextOf(dc) && ZVG_glEntries.wglMakeCurrent) {
        had = true;
        ZVG_glEntries.wglMakeCurrent(reinterpret_cast<platform::Dc>(draw), nullptr);
        ZVG_glEntries.wglDeleteContext(reinterpret_cast<platform::gl::Context>(ZVG_glContextOf(dc)));
        ZVG_glContextOf(dc) = 0;
      }
      destroyBackDC(dc);
      break;
    }
  }
  // Only a context that existed is counted down: a delete on a DC without
  // one must not unload the library under another DC's live context.
  if (had && ZVG_gl.liveContexts > 0 && --ZVG_gl.liveContexts == 0) ZVG_unloadOpenGL();
}

void ZVG_glSwapBuffers(ZVGDC* dc, int32_t wait) {
  if (!dc) return;
  // Pending GL commands are flushed before any presentation.
  glFlushNow();
  ZVGDC* back = ZVG_glBackDCOf(dc);
  if (ZVG_gl.chosenKind == ZVG_GL_MESA) {
    if (ZVG_glEntries.ZVGMesaSwapBuffers) ZVG_glEntries.ZVGMesaSwapBuffers(dc, wait);
    return;
  }
  if (ZVG_gl.chosenKind == ZVG_GL_SGI) {
    // SGI with a back DC copies the whole back DC to the display DC.
    if (back) {
      ZVG_bitBlt(dc, back, 0, 0, dc->maxX + 1, dc->maxY + 1, 0, 0, 0);
      return;
    }
    // The front takes the old back page and the back advances modulo maxPage + 1. For example,
    // with maxPage 2, front 1 and back 2 become front 2 and back 0.
    ZVG_glFrontPageOf(dc) = ZVG_glBackPageOf(dc);
    ZVG_glBackPageOf(dc) = (ZVG_glBackPageOf(dc) + 1) % (dc->maxPage + 1);
    void* front = pageSurface(dc, int32_t(ZVG_glFrontPageOf(dc)));
    void* backSurface = pageSurface(dc, int32_t(ZVG_glBackPageOf(dc)));
    // pageSurface leaves the last page active, so the front page is made active again when drawing
    // goes to the front.
    if (ZVG_glDrawBufferOf(dc) == ZVG_GL_FRONT) pageSurface(dc, int32_t(ZVG_glFrontPageOf(dc)));
    ZVG_setVisualPage(dc, int32_t(ZVG_glFrontPageOf(dc)), wait);
    if (ZVG_glEntries.zvgSetSurfacePtr)
      ZVG_glEntries.zvgSetSurfacePtr(reinterpret_cast<void*>(ZVG_glSgiSurfaceOf(dc)), front,
                                     backSurface);
    return;
  }
  if (dc->type == ZVG_DC_DISPLAY_FSGL) {
    // A wait of 2 passes 0; any other value passes 1.
    if (ZVG_glEntries.fglSwapBuffers) ZVG_glEntries.fglSwapBuffers(wait == 2 ? 0 : 1);
    return;
  }
  // With a back DC it is copied to the display DC and the library's page swap runs; otherwise GDI
  // swaps dc->hdc.
  if (back) {
    ZVG_bitBlt(dc, back, 0, 0, dc->maxX + 1, dc->maxY + 1, 0, 0, 0);
    ZVG_swapBuffers(dc, wait);
    return;
  }
  if (ZVG_glEntries.swapBuffers) ZVG_glEntries.swapBuffers(reinterpret_cast<platform::Dc>(dc->hdc));
}

void ZVG_glSetPalette(ZVGDC* dc, ZVGPaletteEntry* palette, int32_t count, int32_t first) {
  if (ZVG_gl.chosenKind == ZVG_GL_MESA) {
    if (ZVG_glEntries.ZVGMesaSetPalette) ZVG_glEntries.ZVGMesaSetPalette(dc, palette, count, first);
    return;
  }
  // The palette is set on the back DC too, so the two stay the same.
  ZVG_setPalette(dc, palette, count, first);
  if (ZVGDC* back = ZVG_glBackDCOf(dc)) ZVG_setPalette(back, palette, count, first);
}

void ZVG_glRealizePalette(ZVGDC* dc, int32_t count, int32_t first, int32_t wait) {
  if (ZVG_gl.chosenKind == ZVG_GL_MESA) {
    if (ZVG_glEntries.ZVGMesaRealizePalette)
      ZVG_glEntries.ZVGMesaRealizePalette(dc, count, first, wait);
    return;
  }
  ZVG_realizePalette(dc, count, first, wait);
  if (ZVGDC* back = ZVG_glBackDCOf(dc)) ZVG_realizePalette(back, count, first, wait);
}

void ZVG_glDrawBuffer(uint32_t buffer) {
  ZVGDC* dc = ZVG_currentDC;
  // Slot 5 holds the current draw buffer, and slots 3 and 4 are read as the front and back pages.
  intptr_t& current = ZVG_dc.deviceWords104[5];
  // LEFT and RIGHT resolve by the current buffer: FRONT gives the front side, and anything else
  // gives the back side.
  if (buffer == ZVG_GL_LEFT) buffer = current == ZVG_GL_FRONT ? ZVG_GL_FRONT_LEFT : ZVG_GL_BACK_LEFT;
  if (buffer == ZVG_GL_RIGHT)
    buffer = current == ZVG_GL_FRONT ? ZVG_GL_FRONT_RIGHT : ZVG_GL_BACK_RIGHT;
  const int32_t front = int32_t(ZVG_dc.deviceWords104[3]);
  const int32_t back = int32_t(ZVG_dc.deviceWords104[4]);
  int32_t page = -1;
  uint32_t pass = buffer;
  switch (buffer) {
    case ZVG_GL_FRONT:
    case ZVG_GL_FRONT_LEFT:
      page = front;
      pass = ZVG_GL_FRONT;
      break;
    case ZVG_GL_FRONT_RIGHT:
      // The right-eye page is the front or back page with ZVG_RIGHT_EYE_PAGE set.
      page = front | ZVG_RIGHT_EYE_PAGE;
      pass = ZVG_GL_FRONT;
      break;
    case ZVG_GL_BACK:
    case ZVG_GL_BACK_LEFT:
      page = back;
      pass = ZVG_GL_BACK;
      break;
    case ZVG_GL_BACK_RIGHT:
      page = back | ZVG_RIGHT_EYE_PAGE;
      pass = ZVG_GL_BACK;
      break;
    // Other buffers change no page and are passed to GL unchanged.
    default:
      break;
  }
  if (page >= 0 && dc) ZVG_setActivePage(dc, page);
  // The resolved buffer is stored in ZVG_dc and in the DC's own field before GL is told.
  ZVG_dc.deviceWords104[5] = pass;
  if (dc) ZVG_glDrawBufferOf(dc) = pass;
  ZVG_glTableEntry<void (*)(uint32_t)>(idx("glDrawBuffer"))(pass);
}

void ZVG_glSuspend(ZVGDC* display) {
  if (!ZVG_isOpenGLDC(display) || !ZVG_gl.gl) return;
  // Only a full-screen 3Dfx DC gives up focus; other GL DCs need nothing.
  if (ZVG_isFullscreen3DfxDC(display) && ZVG_glEntries.fglSetFocus) ZVG_glEntries.fglSetFocus(0);
}

void ZVG_glRestore(ZVGDC* display) {
  if (!ZVG_isOpenGLDC(display) || !ZVG_gl.gl) return;
  if (ZVG_isFullscreen3DfxDC(display) && ZVG_glEntries.fglSetFocus) ZVG_glEntries.fglSetFocus(1);
  // The GL context is made current again, then the previously current DC is restored.
  ZVGDC* was = ZVG_currentDC;
  ZVG_glMakeCurrent(display);
  ZVG_makeCurrentDC(was);
}

void ZVG_resetGLBinding() {
  ZVG_unloadOpenGL();
  // These are the same values as the initial binding.
  ZVG_gl = {nullptr, nullptr, nullptr, ZVG_GL_AUTO, ZVG_GL_AUTO, 0, -1, -1, 0, {}, {}};
  ZVG_glEntries = {};
  ZVG_setGLLoader(nullptr);
  resetTable();
}
