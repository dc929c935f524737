// The video player gadget over the writer's clips: pacing by the ticks,
// the last frame, the keys and clicks that end it, centring, and files
// that are missing or not videos.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "frontend/screens/smacker.h"
#include "frontend/ui/key_event.h"
#include "tests/frontend/screens/screens_fixture.h"
#include "tools/video_writer/video_writer.h"

namespace {

using screenstest::ScreensTest;

// Fixture for the player tests. clip() writes a generated video to clip.smk, and player() opens
// whatever clip.smk holds at that moment, so a test that calls clip() a second time rewrites the
// file before its next player() opens it.
class SmackerTest : public ScreensTest {
 protected:
  // Builds a silent clip (toneHz 0) with video_writer and writes it to clip.smk. It returns the
  // shape so a test can ask clipFrame for the expected pixels of any frame.
  video_writer::ClipShape clip(int32_t w, int32_t h, int32_t frames, int32_t fps) {
    video_writer::ClipShape shape;
    shape.width = w;
    shape.height = h;
    shape.frames = frames;
    shape.framesPerSecond = fps;
    shape.toneHz = 0;
    const std::vector<uint8_t> bytes = video_writer::writeClip(shape);
    write("clip.smk", bytes);
    return shape;
  }
  // Puts a new Smacker gadget on the root at (0, 0) with the given size and shows it. Open runs
  // only after placing and sizing, so the gadget already knows the area it will centre its frame
  // in.
  Smacker* player(int32_t w = 800, int32_t h = 600) {
    auto* s = new Smacker("smackerplayer", "clip.smk");
    fe->root->AddChild(s);
    s->MoveTo(0, 0);
    s->SetSize(w, h);
    s->Show(true);
    s->Open();
    return s;
  }
};

TEST_F(SmackerTest, FramesFollowTheClockAndTheLastOneEndsIt) {
  clip(32, 20, 3, 20);  // 50 ms a frame
  Smacker* s = player();
  ASSERT_FALSE(s->IsDone());
  // At 20 fps a frame lasts 50 ms. Tick(0) shows the first frame; 49 ms more is not enough; the
  // next 1 ms reaches 50 and shows the second. After another 50 ms the third, and last, frame sets
  // IsDone, and a 500 ms tick then shows nothing more.
  s->Tick(0);
  EXPECT_EQ(s->framesShown, 1);
  s->Tick(49);
  EXPECT_EQ(s->framesShown, 1);
  s->Tick(1);
  EXPECT_EQ(s->framesShown, 2);
  EXPECT_FALSE(s->IsDone());
  s->Tick(50);
  EXPECT_EQ(s->framesShown, 3);
  EXPECT_TRUE(s->IsDone());
  s->Tick(500);
  EXPECT_EQ(s->framesShown, 3);

  // A one-frame clip at 10 fps overwrites the file for the second player.
  clip(16, 16, 1, 10);
  Smacker* one = player();
  one->Tick(10);
  EXPECT_TRUE(one->IsDone()) << "a one-frame video ends with its frame";
}

TEST_F(SmackerTest, SpaceEscapeAndClicksEndItOtherKeysDoNot) {
  clip(16, 16, 50, 10);
  struct Case {
    uint32_t key;  // 0: a mouse click
    bool ends;
  };
  // Each case opens a fresh 50-frame player and shows a frame, then sends either a key release or,
  // for key 0, a left click at (5, 5). 'A' and 0x0D must leave it playing; space, escape and the
  // click end it.
  for (const Case c : {Case{'A', false}, Case{0x0D, false}, Case{0x20, true}, Case{0x1B, true},
                       Case{0, true}}) {
    SCOPED_TRACE(c.key);
    Smacker* s = player();
    s->Tick(10);
    if (c.key) {
      KeyEvent key{};
      key.virtualKey = c.key;
      s->OnKeyUp(key);
    } else {
      s->OnMouseUp(5, 5, 1);
    }
    EXPECT_EQ(s->IsDone(), c.ends);
    // Destroyed and flushed each round, so every case starts with only its own player on the root.
    s->Destroy();
    FlushDestroyedGadgets();
  }
  // Once the players are gone, the trace must hold the line about the sound system coming back.
  EXPECT_TRUE(traced("DEM: Sound system back up!"));
}

TEST_F(SmackerTest, SmallVideosAreCentredAndDrawnExactly) {
  const video_writer::ClipShape shape = clip(320, 200, 2, 10);
  Smacker* big = player();
  // An 800 x 600 player centres the 320 x 200 frame: left = (800 - 320) / 2 = 240 and top = (600 -
  // 200) / 2 = 200, so it spans 240..560 by 200..400.
  const ZVGRect r = big->FrameRect();
  EXPECT_EQ(r.left, 240);
  EXPECT_EQ(r.top, 200);
  EXPECT_EQ(r.right, 560);
  EXPECT_EQ(r.bottom, 400);
  big->Destroy();
  FlushDestroyedGadgets();
  // On the 640 x 480 test screen the frame starts at (160, 140).
  Smacker* s = player(640, 480);
  s->Tick(1);
  // The whole screen is filled white first, so a pixel the paint leaves alone cannot pass as the
  // black border or as frame content.
  ZVG_makeCurrentDC(screen);
  ZVG_setViewport(0, 0, 640, 480);
  ZVG_setClipRect(0, 0, 640, 480);
  ZVG_setColorRGB(255, 255, 255);
  ZVG_fillRectClipped(0, 0, 640, 480);
  fe->PaintRegion({0, 0, 640, 480});
  const std::vector<uint32_t> want = video_writer::clipFrame(shape, 0);
  int32_t off = 0;
  // Samples every 5th column of every 7th row. It counts colour channels that differ from the
  // writer's own frame by more than 8, so small rounding passes but a shifted or wrong frame does
  // not.
  for (int32_t y = 0; y < 200; y += 7) {
    for (int32_t x = 0; x < 320; x += 5) {
      const uint32_t got = pixel(160 + x, 140 + y), w = want[size_t(y * 320 + x)];
      for (int sh = 0; sh < 24; sh += 8) {
        // Shifts 0, 8 and 16 take the three low bytes in turn; the top byte is not compared.
        off += std::abs(int32_t(got >> sh & 0xFF) - int32_t(w >> sh & 0xFF)) > 8;
      }
    }
  }
  EXPECT_EQ(off, 0);
  // The pixels just left of and just above the frame's corner at (160, 140) must read 0.
  EXPECT_EQ(pixel(159, 140), 0u) << "black around the frame";
  EXPECT_EQ(pixel(160, 139), 0u);
  // The whole frame went straight into the screen; painting it again in
  // parts, from the held frame, gives the same pixels.
  auto grab = [&] {
    const auto* rows = static_cast<const uint8_t*>(screen->surface);
    // Copies bytesPerLine * 480 bytes, the whole surface including any row padding, so the two
    // paints are compared byte for byte.
    return std::vector<uint8_t>(rows, rows + size_t(screen->bytesPerLine) * 480);
  };
  const std::vector<uint8_t> whole = grab();
  ZVG_makeCurrentDC(screen);
  ZVG_setColorRGB(255, 255, 255);
  ZVG_fillRectClipped(0, 0, 640, 480);
  fe->PaintRegion({0, 0, 640, 240});
  fe->PaintRegion({0, 240, 640, 480});
  EXPECT_TRUE(grab() == whole);
}

TEST_F(SmackerTest, MissingOrBrokenFilesAreDoneAtOnce) {
  auto* missing = new Smacker("smackerplayer", "nowhere.smk");
  fe->root->AddChild(missing);
  // A missing file makes Open return false and marks the player done at once, with the named file
  // in the trace.
  EXPECT_FALSE(missing->Open());
  EXPECT_TRUE(missing->IsDone());
  EXPECT_TRUE(traced("Couldn't open Smacker file: nowhere.smk"));
  // 5000 bytes of 'x' exist but are not a video. The player reports the open error, is done
  // immediately, and a 100 ms tick shows no frame.
  dir.write("clip.smk", std::string(5000, 'x'));
  Smacker* broken = player();
  EXPECT_TRUE(broken->IsDone());
  EXPECT_TRUE(traced("Error opening Smacker file: clip.smk"));
  broken->Tick(100);
  EXPECT_EQ(broken->framesShown, 0);
}

}  // namespace
