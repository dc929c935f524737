/*
 * Tests the client's start-up layer: the screen size chosen for each mode value, whether the Glide
 * or the Direct3D display path is chosen, and the Direct3D message loop running the game over a
 * sample world. The loop tests wrap the scene's render hook so each frame is counted and can post
 * a quit, end the game or send a window message. They then check that the loop ends once, releases
 * the scene once and shuts the game down.
 */
#include "client/core/win_main.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "client/core/direct_scene.h"
#include "client/render/d3dapp.h"
#include "platform/d3d/d3d.h"
#include "platform/ddraw/ddraw.h"
#include "platform/window/messages.h"
#include "tests/client/core/client_fixture.h"
#include "tools/sample_world/sample_world.h"

namespace {

// Modes 0 to 3 each have their own size; 4, 7 and -1 show that any other value falls back to 640
// by 480, the same as mode 2.
TEST(ScreenSize, FromTheModeValue) {
  struct Row {
    int32_t mode, width, height;
  };
  for (const Row& r : {Row{0, 512, 384}, Row{1, 640, 400}, Row{2, 640, 480}, Row{3, 800, 600},
                       Row{4, 640, 480}, Row{7, 640, 480}, Row{-1, 640, 480}}) {
    EXPECT_EQ(ScreenSizeForMode(r.mode), (ScreenSize{r.width, r.height})) << r.mode;
  }
}

// With fresh settings and command line the Direct3D path is chosen; a zero Direct3D setting or the
// word glide on the command line each switch to Glide. The closing resets keep these globals from
// leaking into later tests.
TEST(DisplayPath, FromTheDirect3DSetting) {
  ResetSettings();
  ResetCommandLine();
  EXPECT_FALSE(GlidePathChosen());
  gDirect3D = 0;  // as the settings file's "Direct3D 0" leaves it
  EXPECT_TRUE(GlidePathChosen());
  ResetSettings();
  ParseCommandLine("glide");
  EXPECT_TRUE(GlidePathChosen());
  ResetSettings();
  ResetCommandLine();
}

// The Direct3D path over the sample world, with the frame watched: each
// frame first runs `onFrame` with its number, then the game's frame.
class MessageLoopTest : public ClientTest {
 protected:
  // A fresh sample world is built in the fixture's directory for every test, and the D3D app,
  // Direct3D and DirectDraw states are reset so no earlier loop's window or flags carry over.
  void SetUp() override {
    ClientTest::SetUp();
    ASSERT_TRUE(sample_world::build(dir_.str()));
    resetD3DApp();
    platform::resetDirect3D();
    platform::resetDirectDraw();
    frames = 0;
    releases = 0;
    onFrame = nullptr;
    endAt = 0;
    // Only the framework's window: scripted input goes to it.
    platform::destroyWindow(gGame.window);
    gGame.window = nullptr;
  }
  void TearDown() override {
    resetD3DApp();
    platform::resetDirect3D();
    platform::resetDirectDraw();
    ClientTest::TearDown();
  }

  // Loads the game with the given command line and wraps the scene's render hook before entering
  // the loop; the result is whatever the loop returns, the posted quit code in the first test.
  uintptr_t run(const std::string& commandLine = "notimer") {
    GameLoadData(commandLine.c_str());
    D3DAppSetRequestedMode(1, 640, 480);
    DirectInstallSceneHooks();
    D3DAppSceneHooks hooks = D3DAppGetSceneHooks();
    // Captureless lambdas cannot reach fixture members, so the counters and callback they use are
    // static. Returning false from this hook ends the game's frames.
    hooks.renderScene = [] {
      ++frames;
      if (onFrame) onFrame(frames);
      // With endAt left at 0 this never matches, since frames is at least 1 here.
      if (frames == endAt) {
        // A game that ends: the scene has already shut it down.
        GameShutdown();
        return false;
      }
      return DirectRenderScene();
    };
    // Counts scene releases, so a test can check the loop released the scene exactly once.
    hooks.releaseScene = [] { ++releases; };
    D3DAppSetSceneHooks(hooks);
    return D3DAppMessageLoop(nullptr, nullptr, commandLine.c_str(), 1);
  }

  static inline int frames = 0;
  static inline int releases = 0;
  static inline int endAt = 0;
  static inline std::function<void(int)> onFrame;
  CallRecorder recorder_;
};

// Quit code 9 is posted during frame 3; the loop must return it and draw no fourth frame.
TEST_F(MessageLoopTest, QuitFromOutsideEndsTheLoopOnce) {
  onFrame = [](int frame) {
    if (frame == 3) platform::postQuitMessage(9);
  };
  EXPECT_EQ(run(), 9u);
  EXPECT_EQ(frames, 3);
  EXPECT_EQ(releases, 1);  // one D3DAppQuit
  EXPECT_EQ(gD3DApp.bQuit, 1);
  EXPECT_TRUE(gGame.shutDown);  // GameShutdown ran (it runs once)
  EXPECT_FALSE(platform::isWindow(gD3DApp.hwnd));
  EXPECT_FALSE(d3dappi.bRenderingIsOK);
}

TEST_F(MessageLoopTest, AFrameThatEndsTheGameEndsTheLoop) {
  // Frame 4 returns false after GameShutdown, so the loop stops with four frames counted.
  endAt = 4;
  run();
  EXPECT_EQ(frames, 4);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(gGame.shutDown);
}

struct SkippedFrames {
  const char* name;
  uint32_t message;
  uintptr_t wParam;
};

// Each row sends, at frame 2, a message that should stop the drawing: a minimise or a
// deactivation.
class MessageLoopSkipTest : public MessageLoopTest,
                            public ::testing::WithParamInterface<SkippedFrames> {};

TEST_P(MessageLoopSkipTest, NoFramesUntilTheWindowCloses) {
  // The script asks for a close at 60, and the test below expects at least 60 pump passes, which
  // bounds the loop once frames stop.
  dir_.write("close.txt", "60 close\n");
  test_support::ScopedEnv input("VORANTIS_INPUT", (dir_ / "close.txt").string());
  onFrame = [](int frame) {
    if (frame == 2) {
      EXPECT_TRUE(d3dappi.bFullscreen);
      // Sent straight to the D3D window, so its window procedure sees it while the loop is still
      // inside frame 2.
      platform::sendMessage(gD3DApp.hwnd, GetParam().message, GetParam().wParam, 0);
    }
  };
  run();
  // The loop went on reading messages until the window closed, drawing none.
  EXPECT_EQ(frames, 2);
  // Pump passes keep counting while no frame is drawn, so reaching 60 shows the loop kept reading
  // messages until the close.
  EXPECT_GE(platform::pumpPass(), 60u);
  EXPECT_EQ(releases, 1);
  EXPECT_TRUE(gGame.shutDown);
}

INSTANTIATE_TEST_SUITE_P(Rows, MessageLoopSkipTest,
                         ::testing::Values(SkippedFrames{"minimised", platform::WM_SIZE,
                                                         platform::SIZE_MINIMIZED},
                                           SkippedFrames{"inactive", platform::WM_ACTIVATEAPP, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
