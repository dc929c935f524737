// The Glide path's window and loop over the Glide stand-in.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/core/render_services.h"
#include "client/core/seams/render_seam.h"
#include "client/core/win_main.h"
#include "client/render/glide/glide.h"
#include "platform/display/display.h"
#include "platform/glide/glide.h"
#include "platform/glide/glide_api.h"
#include "platform/os/library.h"
#include "tests/client/core/client_fixture.h"
#include "tools/sample_world/sample_world.h"

namespace {

// Each test starts with a fresh sample world and no window, with Glide and display state reset and
// the back-end exports installed. The recorder hook counts one frame per LodRampStep call and sets
// endGameResult when the count reaches endAt. It also notes, at the first call seen after
// gGame.shutDown is set, whether Glide was still open.
class GlidePathTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    ASSERT_TRUE(sample_world::build(dir_.str()));
    // The fixture's own window is destroyed and cleared so that CreateMainWindow in run() makes
    // the window under test.
    platform::destroyWindow(gGame.window);
    gGame.window = nullptr;
    GlideReset();
    platform::glide::resetGlide();
    platform::resetDisplay();
    InstallGlide(&GlideBackEndExports());
    gGlideActive = false;
    frames = 0;
    endAt = 3;
    // The hook is replaced wholesale by ClosingTheWindowEndsTheGame, so the frame count and
    // shutdown check below only run in tests that keep it.
    recorder_.onCall = [this](const std::string& name) {
      // Once a frame, just before the pipe's frame start.
      if (name == "LodRampStep" && ++frames == endAt) gAppState.endGameResult = 1;
      // The game's shutdown (its first call that reaches a stand-in): was
      // Glide closed before it?
      if (gGame.shutDown && !sawGameShutdown) {
        sawGameShutdown = true;
        // Sampled only once, so later calls after shutdown cannot overwrite the answer.
        glideOpenAtGameShutdown = GlideIsOpen();
      }
    };
  }
  void TearDown() override {
    GlideReset();
    platform::glide::resetGlide();
    platform::resetLibraries();
    // Uninstalling and selecting renderer 0 keep the Glide back end from leaking into other client
    // tests.
    InstallGlide(nullptr);
    SelectRenderer(0);
    gGlideActive = false;
    platform::resetDisplay();
    ClientTest::TearDown();
  }
  // The Glide path from its window on.
  void run(const char* commandLine = "notimer glide") {
    // Order matters: loading the data fills screenWidth and screenHeight, which set the Glide
    // resolution before the window is created and graphics are opened. The frames counted by the
    // hook all happen inside OpenGraphics.
    GameLoadData(commandLine);
    GlideLink::SetResolution(0, gAppState.screenWidth, gAppState.screenHeight);
    ASSERT_TRUE(CreateMainWindow(nullptr));
    OpenGraphics(commandLine);
  }

  int frames = 0;
  int endAt = 3;
  // Starts true so that a run which never reaches shutdown also fails the EXPECT_FALSE check.
  bool glideOpenAtGameShutdown = true;
  bool sawGameShutdown = false;
  CallRecorder recorder_;
};

TEST_F(GlidePathTest, RunsOnGlide3AndShutsGlideBeforeTheGame) {
  platform::glide::registerGlideLibraries(true, true);
  // With endAt 1, the hook ends the game on the first frame.
  endAt = 1;
  run();
  EXPECT_FALSE(GlideUsingVersion2());
  EXPECT_EQ(frames, 1);
  EXPECT_EQ(recorder_.count("GroundHash::Reset"), 1);
  EXPECT_TRUE(sawGameShutdown);
  EXPECT_FALSE(glideOpenAtGameShutdown);
  // The window's inside is the screen, and the frames went to the display.
  const platform::Rect client = platform::clientRect(gGame.window);
  EXPECT_EQ(client.width(), gAppState.screenWidth);
  EXPECT_EQ(client.height(), gAppState.screenHeight);
  EXPECT_GE(platform::presentCount(), 2u);
}

TEST_F(GlidePathTest, Glide2AloneRunsOnGlide2) {
  // Only the second library is registered, so the path must pick Glide 2 and run the default three
  // frames.
  platform::glide::registerGlideLibraries(false, true);
  run();
  EXPECT_TRUE(GlideUsingVersion2());
  EXPECT_EQ(frames, 3);
  EXPECT_GE(platform::presentCount(), 3u);
}

TEST_F(GlidePathTest, AGlide3WindowThatFailsToOpenFallsBackToGlide2) {
  platform::glide::registerGlideLibraries(true, true);
  // The same library, but its window never opens.
  std::vector<platform::LibraryExport> exports;
  // The real Glide 3 exports are copied by name. Only _grSstWinOpen@28 is swapped, so a window
  // open returning 0 is the only way this library differs.
  platform::Library real = platform::loadLibrary(platform::glide::kGlide3File);
  for (std::string_view name : platform::glide::kGlide3Names)
    exports.push_back(
        {std::string(name), platform::getProcAddress(real, std::string(name).c_str())});
  for (auto& e : exports)
    if (e.name == "_grSstWinOpen@28")
      e.proc =
          reinterpret_cast<platform::LibraryProc>(+[](uintptr_t, int32_t, int32_t, int32_t, int32_t,
                                                      int32_t, int32_t) -> uintptr_t { return 0; });
  // Registering under the same file name replaces the library that registerGlideLibraries
  // installed.
  platform::registerLibrary(platform::glide::kGlide3File, std::move(exports));
  run();
  EXPECT_TRUE(GlideUsingVersion2());
  EXPECT_EQ(frames, 3);
}

TEST_F(GlidePathTest, WithoutALibraryTheGameNeverStarts) {
  // With neither library present, the game never starts: no GroundHash reset, no shutdown and no
  // frame shown.
  platform::glide::registerGlideLibraries(false, false);
  run();
  EXPECT_EQ(recorder_.count("GroundHash::Reset"), 0);
  EXPECT_FALSE(gGame.shutDown);
  EXPECT_EQ(platform::presentCount(), 0u);
}

TEST_F(GlidePathTest, ClosingTheWindowEndsTheGame) {
  platform::glide::registerGlideLibraries(true, true);
  endAt = 1000;
  // The hook never sets endGameResult and endAt is 1000, so only the posted WM_CLOSE can end this
  // run.
  recorder_.onCall = [this](const std::string& name) {
    if (name == "LodRampStep" && ++frames == 2)
      platform::postMessage(gGame.window, platform::WM_CLOSE, 0, 0);
  };
  run();
  EXPECT_EQ(frames, 2);  // the frame that reads its keys ends the game
  EXPECT_TRUE(gGame.shutDown);
}

TEST(GlideWindow, PaintIsEmptyAndKeysGoToTheQueue) {
  KeyQueue::Clear();
  // A null window is enough here, because the procedure's paint and key handling are checked
  // without one.
  EXPECT_EQ(MainWndProc(nullptr, platform::WM_PAINT, 0, 0), 0);
  MainWndProc(nullptr, platform::WM_KEYDOWN, 'A', 0);
  EXPECT_EQ(KeyQueue::Pending(), 1);
  KeyQueue::Clear();
}

}  // namespace
