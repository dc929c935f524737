// The OpenGL binding and the OpenGL display drivers: the entry table, the
// choice of implementation over recording fake libraries, the operations on
// a real offscreen context, and the board's drivers over fake and real
// boards.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/drivers/gl_drivers.h"
#include "frontend/gfx/drivers/lock_wrappers.h"
#include "frontend/gfx/gl_binding.h"
#include "frontend/gfx/gl_calls.h"
#include "frontend/gfx/primitives.h"
#include "frontend/gfx/windc.h"
#include "platform/ddraw/ddraw.h"
#include "platform/gl/gl.h"
#include "platform/os/library.h"
#include "platform/os/system.h"
#include "tests/frontend/gfx/window_fixture.h"

namespace {

using platform::Library;
using platform::LibraryExport;

// ---- a recording loader over fake libraries ----

std::vector<std::string> gLoads;

// One empty function stands in as the address of each fake export whose body the tests never need
// to run.
void dummy() {}
// Called by the binding with its table: the export has the loader's own type.
void gluInitFake(void*) {}

// A module exporting every table name and the named extras.
std::vector<LibraryExport> fakeExports(std::vector<LibraryExport> extra) {
  std::vector<LibraryExport> e;
  // Every OpenGL 1.1 and GLU name from the platform's lists is exported, so a binding that looks
  // up each table entry finds all of them. LoadFailuresAreFatal drops the first of these to make a
  // lookup fail.
  for (const char* n : platform::gl::kGl11Names) e.push_back({n, &dummy});
  for (const char* n : platform::gl::kGluNames) e.push_back({n, &dummy});
  for (const char* n :
       {"wglCreateContext", "wglDeleteContext", "wglGetCurrentContext", "wglGetCurrentDC",
        "wglGetProcAddress", "wglMakeCurrent", "wglShareLists", "wglUseFontBitmapsA",
        "wglUseFontBitmapsW", "wglUseFontOutlinesA", "wglUseFontOutlinesW",
        "SwapBuffers", "DescribePixelFormat", "ChoosePixelFormat", "GetPixelFormat",
        "SetPixelFormat", "wglChoosePixelFormat", "wglGetPixelFormat", "wglSetPixelFormat",
        "fglSetVideoMode", "fglSetFocus", "fglRestoreMode", "fglBeginDirectAccess",
        "fglEndDirectAccess", "fglSwapBuffers", "fglRealizePalette"}) {
    e.push_back({n, &dummy});
  }
  e.push_back({"gluInitZVG", reinterpret_cast<void (*)()>(&gluInitFake)});
  // Extras are appended after all the default names.
  for (LibraryExport& x : extra) e.push_back(x);
  return e;
}

// A nonzero value makes describeFake report an accelerated format with no flags. Zero makes it
// report PFD_GENERIC_FORMAT. SetUp puts it back to 1.
int32_t gFakeAccelerated = 1;
// Index 0 or a null descriptor returns 1 without writing anything. Any other index fills only the
// flags, so every format reports the same acceleration.
int32_t describeFake(platform::Dc, int32_t index, uint32_t, platform::gl::PixelFormatDescriptor* d) {
  if (index == 0 || !d) return 1;
  d->flags = gFakeAccelerated ? 0 : platform::gl::PFD_GENERIC_FORMAT;
  return 1;
}

// What the fake board reports.
struct FakeBoard {
  // The count is handed back unchanged, so it can exceed the number of rows.
  // BoardDetectionIsBoundedAndCached sets it to 500 to test the bound.
  int32_t count = 0;
  std::string name;
  // Each row is 13 int32 words, copied verbatim into the caller's mode array.
  std::vector<std::array<int32_t, 13>> modes;
} gBoard;

// Writes the count as given, the name cut by snprintf to kBoardNameBytes including its terminator,
// and at most maxModes rows. It returns 1 in every case.
int32_t detectFake(int32_t* count, char* name, int32_t* modes, int32_t maxModes) {
  *count = gBoard.count;
  std::snprintf(name, platform::gl::kBoardNameBytes, "%s", gBoard.name.c_str());
  for (int32_t i = 0; i < int32_t(gBoard.modes.size()) && i < maxModes; i++)
    std::memcpy(modes + i * 13, gBoard.modes[size_t(i)].data(), 13 * 4);
  return 1;
}

// Appends each requested name, in order, before delegating to the platform loader, so tests can
// see which library was chosen and how many times it was loaded.
Library recordingLoad(const char* name) {
  gLoads.push_back(name);
  return platform::loadLibrary(name);
}
// The unload hook does nothing, so gLoads records loads only.
const ZVGGLLoader kRecording = {recordingLoad, [](Library) {}};

class GlBindingTest : public gfxtest::WindowTest {
 protected:
  // Clears the registered libraries and the binding, then installs the recording loader and resets
  // the shared globals. Each test therefore starts on an accelerated system with no board and not
  // on Win32s.
  void SetUp() override {
    WindowTest::SetUp();
    platform::resetLibraries();
    ZVG_resetGLBinding();
    ZVG_setGLLoader(&kRecording);
    gLoads.clear();
    gFakeAccelerated = 1;
    gBoard = {};
    ZVG_platformState.isWin32s = false;
  }
  void TearDown() override {
    ZVG_resetGLBinding();
    platform::resetLibraries();
    ZVG_platformState.isWin32s = false;
    WindowTest::TearDown();
  }
  // Only OPENGL32.DLL answers wglDescribePixelFormat with describeFake, so gFakeAccelerated
  // decides what detection sees there. gdi32.dll and the GLU module export the default set.
  static void fakeSystem() {
    platform::registerLibrary("OPENGL32.DLL",
                              fakeExports({{"wglDescribePixelFormat",
                                            reinterpret_cast<platform::LibraryProc>(&describeFake)}}));
    platform::registerLibrary("gdi32.dll", fakeExports({}));
    platform::registerLibrary("SGIGLU.DLL", fakeExports({}));
  }
  // The board module exports detectFake as fglDetect, so gBoard is what board detection reads.
  static void fakeBoard() {
    platform::registerLibrary(
        "3DFXGL.DLL",
        fakeExports({{"fglDetect", reinterpret_cast<platform::LibraryProc>(&detectFake)},
                     {"wglDescribePixelFormat", &dummy}}));
  }
  // Returns the first load that is neither the GLU module nor the lowercase system name, or an
  // empty string when there is no such load.
  static std::string loadedKindLibrary() {
    for (const std::string& n : gLoads)
      if (n != "SGIGLU.DLL" && n != "opengl32.dll") return n;
    return "";
  }
};

// The table holds 389 distinct names. The size 1560 equals 389 four-byte entries plus one
// four-byte word: 389 * 4 + 4 = 1560.
TEST(GlTable, SizeWordAndEntryOrder) {
  EXPECT_EQ(ZVGGLEntryTable.size, 1560u);
  std::set<std::string> names;
  for (int32_t i = 0; i < ZVG_GL_ENTRY_COUNT; i++) names.insert(ZVG_glEntryName(i));
  EXPECT_EQ(names.size(), 389u);
  // Index 389 is one past the last entry and yields null.
  EXPECT_EQ(ZVG_glEntryName(389), nullptr);
  // Layout: 0 to 335 are OpenGL 1.1, 336 and 337 are the two MESA entries, and 338 to 388 are GLU.
  // Each pair is also checked through the reverse lookup by name.
  const std::pair<int32_t, const char*> at[] = {
      {0, "glAccum"},          {66, "glDrawBuffer"},         {335, "glViewport"},
      {336, "glWindowPos4fMESA"}, {337, "glResizeBuffersMESA"}, {338, "gluErrorString"},
      {345, "gluUnProject"},   {388, "gluEndPolygon"}};
  for (auto [i, n] : at) {
    EXPECT_STREQ(ZVG_glEntryName(i), n);
    EXPECT_EQ(ZVG_glEntryIndex(n), i);
  }
  // OpenGL 1.1 in ASCII order.
  for (int32_t i = 1; i < 336; i++)
    EXPECT_LT(std::strcmp(ZVG_glEntryName(i - 1), ZVG_glEntryName(i)), 0) << i;
}

// With nothing loaded, every call lands on a stub that returns zero or null. It writes its message
// to stderr only on the first call of that entry.
TEST_F(GlBindingTest, UnboundStubsLogOnceAndReturnZero) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(glGetError(), 0u);
  EXPECT_EQ(glGetError(), 0u);
  EXPECT_EQ(glGetString(0x1F01), nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  size_t first = err.find("glGetError called with no OpenGL bound");
  ASSERT_NE(first, std::string::npos) << err;
  // Searching past the first hit finds no second glGetError message, so the repeated call stayed
  // silent.
  EXPECT_EQ(err.find("glGetError", first + 1), std::string::npos) << err;
}

TEST_F(GlBindingTest, KindChoice) {
  struct Case {
    const char* what;
    bool win32s, board, sgi, mesa, accelerated;
    int32_t requested, dcType;
    const char* library;
  };
  // Rows 2 and 3 show the DC type deciding. With a board detected, dcType 3 picks 3DFXGL.DLL,
  // while dcType 2 falls back to OPENGL32.DLL. Rows whose requested library is not registered also
  // fall back to OPENGL32.DLL.
  const Case cases[] = {
      {"Win32s takes Mesa even with a board", true, true, false, true, true, 0, 3, "MESAGL.DLL"},
      {"board and full-screen DC", false, true, false, false, true, 0, 3, "3DFXGL.DLL"},
      {"board but another DC", false, true, false, false, true, 0, 2, "OPENGL32.DLL"},
      {"accelerated system", false, false, false, false, true, 0, 2, "OPENGL32.DLL"},
      {"software system, SGI there", false, false, true, false, false, 0, 2, "SGIGL.DLL"},
      {"software system, SGI missing", false, false, false, false, false, 0, 2, "OPENGL32.DLL"},
      {"Mesa missing", false, false, false, false, true, 3, 2, "OPENGL32.DLL"},
      {"3dfx requested, board library missing", false, false, false, false, true, 4, 3,
       "OPENGL32.DLL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each row rebuilds the loader, the library registry and the fakes from nothing, so no choice
    // or cache carries over from the row before.
    ZVG_resetGLBinding();
    ZVG_setGLLoader(&kRecording);
    platform::resetLibraries();
    gLoads.clear();
    fakeSystem();
    gFakeAccelerated = c.accelerated;
    if (c.board) fakeBoard();
    // This SGI module also exports zvgGetProcAddress, which answers every name with the empty
    // dummy.
    if (c.sgi)
      platform::registerLibrary(
          "SGIGL.DLL", fakeExports({{"zvgGetProcAddress", reinterpret_cast<platform::LibraryProc>(
                                                              +[](const char*) {
                                                                return platform::LibraryProc(&dummy);
                                                              })}}));
    ZVG_platformState.isWin32s = c.win32s;
    ZVG_gl.requestedKind = c.requested;
    // Board detection runs before the load so the result is in place when the kind is chosen.
    if (c.board) ZVG_detect3DfxGL();
    ZVGDC dc{};
    dc.type = c.dcType;
    // The Mesa module gets its init entry, the two MESA table entries and its context entries on
    // top of the default set.
    if (std::string(c.library) == "MESAGL.DLL") {
      // Mesa binds its own context entries; give it all of them.
      std::vector<LibraryExport> extra = {
          {"ZVGMesaInitDLL", reinterpret_cast<platform::LibraryProc>(
                                 +[](void* const*, const char*) { return int32_t(1); })},
          {"glWindowPos4fMESA", &dummy},
          {"glResizeBuffersMESA", &dummy}};
      for (const char* n : {"ZVGMesaChooseVisual", "ZVGMesaSetVisual", "ZVGMesaCreateContext",
                            "ZVGMesaDestroyContext", "ZVGMesaMakeCurrent", "ZVGMesaSwapBuffers",
                            "ZVGMesaSetPaletteEntry", "ZVGMesaSetPalette",
                            "ZVGMesaRealizePalette"}) {
        extra.push_back({n, &dummy});
      }
      platform::registerLibrary("MESAGL.DLL", fakeExports(extra));
    }
    // Cleared again so gLoads holds only the libraries requested by this load.
    gLoads.clear();
    ASSERT_TRUE(ZVG_loadOpenGL(&dc));
    // GLU may be loaded after the kind library. When it is last, the kind library is the entry
    // before it.
    EXPECT_EQ(gLoads.back() == "SGIGLU.DLL" ? gLoads[gLoads.size() - 2] : gLoads.back(),
              c.library);
    EXPECT_EQ(ZVGGLEntryTable.size, 1560u);
    // The window-position entry is the emulation except on Mesa.
    EXPECT_EQ(ZVGGLEntryTable.entries[336] ==
                  reinterpret_cast<ZVGGLProc>(&ZVG_glWindowPos4fEmulation),
              std::string(c.library) != "MESAGL.DLL");
  }
}

TEST_F(GlBindingTest, DetectionCachesAndRequestedKinds) {
  fakeSystem();
  // The second detection loads nothing new: opengl32.dll appears exactly once in gLoads.
  EXPECT_TRUE(ZVG_detectOpenGL());
  EXPECT_TRUE(ZVG_detectOpenGL());
  EXPECT_EQ(std::count(gLoads.begin(), gLoads.end(), "opengl32.dll"), 1);
  // Another requested kind answers no without testing.
  ZVG_resetGLBinding();
  ZVG_setGLLoader(&kRecording);
  gLoads.clear();
  // With the SGI kind requested, both detections answer no, and no library is requested at all.
  ZVG_gl.requestedKind = ZVG_GL_SGI;
  EXPECT_FALSE(ZVG_detectOpenGL());
  EXPECT_EQ(ZVG_detect3DfxGL(), 0);
  EXPECT_TRUE(gLoads.empty());
  // Generic formats only: not accelerated.
  ZVG_resetGLBinding();
  ZVG_setGLLoader(&kRecording);
  // After a reset the cached answer is gone, so the generic-only descriptor now makes detection
  // fail.
  gFakeAccelerated = 0;
  EXPECT_FALSE(ZVG_detectOpenGL());
}

TEST_F(GlBindingTest, BoardDetectionIsBoundedAndCached) {
  fakeSystem();
  fakeBoard();
  gBoard.count = 500;  // more than the list's room
  gBoard.name = "A Board Name Far Longer Than Twelve";
  gBoard.modes.assign(80, {640, 480, 16, 1280, 2, 5, 11, 6, 5, 5, 0, 0, 0});
  // Returns 6 here and again below after the count changes to 1. The unchanged mode count and the
  // single load of 3DFXGL.DLL show that the first answer is cached.
  EXPECT_EQ(ZVG_detect3DfxGL(), 6);
  // The 500 reported modes are capped at ZVG_FX_MAX_MODES.
  EXPECT_EQ(ZVG_gl.fxModeCount, ZVG_FX_MAX_MODES);
  // The 35-character name is cut to its first 12 characters.
  EXPECT_STREQ(ZVG_gl.fxBoardName, "A Board Name");
  gBoard.count = 1;
  EXPECT_EQ(ZVG_detect3DfxGL(), 6);
  EXPECT_EQ(ZVG_gl.fxModeCount, ZVG_FX_MAX_MODES);
  EXPECT_EQ(std::count(gLoads.begin(), gLoads.end(), "3DFXGL.DLL"), 1);
}

TEST_F(GlBindingTest, LoadFailuresAreFatal) {
  // ScopedExitThrows turns the process exit into a ProcessExit exception, so the fatal path can be
  // checked in-process.
  platform::ScopedExitThrows seam;
  struct Case {
    bool glu;
    bool complete;
    const char* message;
  };
  // The first case removes the GLU module and expects the load message. The second registers a
  // system module missing its first export and expects the lookup message naming glAccum.
  for (const Case& c : {Case{false, true, "Unable to load OpenGL!"},
                        Case{true, false, "GetProcAddress(\"glAccum\") failed!"}}) {
    ZVG_resetGLBinding();
    platform::resetLibraries();
    fakeSystem();
    if (!c.glu) platform::unregisterLibrary("SGIGLU.DLL");
    if (!c.complete) {
      std::vector<LibraryExport> e = fakeExports({{"wglDescribePixelFormat", &dummy}});
      e.erase(e.begin());  // glAccum
      platform::registerLibrary("OPENGL32.DLL", e);
    }
    ZVG_gl.requestedKind = ZVG_GL_MICROSOFT;
    testing::internal::CaptureStderr();
    ZVGDC dc{};
    EXPECT_THROW(ZVG_loadOpenGL(&dc), platform::ProcessExit);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(c.message), std::string::npos) << err;
  }
}

// ---- a real offscreen context ----

class GlContextTest : public gfxtest::WindowTest {
 protected:
  // Skips when the host cannot make contexts. Otherwise it loads the Microsoft kind over a 64x48
  // 32-bit memory DC with a DIB-driver handle, sets pixel format 1, creates a context, stores it
  // on the DC and makes it current.
  void SetUp() override {
    WindowTest::SetUp();
    ZVG_resetGLBinding();
    platform::gl::registerGlLibraries();
    if (!platform::gl::contextsAvailable()) GTEST_SKIP() << "no OpenGL contexts here";
    ZVG_gl.requestedKind = ZVG_GL_MICROSOFT;
    mem = ZVG_createMemoryDC(64, 48, 32, &ZVG_pf32ARGB);
    ASSERT_NE(mem, nullptr);
    mem->hdc = ZVG_createDIBDriverDC(mem);
    ASSERT_TRUE(ZVG_loadOpenGL(mem));
    auto draw = reinterpret_cast<platform::Dc>(mem->hdc);
    ASSERT_TRUE(ZVG_glEntries.setPixelFormat(draw, 1, nullptr));
    auto* ctx = ZVG_glEntries.wglCreateContext(draw);
    ASSERT_NE(ctx, nullptr);
    ZVG_glContextOf(mem) = reinterpret_cast<intptr_t>(ctx);
    // The context was made directly through the entries, so the live count is raised here to match
    // what ZVG_glDeleteContext will count down.
    ZVG_gl.liveContexts++;
    ZVG_glMakeCurrent(mem);
  }
  void TearDown() override {
    // The DIB-driver handle is deleted and zeroed only when SetUp got as far as creating the
    // memory DC.
    if (mem) {
      ZVG_deleteDIBDriverDC(mem);
      mem->hdc = 0;
    }
    ZVG_resetGLBinding();
    platform::gl::unregisterGlLibraries();
    WindowTest::TearDown();
  }
  ZVGDC* mem = nullptr;
};

// On this kind, glWindowPos4fMESA must put the raster position at the given window coordinates.
// The viewport, projection matrix and depth range must be left as they were.
TEST_F(GlContextTest, WindowPositionEmulation) {
  glViewport(3, 4, 50, 40);
  glMatrixMode(ZVG_GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 64, 0, 48, -1, 1);
  double before[16], after[16];
  glGetDoublev(ZVG_GL_PROJECTION_MATRIX, before);
  glWindowPos4fMESA(10.5f, 20.25f, 0.5f, 1.0f);
  float pos[4];
  glGetFloatv(ZVG_GL_CURRENT_RASTER_POSITION, pos);
  EXPECT_FLOAT_EQ(pos[0], 10.5f);
  EXPECT_FLOAT_EQ(pos[1], 20.25f);
  EXPECT_NEAR(pos[2], 0.5f, 1e-6);
  int32_t viewport[4];
  glGetIntegerv(ZVG_GL_VIEWPORT, viewport);
  EXPECT_EQ(viewport[0], 3);
  EXPECT_EQ(viewport[1], 4);
  EXPECT_EQ(viewport[2], 50);
  EXPECT_EQ(viewport[3], 40);
  glGetDoublev(ZVG_GL_PROJECTION_MATRIX, after);
  for (int i = 0; i < 16; i++) EXPECT_EQ(before[i], after[i]);
  double range[2];
  glGetDoublev(ZVG_GL_DEPTH_RANGE, range);
  EXPECT_EQ(range[0], 0.0);
  EXPECT_EQ(range[1], 1.0);
  EXPECT_EQ(glGetError(), 0u);
}

// The buffer is cleared to (1, 0.5, 0) and flushed. Pixel (7, 5), at word 5 * 64 + 7, then reads
// 0xFF8000 in its low 24 bits, since 0.5 * 255 = 127.5 shows up as 0x80.
TEST_F(GlContextTest, FlushReachesTheMemoryDCAndLastDeleteUnloads) {
  glClearColor(1.0f, 0.5f, 0.0f, 1.0f);
  glClear(ZVG_GL_COLOR_BUFFER_BIT);
  glFlush();
  const uint32_t p = static_cast<const uint32_t*>(mem->surface)[5 * 64 + 7] & 0xFFFFFF;
  EXPECT_EQ(p, 0xFF8000u);
  // Removed first so the later check sees only what the last delete writes.
  unsetenv("__GL_OVERRIDE_DISPATCH");
  // A DC without a context does not count down.
  ZVGDC* other = ZVG_createMemoryDC(8, 8, 32, &ZVG_pf32ARGB);
  // The other DC has no context, so deleting it leaves the count at 1 and the binding loaded.
  ZVG_glDeleteContext(other);
  EXPECT_EQ(ZVG_gl.liveContexts, 1);
  EXPECT_NE(ZVG_gl.gl, nullptr);
  // Deleting the last live context drops the count to 0 and unloads the binding.
  ZVG_glDeleteContext(mem);
  EXPECT_EQ(ZVG_gl.liveContexts, 0);
  EXPECT_EQ(ZVG_gl.gl, nullptr);
  ASSERT_NE(std::getenv("__GL_OVERRIDE_DISPATCH"), nullptr);
  EXPECT_STREQ(std::getenv("__GL_OVERRIDE_DISPATCH"), "0");
}

TEST_F(GlContextTest, DrawBufferSelectsPages) {
  struct Case {
    uint32_t current, buffer;
    int32_t page;
    uint32_t stored;
  };
  // Front page 1, back page 2.
  const Case cases[] = {
      {ZVG_GL_BACK, ZVG_GL_FRONT, 1, ZVG_GL_FRONT},
      {ZVG_GL_BACK, ZVG_GL_FRONT_LEFT, 1, ZVG_GL_FRONT},
      {ZVG_GL_BACK, ZVG_GL_FRONT_RIGHT, 1 | 0x8000, ZVG_GL_FRONT},
      {ZVG_GL_FRONT, ZVG_GL_BACK, 2, ZVG_GL_BACK},
      {ZVG_GL_FRONT, ZVG_GL_BACK_RIGHT, 2 | 0x8000, ZVG_GL_BACK},
      {ZVG_GL_BACK, ZVG_GL_LEFT, 2, ZVG_GL_BACK},
      {ZVG_GL_FRONT, ZVG_GL_LEFT, 1, ZVG_GL_FRONT},
      {ZVG_GL_FRONT, ZVG_GL_RIGHT, 1 | 0x8000, ZVG_GL_FRONT},
      {ZVG_GL_BACK, 0x409, -1, 0x409},
  };
  // Static so the captureless lambda, used as a function pointer, can write it.
  static int32_t lastPage;
  ZVGDeviceRecord rec{};
  rec.setActivePage = [](ZVGDC*, int32_t page) { lastPage = page; };
  ZVGDC* dc = ZVG_createMemoryDC(8, 8, 32, &ZVG_pf32ARGB);
  ZVGDriverState* own = dc->v;
  // The DC's own record is swapped for one whose setActivePage records the page. It is restored
  // before the DC is destroyed.
  dc->v = &rec;
  dc->type = ZVG_DC_DISPLAY;
  ZVG_glFrontPageOf(dc) = 1;
  ZVG_glBackPageOf(dc) = 2;
  for (const Case& c : cases) {
    // The stored buffer is set while the DC is not current and then made current, so the current
    // copy starts from c.current.
    ZVG_makeCurrentDC(nullptr);
    ZVG_glDrawBufferOf(dc) = c.current;
    ZVG_makeCurrentDC(dc);
    lastPage = -1;
    ZVG_glDrawBuffer(c.buffer);
    EXPECT_EQ(lastPage, c.page) << std::hex << c.buffer;
    // Word 5 of the current DC's deviceWords104 holds the stored draw buffer.
    EXPECT_EQ(uint32_t(ZVG_dc.deviceWords104[5]), c.stored) << std::hex << c.buffer;
  }
  ZVG_makeCurrentDC(nullptr);
  dc->type = ZVG_DC_MEMORY;
  dc->v = own;
  ZVG_destroyDC(dc);
}


TEST_F(GlContextTest, AccelerationFollowsTheProfile) {
  // The default profile reports acceleration and nogl does not. Each pass resets the binding so no
  // cached answer carries over.
  for (const char* profile : {"default", "nogl"}) {
    ZVG_resetGLBinding();
    platform::selectAdapterProfile(profile);
    EXPECT_EQ(ZVG_detectOpenGL(), std::string(profile) == "default") << profile;
  }
  // Leaves the default profile selected for later tests.
  platform::selectAdapterProfile("default");
}

// ---- the drivers ----

class GlDriverTest : public GlBindingTest {
 protected:
  void SetUp() override {
    GlBindingTest::SetUp();
    // DirectDraw state and the adapter profile are reset on both sides of each driver test.
    platform::resetDirectDraw();
    platform::selectAdapterProfile("default");
  }
  void TearDown() override {
    GlBindingTest::TearDown();
    platform::resetDirectDraw();
    platform::selectAdapterProfile("default");
  }
  bool detect(int32_t preferred) {
    // Registers the OpenGL drivers, then runs init with the preferred driver and mode -1.
    ZVG_registerOpenGLDrivers();
    int32_t driver = preferred, mode = -1;
    return ZVG_init(&driver, &mode, nullptr);
  }
};

TEST_F(GlDriverTest, PreferredClassAndBoardRows) {
  fakeSystem();
  fakeBoard();
  gBoard.name = "Board With A Long Name";
  gBoard.count = 3;
  // Word 4 of each row is its page count. The first row gives mode 49 to FSOGL16 with 2 pages, and
  // the third gives mode 79 to FSOGL32 with 3 pages.
  gBoard.modes = {{640, 480, 16, 1280, 2, 5, 11, 6, 5, 5, 0, 0, 0},
                  {800, 600, 16, 1600, 0, 5, 11, 6, 5, 5, 0, 0, 0},  // no pages: no mode
                  {640, 480, 32, 2560, 3, 8, 16, 8, 8, 8, 0, 8, 24}};
  int32_t w, h, b;
  // Preference 10 leaves modes 49 and 79 on ZVG_DRV_OPENGL, while 255 below hands them to the
  // board's drivers.
  ASSERT_TRUE(detect(10));
  ZVG_modeResolution(49, &w, &h, &b);
  ASSERT_EQ(w, 640);
  EXPECT_EQ(ZVG_modeTable()[49].driver, ZVG_DRV_OPENGL);
  EXPECT_EQ(ZVG_modeTable()[79].driver, ZVG_DRV_OPENGL);
  // Exit and a reset give the second init a fresh mode table.
  ZVG_exit();
  ZVG_resetModeTable();
  ASSERT_TRUE(detect(255));
  EXPECT_EQ(ZVG_modeTable()[49].driver, ZVG_DRV_FSOGL16);
  EXPECT_EQ(ZVG_modeTable()[49].pages, 2);
  EXPECT_EQ(ZVG_modeTable()[79].driver, ZVG_DRV_FSOGL32);
  EXPECT_EQ(ZVG_modeTable()[79].pages, 3);
  // 800x600 at 16 bits: the board's entry has no pages, OPENGL keeps it.
  EXPECT_EQ(ZVG_modeTable()[52].driver, ZVG_DRV_OPENGL);
  // Both the driver header and the mode's driver name hold the first 12 characters.
  EXPECT_STREQ(ZVG_fsogl16Header.name, "Board With A");
  EXPECT_STREQ(ZVG_modeDriverName(49), "Board With A");
}

TEST_F(GlDriverTest, BeginAccessOnAnotherDCLeavesTheCurrentBlock) {
  static uint8_t frame[16];
  static int32_t begins = 0;
  std::vector<LibraryExport> e = fakeExports({});
  platform::registerLibrary("3DFXGL.DLL", e);
  // The entries are set directly, so no load is needed. Each begin is counted and returns the same
  // 16-byte frame.
  ZVG_glEntries.fglBeginDirectAccess = [](int32_t) -> void* {
    begins++;
    return frame;
  };
  ZVG_glEntries.fglEndDirectAccess = [] {};
  ZVGDC* a = ZVG_createMemoryDC(8, 8, 16, &ZVG_pf16);
  ZVGDC* b = ZVG_createMemoryDC(8, 8, 16, &ZVG_pf16);
  ZVG_makeCurrentDC(a);
  void* before = ZVG_dc.surface;
  // Beginning access on b while a is current sets only b's surface. Beginning on a, the current
  // DC, also changes ZVG_dc.surface.
  ZVG_fxBeginAccessDC(b);
  EXPECT_EQ(b->surface, frame);
  EXPECT_EQ(ZVG_dc.surface, before);
  ZVG_fxEndAccess(b);
  ZVG_fxBeginAccessDC(a);
  EXPECT_EQ(ZVG_dc.surface, frame);
  ZVG_fxEndAccess(a);
  EXPECT_EQ(begins, 2);
  // After both begin and end pairs, the nesting counter is back to -1.
  EXPECT_EQ(ZVG_accessNest, -1);
  ZVG_makeCurrentDC(nullptr);
  // The entries are cleared so later tests cannot reach these lambdas.
  ZVG_glEntries = {};
}

TEST_F(GlDriverTest, StartFailsAfterTheModeSwitchWhenTheBoardLacksTheSize) {
  fakeSystem();
  fakeBoard();
  gBoard.count = 1;
  gBoard.name = "Board";
  gBoard.modes = {{640, 480, 16, 1280, 2, 5, 11, 6, 5, 5, 0, 0, 0}};
  ASSERT_TRUE(detect(255));
  ASSERT_EQ(ZVG_modeTable()[49].driver, ZVG_DRV_FSOGL16);
  // The list changes under the driver: its size is gone at start.
  ZVG_gl.fxModes[0][0] = 1024;
  ASSERT_TRUE(ZVG_setMode(49));
  // The recorded DirectDraw calls show that SetDisplayMode was issued before the start returned
  // null.
  platform::ddSetRecording(true);
  EXPECT_EQ(ZVG_createDisplayDCEx(-1, -1, 2, 0, -1), nullptr);
  bool switched = false;
  for (const std::string& line : platform::ddRecordedCalls())
    switched |= line.find("SetDisplayMode") != std::string::npos;
  platform::ddSetRecording(false);
  EXPECT_TRUE(switched);
}

// The board for real: random drawing on an FSOGL16 DC matches a memory DC.
class GlBoardTest : public gfxtest::WindowTest {
 protected:
  // Selects the glboard profile and the real OpenGL libraries, skipping when the host has no
  // contexts.
  void SetUp() override {
    WindowTest::SetUp();
    platform::resetDirectDraw();
    platform::selectAdapterProfile("glboard");
    ZVG_resetGLBinding();
    platform::gl::registerGlLibraries();
    if (!platform::gl::contextsAvailable()) GTEST_SKIP() << "no OpenGL contexts here";
  }
  void TearDown() override {
    // Exits the drivers before resetting the binding and libraries, then restores the default
    // profile.
    ZVG_exit();
    ZVG_resetGLBinding();
    platform::gl::unregisterGlLibraries();
    platform::resetDirectDraw();
    platform::selectAdapterProfile("default");
    WindowTest::TearDown();
  }
};

// Draws 40 seeded random primitives identically on the board and on a 640x480 memory DC with the
// board's pixel format, then compares them pixel by pixel.
TEST_F(GlBoardTest, SeededDrawingMatchesAMemoryDC) {
  ZVG_registerOpenGLDrivers();
  int32_t driver = 255, mode = -1;
  ASSERT_TRUE(ZVG_init(&driver, &mode, nullptr));
  ASSERT_EQ(ZVG_modeTable()[49].driver, ZVG_DRV_FSOGL16);
  ASSERT_TRUE(ZVG_setMode(49));
  ZVGDC* board = ZVG_createDisplayDCEx(-1, -1, 2, 0, -1);
  ASSERT_NE(board, nullptr);
  EXPECT_EQ(board->type, ZVG_DC_DISPLAY_FSGL);
  ZVGDC* mem = ZVG_createMemoryDC(640, 480, 16, &board->pf);
  ASSERT_NE(mem, nullptr);
  // A fixed seed makes the sequence of shapes and colours the same on every run.
  std::mt19937 rng(20261213);
  // Yields a value from 0 to n - 1.
  auto r = [&](int32_t n) { return int32_t(rng() % uint32_t(n)); };
  for (int32_t i = 0; i < 40; i++) {
    const int32_t kind = r(4), x0 = r(640), y0 = r(480), x1 = r(640), y1 = r(480);
    // The low 16 bits of the draw are used as the colour.
    const ZVGColor c = ZVGColor(rng() & 0xFFFF);
    for (ZVGDC* dc : {board, mem}) {
      ZVG_makeCurrentDC(dc);
      ZVG_setColor(c);
      switch (kind) {
        case 0:
          ZVG_line(x0, y0, x1, y1);
          break;
        case 1:
          // The far edges are passed one past the larger coordinates, while the ellipse call
          // passes the larger coordinates unchanged.
          ZVG_fillRectClipped(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1) + 1,
                       std::max(y0, y1) + 1);
          break;
        case 2:
          ZVG_fillEllipse(std::min(x0, x1), std::min(y0, y1), std::max(x0, x1), std::max(y0, y1));
          break;
        default:
          ZVG_pixelCoord(x0, y0);
          break;
      }
    }
  }
  // What the board shows after a swap is what the memory DC holds.
  ZVG_glSwapBuffers(board, 1);
  platform::PresentedFrame f = platform::presentedFrame();
  ASSERT_EQ(f.width, 640);
  size_t wrong = 0;
  for (int32_t y = 0; y < 480; y++) {
    // The stride is divided by 2 because the row is walked in 16-bit pixels.
    const auto* row = static_cast<const uint16_t*>(mem->surface) + size_t(y) * (mem->bytesPerLine / 2);
    for (int32_t x = 0; x < 640; x++) {
      const uint32_t p = row[x];
      const uint32_t r5 = p >> 11, g6 = (p >> 5) & 63, b5 = p & 31;
      // Widens 5-6-5 to 8 bits per channel by repeating the top bits. For example, r5 = 31 gives
      // 248 | 7 = 255, and g6 = 32 gives 128 | 2 = 130.
      const uint32_t rgb = ((r5 << 3 | r5 >> 2) << 16) | ((g6 << 2 | g6 >> 4) << 8) | (b5 << 3 | b5 >> 2);
      // Only the low 24 bits of the presented pixel are compared, and each mismatch is counted.
      wrong += (f.at(x, y) & 0xFFFFFF) != rgb;
    }
  }
  EXPECT_EQ(wrong, 0u);
}

}  // namespace
