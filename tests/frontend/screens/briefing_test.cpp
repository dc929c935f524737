// The briefing map, its symbols and containers, the briefing's playback
// against a fake clock and a recording sound output, and the mission list.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "frontend/screens/briefing/map_symbol.h"
#include "frontend/screens/briefing/symbol_container.h"
#include "frontend/screens/briefing/zoom_pan_bitmap.h"
#include "frontend/screens/campaign/event_script.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/screens/description_window.h"
#include "frontend/screens/launch_dialog.h"
#include "frontend/screens/message_boxes.h"
#include "frontend/screens/mission_briefing.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/sound_player.h"
#include "frontend/ui/static_text.h"
#include "tests/frontend/screens/campaign/campaign_fixture.h"
#include "tests/frontend/screens/screens_fixture.h"
#include "tools/sample_sounds/sound_writer.h"

namespace {

using screenstest::ScreensTest;

class BriefingTest : public ScreensTest {
 protected:
  // Writes a 512x512 big.jpg for the map picture and shows an 800x600 holder under the front end's
  // root, so gadgets placed in it can be sized and drawn.
  void SetUp() override {
    ScreensTest::SetUp();
    write("big.jpg", gfxfix::jpegFile(512, 512, 3, gfxfix::testPictureRGB(512, 512)));
    holder = new Gadget("holder");
    fe->root->AddChild(holder);
    holder->SetSize(800, 600);
    holder->Show(true);
  }
  void TearDown() override {
    // Clearing the clock, the sleep hook and the sound keeps what PlaybackTest set from outliving
    // its test.
    MISSIONBRIEFING::SetClock(nullptr);
    SetCampaignSleepHook(nullptr);
    fe->StopSound();
    ScreensTest::TearDown();
  }
  // The map shows a 321x296 window onto the 512x512 picture; its centre starts at 256, the
  // picture's middle.
  ZoomPanBitmap* makeMap() {
    auto* map = new ZoomPanBitmap("map", "big.jpg");
    holder->AddChild(map);
    map->SetSize(321, 296);
    map->Show(true);
    return map;
  }
  static SymbolContainer* addSymbol(ZoomPanBitmap* map, const char* name, MapSymbol* symbol) {
    // The container takes ownership of the symbol and is sized to cover the whole map.
    auto* c = new SymbolContainer(name, std::unique_ptr<MapSymbol>(symbol));
    map->AddChild(c);
    c->SetSize(map->Width(), map->Height());
    c->Show(true);
    return c;
  }
  static EventPath path(std::vector<std::pair<int32_t, int32_t>> points) {
    EventPath p;
    p.label = "p";
    p.points = std::move(points);
    return p;
  }
  // Formats a view as left,top-right,bottom so a whole rectangle is compared as one string.
  static std::string rect(const ZVGRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "-" + std::to_string(r.right) +
           "," + std::to_string(r.bottom);
  }
  Gadget* holder = nullptr;
};

TEST_F(BriefingTest, ViewRectangleFollowsScaleAndCentreAndStaysOnTheMap) {
  ZoomPanBitmap* map = makeMap();
  EXPECT_EQ(map->centreX, 256);
  struct Case {
    int32_t percent, cx, cy;
    const char* view;
  };
  // At 100% and centred on 256 the view is 1 to 511. Centred on 0,0 it is pushed back onto the
  // picture and keeps its 510 width, giving 0 to 510. At 50% it is half as wide, 129 to 383 around
  // 256, and centres far off the picture pin it to an edge.
  for (const Case c : {Case{100, 256, 256, "1,1-511,511"}, Case{100, 0, 0, "0,0-510,510"},
                       Case{50, 256, 256, "129,129-383,383"}, Case{50, 0, 511, "0,257-254,511"},
                       Case{50, 100000, -100000, "257,0-511,254"},
                       // Zoomed out past the picture: the same size, its left and
                       // top on the picture's.
                       Case{200, 256, 256, "-511,-511-511,511"}}) {
    map->SetScale(c.percent);
    map->CentreOn(c.cx, c.cy);
    EXPECT_EQ(rect(map->ComputeView()), c.view) << c.percent << " " << c.cx << "," << c.cy;
  }
  // The scale is kept in tenths of a percent and clamped, so both 0 and INT32_MAX percent end on
  // the limits.
  map->SetScale(0);
  EXPECT_EQ(map->scale, ZoomPanBitmap::kMinScale);
  map->SetScale(INT32_MAX);
  EXPECT_EQ(map->scale, ZoomPanBitmap::kMaxScale);
}

// A zoom or pan asked for while one of the same kind runs is dropped, but a zoom and a pan run
// together. Eleven 37 ms ticks make 407 ms, which passes the pan's 400 ms, so the pan stops
// exactly on 100,200, while the 1000 ms zoom from 1000 toward 500 is still between them.
TEST_F(BriefingTest, TimedZoomAndPanIgnoreASecondRequestAndArriveExactly) {
  ZoomPanBitmap* map = makeMap();
  map->ZoomTo(50, 1000);
  map->ZoomTo(25, 10);  // ignored while the first runs
  map->PanTo(100, 200, 400);
  map->PanTo(0, 0, 10);
  for (int i = 0; i < 11; i++) map->Tick(37);
  EXPECT_EQ(map->centreX, 100);
  EXPECT_EQ(map->centreY, 200);
  EXPECT_FALSE(map->panning);
  EXPECT_TRUE(map->zooming);
  EXPECT_GT(map->scale, 500);
  EXPECT_LT(map->scale, 1000);
  map->Tick(1000);
  EXPECT_EQ(map->scale, 500);
  EXPECT_FALSE(map->zooming);
  // To where it is already: nothing starts; no time: at once.
  map->ZoomTo(50, 300);
  EXPECT_FALSE(map->zooming);
  map->ZoomTo(80, 0);
  EXPECT_EQ(map->scale, 800);
  map->PanTo(7, 9, 0);
  EXPECT_EQ(map->centreX, 7);
}

TEST_F(BriefingTest, PathsArriveOnTimeWhateverTheTickLength) {
  // The three 10-unit segments share 3000 ms, so each gets 1000. For every tick length the pod
  // stands exactly on each point when its 1000 ms end, so no rounding drift builds up from one
  // segment to the next.
  for (uint32_t tick : {1u, 8u, 40u, 125u, 1000u}) {
    PodSymbol pod(0, 0, 0, 255, 255, 255);
    pod.SetPosition(0, 0);
    pod.SetPath(path({{10, 0}, {10, 10}, {20, 10}}), 3000, nullptr);
    EXPECT_EQ(pod.SegmentTimes(), (std::vector<uint32_t>{1000, 1000, 1000}));
    const std::pair<int32_t, int32_t> expected[] = {{10, 0}, {10, 10}, {20, 10}};
    uint32_t t = 0;
    for (const auto& point : expected) {
      for (uint32_t end = t + 1000; t < end; t += tick) pod.Tick(tick);
      EXPECT_EQ(std::pair(pod.GetX(), pod.GetY()), point) << "tick " << tick << " at " << t;
    }
    EXPECT_FALSE(pod.HasTarget());
    // Turned to the last segment's direction: east.
    EXPECT_NEAR(pod.GetHeading(), 0, 1e-9);
  }
  // One long tick passes every point; a way of no length or no time jumps.
  PodSymbol jumper(5, 5, 1, 0, 0, 0);
  jumper.SetPath(path({{5, 5}, {5, 5}}), 3000, nullptr);
  jumper.Tick(0);
  EXPECT_EQ(jumper.GetX(), 5);
  EXPECT_NEAR(jumper.GetHeading(), 1, 1e-9) << "no direction keeps the heading";
  // With zero time for the path, a single tick of 0 ms goes straight to its last point.
  jumper.SetPath(path({{50, 60}, {70, 80}}), 0, nullptr);
  jumper.Tick(0);
  EXPECT_EQ(std::pair(jumper.GetX(), jumper.GetY()), std::pair(70, 80));
}

TEST_F(BriefingTest, AFollowerKeepsItsBearingWhenTheLeaderTurns) {
  // With y growing downward, the follower's start offset (-10,+10) from the leader is 10 behind
  // and 10 to the right.
  PodSymbol leader(100, 100, 0, 0, 0, 0);  // heading east
  TankSymbol follower(90, 110, 0, 0, 0, 0);  // behind and to its right
  follower.SetLeader(&leader);
  // The leader turns north.
  leader.SetPath(path({{100, 0}}), 1000, nullptr);
  // The leader covers 100 units in 1000 ms, 10 units each 100 ms tick.
  leader.Tick(100);
  follower.Tick(100);
  EXPECT_NEAR(leader.GetHeading(), kMapPi / 2, 1e-6);
  EXPECT_NEAR(follower.GetHeading(), leader.GetHeading(), 1e-9);
  // Behind is now south, right is east.
  EXPECT_NEAR(follower.GetX(), leader.GetX() + 10, 1);
  EXPECT_NEAR(follower.GetY(), leader.GetY() + 10, 1);
  // After breaking off, the follower stays put while the leader moves 10 more, so the gap in y
  // grows from 10 to 20.
  follower.BreakOff();
  leader.Tick(100);
  follower.Tick(100);
  EXPECT_NEAR(follower.GetY(), leader.GetY() + 10 + 10, 1) << "left behind";
}

TEST_F(BriefingTest, AFollowerOfADeletedLeaderStandsStill) {
  auto leader = std::make_unique<PodSymbol>(100, 100, 0, 0, 0, 0);
  PodSymbol follower(90, 100, 0, 0, 0, 0);
  follower.SetLeader(leader.get());
  // Once the leader is destroyed, the follower reports no leader after its tick and stays at x 90.
  leader.reset();
  follower.Tick(16);
  EXPECT_EQ(follower.Leader(), nullptr);
  EXPECT_EQ(follower.GetX(), 90);
}

TEST_F(BriefingTest, HighlightShrinksThenPulses) {
  // Radius 40 shrinks to 10 over 1000 ms, a rate of 0.03 per ms. After 100 ticks of 10 ms it is
  // exactly 10 and not yet pulsing, and from then on it pulses between 8 and 12.
  HighlightSymbol h(0, 0, 255, 0, 0, 40, 10, 1000);
  EXPECT_NEAR(h.rate, 0.03, 1e-12);
  for (int i = 0; i < 100; i++) h.Tick(10);
  EXPECT_NEAR(h.radius, 10, 1e-6);
  EXPECT_FALSE(h.pulsing);
  double low = 100, high = 0;
  for (int i = 0; i < 200; i++) {
    h.Tick(10);
    if (h.pulsing) {
      low = std::min(low, h.radius);
      high = std::max(high, h.radius);
    }
  }
  EXPECT_DOUBLE_EQ(low, 8);
  EXPECT_DOUBLE_EQ(high, 12);
  // No time, a start inside the final circle: pulsing at once, never NaN.
  for (const auto& [r0, ms] : {std::pair(40, 0u), std::pair(2, 500u), std::pair(9, 500u)}) {
    // Zero time, or a start radius of 2 or 9, which is already inside the final 10, skips the
    // shrinking.
    const HighlightSymbol at(0, 0, 0, 0, 0, r0, 10, ms);
    EXPECT_TRUE(at.pulsing);
    EXPECT_TRUE(std::isfinite(at.radius));
    EXPECT_GE(at.radius, 8);
    EXPECT_LE(at.radius, 12);
  }
}

TEST_F(BriefingTest, BlinkingHidesAtOnceAndAlternates) {
  TowerSymbol t(0, 0, 0, 0, 0);
  // The symbol hides at once, shows after 333 ms, then hides again after 666 more, so the first
  // number is the time shown and the second the time hidden.
  t.BlinkOn(666, 333);
  EXPECT_FALSE(t.IsVisible());
  t.Tick(332);
  EXPECT_FALSE(t.IsVisible());
  t.Tick(1);
  EXPECT_TRUE(t.IsVisible());
  t.Tick(666);
  EXPECT_FALSE(t.IsVisible());
  t.BlinkOff();
  EXPECT_TRUE(t.IsVisible()) << "switched off in its dark phase";
}

TEST_F(BriefingTest, DeletedSymbolsGoOnTheNextTickOrAfterTheirExplosion) {
  ZoomPanBitmap* map = makeMap();
  SymbolContainer* plain = addSymbol(map, "plain", new TowerSymbol(10, 10, 0, 0, 0));
  SymbolContainer* boom = addSymbol(map, "boom", new PodSymbol(20, 20, 0, 0, 0, 0));
  // A plain delete removes its container on the next tick, while an exploding one stays for 500
  // ms.
  plain->Delete(false);
  boom->Delete(true);
  EXPECT_TRUE(boom->Symbol()->IsExploding());
  plain->Tick(16);
  boom->Tick(16);
  EXPECT_EQ(map->FindChild("plain"), nullptr);
  map->Freeze();
  for (int i = 0; i < 100; i++) boom->Tick(16);
  EXPECT_NE(map->FindChild("boom"), nullptr) << "a paused container does not age";
  map->Thaw();
  // Only thawed time counts: 16 earlier plus 484 make exactly 500, which keeps the container, and
  // one more millisecond removes it.
  boom->Tick(484);
  EXPECT_NE(map->FindChild("boom"), nullptr) << "500 ms exactly is not past";
  boom->Tick(1);
  EXPECT_EQ(map->FindChild("boom"), nullptr);
}

TEST_F(BriefingTest, FreezeAndThawRestoreExactlyWhatRan) {
  ZoomPanBitmap* map = makeMap();
  SymbolContainer* c = addSymbol(map, "s", new TowerSymbol(1, 1, 0, 0, 0));
  // Freeze stops a running zoom and pauses every container, and ticks while frozen leave the scale
  // at 1000. Even after a second Freeze, Thaw restores the zoom that ran at the first, and it
  // still ends at 500 after its full 1000 ms.
  map->ZoomTo(50, 1000);
  map->Freeze();
  map->Freeze();  // leaving for another screen after a pause
  EXPECT_FALSE(map->zooming);
  EXPECT_TRUE(c->IsPaused());
  map->Tick(500);
  EXPECT_EQ(map->scale, 1000);
  map->Thaw();
  EXPECT_TRUE(map->zooming);
  EXPECT_FALSE(map->panning);
  EXPECT_FALSE(c->IsPaused());
  map->Tick(1000);
  EXPECT_EQ(map->scale, 500);
}

TEST_F(BriefingTest, SymbolsFarOffTheMapDrawClipped) {
  ZoomPanBitmap* map = makeMap();
  // Positions at the int32 limits, a huge heading and a negative final radius are all drawn over
  // several frames, as is a text symbol exploding after its delete.
  addSymbol(map, "far", new PodSymbol(INT32_MAX, INT32_MIN, 1e300, 255, 0, 0));
  addSymbol(map, "ring", new HighlightSymbol(-2000000000, 5, 0, 255, 0, 2000000000, -7, 1));
  auto* text = new TextSymbol(200, 200, 255, 255, 0, "Bridge");
  addSymbol(map, "text", text)->Delete(true);
  map->ApplyView();
  for (int i = 0; i < 5; i++) {
    fe->Update(40);
    fe->OnDraw();
  }
  EXPECT_TRUE(std::isfinite(text->GetHeading()));
}

// ---- playback ----

class PlaybackTest : public BriefingTest {
 protected:
  // Writes a tone as brief.wav, makes the briefing read the test's now as its clock, adds every
  // campaign sleep to slept, and starts sound through a factory whose recording device logs each
  // call into log and claims a length of 5000 ms.
  void SetUp() override {
    BriefingTest::SetUp();
    write("brief.wav", sound_writer::toneWav(440, 50));
    MISSIONBRIEFING::SetClock([this] { return now; });
    SetCampaignSleepHook([this](uint32_t ms) { slept += ms; });
    fe->soundAvailable = 1;
    ASSERT_TRUE(fe->StartSound());
    audio->lengthMs = 5000;
  }
  // The previous-screen number passed to LoadMapEvents decides whether playback starts by itself.
  MISSIONBRIEFING* open(int32_t previous, const std::string& events) {
    dir.write("events.txt", events);
    campaign->eventsFile = "events.txt";
    auto* b = new MISSIONBRIEFING("missionbriefing", nullptr, 0);
    fe->root->AddChild(b);
    b->LoadMapEvents(previous);
    return b;
  }
  bool has(MISSIONBRIEFING* b, const char* name) { return b->FindSymbol(name) != nullptr; }
  size_t count(const std::string& prefix) const {
    // rfind at position 0 makes this a starts-with test on each log line.
    return size_t(std::count_if(log.begin(), log.end(),
                                [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
  }

  // The events are out of time order, a 0:02 event before two at 0:01, so the briefing has to
  // order them by time; a for value gives an event a duration.
  static constexpr const char* kEvents =
      "SOUNDFILE brief.wav\n"
      "BRIEFINGTEXT\nFirst page\nENDTEXT\n"
      "BRIEFINGTEXT\nSecond page\nENDTEXT\n"
      "NEWPATH road\n10,10\n100,10\nENDPATH\n"
      "EVENT 0:02 for 0:02\nADD VORANPOD b TRACK road PAN ANGLE 0\nNEXTPAGE\nENDEVENT\n"
      "EVENT 0:01\nADD TOWER a AT 40 40 ANGLE 0\nENDEVENT\n"
      "EVENT 0:01\nADD TOWER a2 AT 60 40 ANGLE 0\nENDEVENT\n"
      "EVENT 0:03 for 0:01\nHIGHLIGHT h ON b RADIUS 40 10 COLOR 255 0 0\n"
      "DELETE a EXPLODE\nBLINKON a2\nFOLLOW b WITH ghost\nZOOM TO b AT 50%\nENDEVENT\n";

  uint32_t now = 1000;
  uint32_t slept = 0;
  std::vector<std::string> log;
  uitest::RecordingAudio* audio = nullptr;
  platform::ScopedAudioDeviceFactory factory{[this](const platform::AudioFormat&) {
    auto device = std::make_unique<uitest::RecordingAudio>(&log);
    audio = device.get();
    return device;
  }};
};

TEST_F(PlaybackTest, EventsOfOneTimeFireOnConsecutiveTicksAndCommandsApply) {
  // State 1 is waiting before play and 2 is playing. Play sleeps 1000 ms through the hook and
  // starts the voice once.
  MISSIONBRIEFING* b = open(8, kEvents);
  EXPECT_EQ(b->State(), 1);
  b->Play();
  EXPECT_EQ(b->State(), 2);
  EXPECT_EQ(slept, 1000u);
  EXPECT_EQ(count("play"), 1u);
  b->Tick(999);
  EXPECT_FALSE(has(b, "a"));
  // The two 0:01 events fire on consecutive ticks: a at 1000 ms, and a2 on the next tick even
  // though it adds 0 ms.
  b->Tick(1);
  EXPECT_TRUE(has(b, "a"));
  EXPECT_FALSE(has(b, "a2"));
  b->Tick(0);
  EXPECT_TRUE(has(b, "a2"));
  // At 2000 ms the 0:02 event adds b and turns to the second page.
  b->Tick(1000);
  ASSERT_TRUE(has(b, "b"));
  EXPECT_EQ(b->text->CurrentPage(), 1);
  EXPECT_EQ(b->FindSymbol("b")->GetPosition(), std::pair(0, 0));
  fe->Update(999);  // the symbols tick with the screen
  EXPECT_GT(b->FindSymbol("b")->GetPosition().first, 10) << "on its way along the road";
  // This 1 ms tick reaches the 0:03 event, which highlights b, explodes a, blinks a2 and zooms.
  b->Tick(1);
  EXPECT_TRUE(has(b, "h"));
  EXPECT_TRUE(b->FindSymbol("a")->Symbol()->IsExploding());
  EXPECT_FALSE(b->FindSymbol("a2")->Symbol()->IsVisible());
  EXPECT_FALSE(b->map->panFollow) << "ZOOM stops the map following";
  EXPECT_TRUE(b->map->zooming);
}

TEST_F(PlaybackTest, PlayResumesAfterPauseAndRestartsAfterBeginning) {
  MISSIONBRIEFING* b = open(8, kEvents);
  b->Play();
  b->Tick(1000);
  b->Tick(0);
  // Pausing 1400 ms after play records that voice position and freezes the map and its symbols.
  now += 1400;
  b->Pause();
  EXPECT_EQ(b->soundPosition, 1400u);
  EXPECT_TRUE(b->map->frozen);
  EXPECT_TRUE(b->FindSymbol("a")->IsPaused());
  b->Play();
  EXPECT_FALSE(b->map->frozen);
  EXPECT_TRUE(has(b, "a")) << "the map is kept";
  EXPECT_EQ(count("position"), 1u) << "the voice starts where it stopped";
  EXPECT_NE(std::find_if(log.begin(), log.end(),
                         [](const std::string& l) { return l.find(" 1400") != std::string::npos; }),
            log.end());
  // Beginning clears the symbols and the timers and enters state 5, which becomes playing after
  // 500 ms; the first event then comes 1000 ms in, as before.
  b->Beginning();
  EXPECT_EQ(b->State(), 5);
  EXPECT_EQ(b->soundPosition, 0u);
  EXPECT_FALSE(has(b, "a"));
  EXPECT_EQ(b->playbackMs, 0u);
  b->Tick(500);
  EXPECT_EQ(b->State(), 2);
  b->Tick(500);
  EXPECT_TRUE(has(b, "a")) << "from the first event again";
  EXPECT_EQ(slept, 4000u);
}

TEST_F(PlaybackTest, AutoStartOnlyFromTheWaysIntoAMissionAndStopsWithTheSound) {
  // Previous screens 8, 11, 14 and 19 leave the briefing waiting in state 1; the others listed
  // give state 0, then playing within eighty 16 ms ticks.
  for (int32_t from : {5, 9, 12, 17, 30, 31, 8, 11, 14, 19}) {
    MISSIONBRIEFING* b = open(from, kEvents);
    const bool autoStarts = from != 8 && from != 11 && from != 14 && from != 19;
    EXPECT_EQ(b->State(), autoStarts ? 0 : 1) << from;
    for (int i = 0; i < 80; i++) b->Tick(16);
    EXPECT_EQ(b->State(), autoStarts ? 2 : 1) << from;
    if (autoStarts) {
      audio->finishAll();
      b->Tick(16);
      EXPECT_EQ(b->State(), 1) << "paused by itself at the sound's end";
    }
    b->Destroy();
    FlushDestroyedGadgets();
  }
  // Slow frames hold the start back.
  MISSIONBRIEFING* slow = open(9, kEvents);
  // Ten 400 ms ticks still leave state 0, while eighty 16 ms ticks were enough above.
  for (int i = 0; i < 10; i++) slow->Tick(400);
  EXPECT_EQ(slow->State(), 0);
}

TEST_F(PlaybackTest, ABriefingWithoutEventsOrFileStillPlaysItsPages) {
  // One text page and no events: Beginning stops with a fatal message, which fatalText captures,
  // while Play still works.
  MISSIONBRIEFING* b = open(8, "BRIEFINGTEXT\nOnly page\nENDTEXT\n");
  // Rewinding to the first event needs one.
  EXPECT_NE(
      campaigntest::fatalText([&] { b->Beginning(); }).find("Error, no events in MapEvents file!"),
      std::string::npos);
  EXPECT_EQ(b->State(), 1);
  b->Play();
  EXPECT_EQ(b->State(), 2);
  EXPECT_EQ(b->text->PageCount(), 1);
  // With no events file at all, an automatic start from screen 9 starts and then waits in state 1.
  campaign->eventsFile = "";
  auto* none = new MISSIONBRIEFING("other", nullptr, 0);
  fe->root->AddChild(none);
  none->LoadMapEvents(9);
  for (int i = 0; i < 80; i++) none->Tick(16);
  EXPECT_EQ(none->State(), 1) << "started, and with nothing to play, paused";
}

TEST_F(PlaybackTest, LaunchSavesWritesTheLoadoutAndStartsTheClient) {
  // Launch pauses the briefing, freezes the map, writes tempsave.sav and the mission's cfg, sets
  // return screen 6 and puts the script name in the client's arguments; the client waits for the
  // music to fade.
  campaign->scriptFile = "mission1.vrx";
  MISSIONBRIEFING* b = open(8, kEvents);
  b->Play();
  clickOn(b, "launch");
  EXPECT_EQ(b->State(), 1);
  EXPECT_TRUE(b->map->frozen);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "tempsave.sav"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "mission1.cfg"));
  EXPECT_EQ(fe->returnScreen, 6);
  EXPECT_NE(fe->clientArguments.find("mission1.vrx"), std::string::npos);
  EXPECT_TRUE(switcher->IsFading()) << "the music fades, then the client starts";
}

TEST_F(PlaybackTest, ALaunchWhoseTempSaveCannotBeWrittenStops) {
  campaign->scriptFile = "mission1.vrx";
  // When the temp save cannot be written, the launch shows one modal box naming the file, writes
  // no cfg, starts no fade and leaves the map running.
  dir.write("tempsave.sav/keep", "x");  // a folder cannot be replaced by the save
  MISSIONBRIEFING* b = open(8, kEvents);
  clickOn(b, "launch");
  EXPECT_FALSE(switcher->IsFading()) << "no client";
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "mission1.cfg"));
  ASSERT_EQ(fe->modalStack.size(), 1u);
  auto* box = static_cast<VoranMessageBox*>(fe->modalStack.back());
  EXPECT_NE(std::string(box->label->GetText()).find("tempsave.sav"), std::string::npos);
  EXPECT_FALSE(b->map->frozen);
}

// ---- the mission list and the chart ----

TEST_F(BriefingTest, MissionListRows) {
  // Only three of the six entries make rows, and a label keeps its entry's own index, so 24, the
  // third entry, reads Mission #2; the label puts three spaces after the name.
  const auto rows = Launch::Rows("terall", {22, 0, 24, 1, 1000, 5});
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].first, "terall22");
  EXPECT_EQ(rows[0].second, "terall22   Mission #0");
  EXPECT_EQ(rows[1].second, "terall24   Mission #2") << "an empty entry keeps its index";
  EXPECT_EQ(rows[2].first, "terall1");
}

TEST_F(BriefingTest, ChoosingAMissionReadsItsInventory) {
  campaign->clan = 0;
  auto* list = new Launch("launch", 800, 600);
  fe->root->AddChild(list);
  ASSERT_GT(list->scriptList->ItemCount(), 2);
  // Filling twice gives the same count, so Fill rebuilds the list rather than adding to it.
  list->Fill();
  const int32_t rows = list->scriptList->ItemCount();
  list->Fill();
  EXPECT_EQ(list->scriptList->ItemCount(), rows);
  const std::string name = list->scriptList->ItemAt(1)->Name();
  // The row name's text after its first six characters is the library number, and the mission's
  // .inv file is read on selection, so its SET_MONEY sets the money.
  const int32_t library = std::stoi(name.substr(6));
  dir.write(name + ".inv", "SET_MONEY=4321\r\n");
  list->scriptList->SelectIndex(1);
  EXPECT_EQ(campaign->mission, campaign->MissionIndexOf(library));
  EXPECT_EQ(campaign->Money(), 4321);
  EXPECT_EQ(switcher->previousState == 5 ? 5 : switcher->state, 5) << "the mission's video";
  // Cancel goes to state 9 and empties the list.
  clickOn(list, "cancel");
  EXPECT_EQ(switcher->state, 9);
  EXPECT_EQ(list->scriptList->ItemCount(), 0);
}

TEST_F(BriefingTest, WageBarsAreHundredsAndClipped) {
  // BarLength takes hundreds, so 2500 gives 25; very large values stay under 200 and negatives
  // give 0.
  EXPECT_EQ(DescriptionWindow::BarLength(2500 / 100), 25);
  EXPECT_LT(DescriptionWindow::BarLength(INT32_MAX / 100), 200);
  EXPECT_EQ(DescriptionWindow::BarLength(-5), 0);
}

}  // namespace
