// The game frame draws through the one renderer chosen at start-up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/render/glide/glide_renderer.h"
#include "client/core/timed_messages.h"
#include "client/render/renderer.h"
#include "tests/client/core/client_fixture.h"

namespace {

using Calls = std::vector<std::string>;

class FrameRendererTest : public ClientTest {
 protected:
  void SetUp() override {
    ClientTest::SetUp();
    MessageSystem::Init();
    TimedMessages::Init();
    gGame.useTimer = 0;
    provideFonts();
  }
  void TearDown() override {
    SetRendererForTest(nullptr);
    ClientTest::TearDown();
  }
  CallRecorder recorder_;
};

TEST_F(FrameRendererTest, LoadingFirstAndRunningFramesInOrder) {
  RecordingRenderer fake;
  SetRendererForTest(&fake);
  gAppState.frameState = kFrameLoading;
  AppFrame();
  EXPECT_EQ(fake.calls, (Calls{"BeginFrame 0", "SetTextureState 1", "SetFilter 1", "SetDepthMode 0",
                               "EndFrame"}));

  // The dump request goes to the next frame's begin, once. That frame loads
  // the city: without its mesh it still gets its fog (city 7's colour).
  fake.calls.clear();
  gAppState.clearRequested = true;
  AppFrame();
  EXPECT_FALSE(gAppState.clearRequested);
  EXPECT_EQ(fake.calls, (Calls{"SetFog 454D5B 3e-05", "SetDepthMode 1", "SetFilter 1",
                               "BeginFrame 1", "SetTextureState 1", "EndFrame"}));
  fake.calls.clear();
  AppFrame();
  EXPECT_EQ(fake.calls, (Calls{"BeginFrame 0", "SetTextureState 1", "EndFrame"}));
}

TEST_F(FrameRendererTest, GlideIsChosenOnlyWhenABackEndIsThere) {
  SetGlideRenderer(nullptr);
  EXPECT_FALSE(SelectRenderer(1));
  SetGlideRenderer(&GlideRenderer::Instance());
  EXPECT_TRUE(SelectRenderer(1));
  EXPECT_EQ(&ActiveRenderer(), &GlideRenderer::Instance());
  EXPECT_TRUE(SelectRenderer(0));
  EXPECT_NE(&ActiveRenderer(), &GlideRenderer::Instance());
  SetGlideRenderer(nullptr);
}

}  // namespace
