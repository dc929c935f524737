// The performance table, the debriefing's chained blocks, the skirmish
// reward and what Exit and Replay do to the campaign.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/message_boxes.h"
#include "frontend/screens/mission_debriefing.h"
#include "frontend/screens/perf_line.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/mem_text_file.h"
#include "frontend/ui/static_text.h"
#include "platform/os/system.h"
#include "tests/frontend/screens/screens_fixture.h"
#include "tests/frontend/ui/widget_fixture.h"
#include "tools/sample_world/shop_files.h"

namespace {

using screenstest::ScreensTest;

// Wraps the text's bytes in an in-memory text file and runs ReadPerformance over it, so each case
// can be written inline as a string.
PerformanceValues perf(const std::string& text) {
  MemTextFile file(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return ReadPerformance(file);
}

TEST(PerformanceBlock, KeysSeparatorsAndTheBlockBounds) {
  const PerformanceValues v = perf(
      "SHOTS_FIRED_BY_PLAYER 99\r\n"  // before the block: ignored
      "PERF_START\r\n"
      "\r\n"
      "Shots_Fired_By_Player = 12\r\n"
      "shots_fired_by_squad\t40\r\n"
      "pct_hit_by_player=33%\n"
      "no_destroyed_tanks_player 1\n"
      "no_destroyed_tanks_player 2\n"
      "damage_taken_by_squad 1.5e3 trailing\n"
      "unknown_key 7\n"
      "PERF_END\n"
      "damage_inflicted_by_player 5\n");
  EXPECT_EQ(v.player[5], "12");
  EXPECT_EQ(v.squad[5], "40");
  EXPECT_EQ(v.player[6], "33%");
  EXPECT_EQ(v.player[1], "2") << "a later line wins";
  EXPECT_EQ(v.squad[8], "1.5e3");
  EXPECT_EQ(v.player[7], "") << "after PERF_END";
  // A PERF_END with no PERF_START before it opens no block, so the key ahead of it is dropped and
  // every player value stays empty.
  const PerformanceValues none = perf("shots_fired_by_player 3\nPERF_END\n");
  for (const std::string& s : none.player) EXPECT_EQ(s, "");
}

using PerfLineTest = ScreensTest;

// The three tabs sum to 100 only as 50 + 25 + 25, which shows each tab starts at 25 percent.
// Widths are truncated shares of 301: 50% gives 150 and 25% gives 75. The third cell starts at 150
// + 75 = 225. Setting tab 2 to 30 makes the sum 105, so Layout reports the error and exits.
TEST_F(PerfLineTest, PercentWidthsAndTheFatalSum) {
  write("fix6x12.fnt", gfxfix::windowsFont(gfxfix::FontSpec{}));
  auto* line = new PerfLine("testline");
  fe->root->AddChild(line);
  line->SetSize(301, 1);
  for (int i = 0; i < 3; ++i) line->AddTab("fix6x12.fnt", 0, 0xFFFFFF, 1, 25, "x");
  line->SetTabPercent(0, 50);
  line->SetTabPercent(7, 10);  // ignored
  line->Layout();
  EXPECT_EQ(line->TabAt(0).width, 150);
  EXPECT_EQ(line->TabAt(1).width, 75);
  EXPECT_EQ(line->TabAt(2).width, 75);
  EXPECT_EQ(line->TabAt(2).cell->GetX(), 225);
  EXPECT_GT(line->Height(), 4);
  line->SetTabPercent(2, 30);
  // Turns the process exit into a ProcessExit exception for this scope, so EXPECT_THROW can catch
  // the fatal Layout and the test goes on to check stderr.
  platform::ScopedExitThrows throws;
  testing::internal::CaptureStderr();
  EXPECT_THROW(line->Layout(), platform::ProcessExit);
  EXPECT_NE(testing::internal::GetCapturedStderr().find(
                "Performance line Tab Percents don't add up to 100."),
            std::string::npos);
}

// Writes an events file with five debriefing blocks, each with its own voice file and a one-second
// page whose text is B0 to B4, so a test can tell from the text alone which block is on screen.
class DebriefingTest : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    std::string events = "DEBRIEFING\n";
    for (int b = 0; b < 5; ++b) {
      const std::string sound = "d" + std::to_string(b) + ".wav";
      dir.write(sound, "RIFF");
      events += "VOICE " + sound + "\nPAGE 0:00 FOR 0:01\n\"B" + std::to_string(b) + "\"\nEND\n";
    }
    events += "ENDDEBRIEFING\n";
    dir.write("m5.evt", events);
    campaign->eventsFile = "m5.evt";
    campaign->SetClan(0);
    campaign->SetMission(5);
  }
  // Every results file carries a performance block with shots_fired_by_player 17, so a test can
  // confirm that the block was read by checking playerValues[5].
  void results(const std::string& body) {
    dir.write("gamesout.cfg", body + "PERF_START\r\nshots_fired_by_player 17\r\nPERF_END\r\n"
                                     "END_GAMESOUT.CFG\r\n");
  }
  // Screen 26 is the debriefing: after the switch, the Debriefing slot holds the screen just built
  // from the results.
  MissionDebriefing* show() {
    switcher->GoToScreen(26);
    return static_cast<MissionDebriefing*>(switcher->Slot(ScreenKind::Debriefing));
  }
  static std::string shown(MissionDebriefing* d) { return d->text->GetText(); }
};

// SECONDARY_END_GAME=5 has bits 0 and 2 set. After the win's B0, only B2 and B4 follow, in that
// order; B1 and B3 never appear.
TEST_F(DebriefingTest, SecondaryBitsChainTheBlocksInOrder) {
  results("PRIMARY_END_GAME=1\r\nSECONDARY_END_GAME=5\r\n");
  MissionDebriefing* d = show();
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(shown(d), "Mission Successful\n\nB0");
  EXPECT_EQ(d->performance->ItemCount(), 10);
  EXPECT_EQ(d->playerValues[5], "17");
  std::vector<std::string> seen;
  // Ticks of 20 ms run until bitIndex reaches 32, meaning all 32 bits have been examined, or until
  // 400 ticks have passed. seen keeps each change of text once and in order.
  for (int i = 0; i < 400 && d->bitIndex < 32; ++i) {
    d->Tick(20);
    if (seen.empty() || seen.back() != shown(d)) seen.push_back(shown(d));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"Mission Successful\n\nB0", "B2", "B4"}));
  EXPECT_EQ(d->state, 1) << "paused once every bit is examined and the sound is over";
}

// The spoken pages lower the music while they play, as the briefing's do.
TEST_F(DebriefingTest, SpokenPagesDuckTheMusic) {
  // While a spoken page plays, the music is lowered to a fifth of 127, which is 25 in integer
  // division. Pause brings it back to 127.
  std::vector<std::string> log;
  uitest::RecordingAudio* audio = nullptr;
  // Each audio device the platform opens is a recording one, and audio keeps a pointer to it so
  // the test can read the music's volume.
  platform::ScopedAudioDeviceFactory factory{[&](const platform::AudioFormat&) {
    auto device = std::make_unique<uitest::RecordingAudio>(&log);
    audio = device.get();
    return device;
  }};
  SetCampaignSleepHook([](uint32_t) {});
  fe->soundAvailable = 1;
  ASSERT_TRUE(fe->StartSound());
  dir.write("music.wav", "RIFF");
  fe->AddMusicTrack("music.wav");
  fe->PlayMusicTrack(0, true);
  ASSERT_NE(fe->musicHandle, 0);
  const int32_t music = int32_t(fe->musicHandle);
  results("PRIMARY_END_GAME=1\r\n");
  MissionDebriefing* d = show();
  ASSERT_NE(d, nullptr);
  d->Play();
  ASSERT_NE(d->soundHandle, 0);
  EXPECT_EQ(audio->volumeOf(music), 127 / 5);
  d->Pause();
  EXPECT_EQ(audio->volumeOf(music), 127);
  // The debriefing is left and destroyed before the sound system stops. The sleep hook is then
  // cleared so later tests run with the default.
  switcher->GoToScreen(9);
  FlushDestroyedGadgets();
  fe->StopSound();
  SetCampaignSleepHook(nullptr);
}

TEST_F(DebriefingTest, FailureWithoutItsBlockSaysSo) {
  // This events file has only the B0 block, so a loss finds no block for the Losing condition, and
  // the screen says so in place of any page.
  dir.write("m5.evt", "DEBRIEFING\nVOICE d0.wav\nPAGE 0:00 FOR 0:01\n\"B0\"\nEND\nENDDEBRIEFING\n");
  results("PRIMARY_END_GAME=0\r\n");
  MissionDebriefing* d = show();
  EXPECT_EQ(shown(d), "Mission Failure\n\nNo debriefing data for the Losing condition.\n");
  // Even a 5-second tick moves bitIndex nowhere, because without a block nothing chains.
  d->Tick(20);
  d->Tick(5000);
  EXPECT_EQ(d->bitIndex, 0);
}

TEST_F(DebriefingTest, SkirmishRewardIsClampedAtZero) {
  // Money is reset to 100 on each round. Mission 5 pays 2000, while mission 2 pays 0, which is no
  // deduction. Going to screen 8 between rounds makes the next show() build a fresh debriefing.
  fe->skirmishMode = 1;
  for (const auto& [mission, reward] : {std::pair{5, 2000}, std::pair{2, 0}}) {
    campaign->SetMission(mission);
    campaign->SetMoney(100);
    results("PRIMARY_END_GAME=1\r\n");
    MissionDebriefing* d = show();
    EXPECT_EQ(shown(d), "Mission Successful\n\nYou have received " + std::to_string(reward) +
                            " credits for this success.");
    EXPECT_EQ(campaign->Money(), 100 + reward);
    switcher->GoToScreen(8);
    FlushDestroyedGadgets();
  }
}

// A skirmish set up from mission control: the client's results say how it
// ended under their "Skirmish Complete" line. A win is debriefed as a win
// and paid; a pilot who fell is a lost skirmish, not the campaign's death
// screen. Leaving either way keeps the campaign as it is; the save of the
// last mission's launch is not read back over it.
TEST_F(DebriefingTest, AHubSkirmishIsDebriefedAndLeavesTheCampaignAsItWas) {
  // A launch save is written with 4321 credits, and then money is set to 777, so any reading back
  // of that save would show up as 4321. A win pays 2000 (777 + 2000 = 2777). A loss pays nothing
  // and shows no block text. After either button the money and mission 5 are unchanged.
  dir.write("terall" + std::to_string(campaign->LibraryNumber(6)) + ".slb", "x");
  campaign->SetMoney(4321);
  ASSERT_TRUE(campaign->WriteCampaignSave("tempsave.sav", "Temp save"));
  struct Case {
    const char* button;
    int32_t code;
    const char* text;
    int64_t money;
  } cases[] = {
      {"exit", 1, "Mission Successful\n\nYou have received 2000 credits for this success.", 2777},
      {"replay", 2, "Mission Failure\n\n", 777},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    campaign->SetMission(5);
    campaign->SetMoney(777);
    // The path of a hub skirmish: mission control's skirmish button leads to screen 21, and launch
    // sets skirmish mode with return screen 26, the debriefing.
    switcher->GoToScreen(9);
    clickOn(switcher->Slot(ScreenKind::MissionControl), "skirmish");
    ASSERT_EQ(switcher->state, 21);
    clickOn(switcher->Slot(ScreenKind::Skirmish), "launch");
    ASSERT_TRUE(fe->IsSkirmish());
    ASSERT_EQ(fe->returnScreen, 26);
    switcher->fading = 0;
    results("Skirmish Complete\r\nPRIMARY_END_GAME=" + std::to_string(c.code) +
            "\r\nSECONDARY_END_GAME=0\r\n");
    switcher->GoToScreen(fe->returnScreen);
    EXPECT_EQ(switcher->state, 26);
    MissionDebriefing* d = static_cast<MissionDebriefing*>(switcher->Slot(ScreenKind::Debriefing));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(shown(d), c.text);
    EXPECT_EQ(d->playerValues[5], "17");
    EXPECT_EQ(campaign->Money(), c.money);
    clickOn(d, c.button);
    EXPECT_EQ(switcher->state, 9);
    EXPECT_EQ(campaign->Money(), c.money);
    EXPECT_EQ(campaign->mission, 5);
    FlushDestroyedGadgets();
  }
}

// The load screen's Back shows the debriefing again from the same
// results: its reward was paid when it was first shown.
TEST_F(DebriefingTest, ASkirmishRewardIsPaidOnceHoweverOftenTheLoadScreenIsOpened) {
  // The 2000 reward raises 777 to 2777 once. Two trips to the load screen and back rebuild the
  // debriefing from the same results without paying again.
  campaign->SetMoney(777);
  switcher->GoToScreen(9);
  clickOn(switcher->Slot(ScreenKind::MissionControl), "skirmish");
  clickOn(switcher->Slot(ScreenKind::Skirmish), "launch");
  ASSERT_EQ(fe->returnScreen, 26);
  switcher->fading = 0;
  results("Skirmish Complete\r\nPRIMARY_END_GAME=1\r\nSECONDARY_END_GAME=0\r\n");
  switcher->GoToScreen(fe->returnScreen);
  EXPECT_EQ(campaign->Money(), 2777);
  for (int visit = 0; visit < 2; ++visit) {
    clickOn(switcher->Slot(ScreenKind::Debriefing), "load");
    ASSERT_EQ(switcher->state, 12);
    clickOn(switcher->Slot(ScreenKind::Load), "back");
    ASSERT_EQ(switcher->state, 26);
    FlushDestroyedGadgets();
    auto* d = static_cast<MissionDebriefing*>(switcher->Slot(ScreenKind::Debriefing));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(shown(d), "Mission Successful\n\nYou have received 2000 credits for this success.");
    EXPECT_EQ(campaign->Money(), 2777) << "visit " << visit;
  }
  clickOn(switcher->Slot(ScreenKind::Debriefing), "exit");
  EXPECT_EQ(campaign->Money(), 2777);
  FlushDestroyedGadgets();

  // The next skirmish's results are paid.
  switcher->GoToScreen(21);
  clickOn(switcher->Slot(ScreenKind::Skirmish), "launch");
  switcher->fading = 0;
  switcher->GoToScreen(fe->returnScreen);
  EXPECT_EQ(campaign->Money(), 4777);
  clickOn(switcher->Slot(ScreenKind::Debriefing), "exit");
  FlushDestroyedGadgets();

  // The client's shutdown text is shown with the results, not again when
  // the player comes back from the load screen to the same results.
  switcher->GoToScreen(21);
  clickOn(switcher->Slot(ScreenKind::Skirmish), "launch");
  switcher->fading = 0;
  // SHUTDOWN's text comes up as the one message box when the results are first shown. Coming back
  // from the load screen adds no second box, and the text and money stay as they were.
  results("Skirmish Complete\r\nPRIMARY_END_GAME=1\r\nSHUTDOWN=Lost contact\r\n");
  switcher->GoToScreen(fe->returnScreen);
  ASSERT_EQ(modalCount(), 1);
  EXPECT_EQ(std::string(static_cast<VoranMessageBox*>(fe->modalStack.back())->label->GetText()),
            "Lost contact");
  auto debriefing = [&] {
    return static_cast<MissionDebriefing*>(switcher->Slot(ScreenKind::Debriefing));
  };
  const std::string first = shown(debriefing());
  clickOn(debriefing(), "load");
  clickOn(switcher->Slot(ScreenKind::Load), "back");
  ASSERT_EQ(switcher->state, 26);
  FlushDestroyedGadgets();
  EXPECT_EQ(modalCount(), 1) << "the box already shown, and no other";
  EXPECT_EQ(shown(debriefing()), first);
  EXPECT_EQ(campaign->Money(), 4777);
}

TEST_F(DebriefingTest, ExitAndReplayBookkeeping) {
  // The next mission's library, so that a won mission advances.
  dir.write("terall" + std::to_string(campaign->LibraryNumber(6)) + ".slb", "x");
  const char* salvage = "ADD_PILOT_TO_SALVAGE=Rook Vane,1,50,50,0,50,0,100,0\r\n";
  struct Case {
    const char* button;
    int32_t code;
    bool launched;
    int32_t state;
    bool salvageStored, missionAdvanced, tempsaveRead;
  } cases[] = {
      {"exit", 1, false, 9, true, true, false},
      {"exit", 0, false, 9, false, false, true},
      {"exit", 1, true, 9, true, false, false},
      {"replay", 1, false, 14, false, false, true},
      {"replay", 1, true, 9, false, false, false},
      {"load", 1, false, 12, false, false, false},
      // The save screen leads on to mission control: what is saved is what
      // Exit would have kept.
      {"save", 1, false, 13, true, true, false},
      {"save", 0, false, 13, false, false, true},
      {"save", 1, true, 13, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.button) + " code " + std::to_string(c.code) +
                 (c.launched ? " launched" : ""));
    campaign = std::make_unique<CampaignState>();
    gCampaign = campaign.get();
    campaign->eventsFile = "m5.evt";
    campaign->SetClan(0);
    campaign->SetMission(5);
    campaign->SetMoney(4321);
    ASSERT_TRUE(campaign->WriteCampaignSave("tempsave.sav", "Temp save"));
    ASSERT_TRUE(campaign->WriteCampaignSave("skirmsave.sav", "Temp save"));
    campaign->SetMoney(5);
    if (c.launched) campaign->MarkMissionLaunched();
    results("PRIMARY_END_GAME=" + std::to_string(c.code) + "\r\n" + salvage);
    MissionDebriefing* d = show();
    if (c.code == 1) {
      EXPECT_EQ(campaign->Salvage().Size(), 1u);
    }
    clickOn(d, c.button);
    EXPECT_EQ(switcher->state, c.state);
    FlushDestroyedGadgets();
    if (c.state == 12) {
      // Leaving for the load screen keeps the salvage, bound to no list.
      EXPECT_EQ(campaign->Salvage().List(), nullptr);
      campaign->ClearSalvage();
    }
    EXPECT_TRUE(campaign->Salvage().Empty());
    EXPECT_EQ(campaign->Storage().Find("Rook Vane") != nullptr, c.salvageStored);
    EXPECT_EQ(campaign->mission, c.missionAdvanced ? 6 : 5);
    // Every button, whatever the case, clears the launched mark.
    EXPECT_FALSE(campaign->MissionLaunched());
    if (c.tempsaveRead) {
      EXPECT_EQ(campaign->Money(), 4321);
    }
    if (std::string(c.button) == "replay" && c.launched) {
      EXPECT_EQ(campaign->launchCount, -1);
    }
    switcher->GoToScreen(8);
    FlushDestroyedGadgets();
  }
}

// The sample campaign's own missions: New Game, the hub's second briefing
// (the north ridge), the mission won with salvage, the debriefing's Exit.
// The next mission's inventory (the river crossing) must keep the market
// and storage the squad brought home, the salvage with them, arm its pods
// from what it issues without buying any, and read again from the hub it
// must cost and give nothing.
TEST_F(ScreensTest, TheSalvageOfAWonMissionReachesTheNextMissionsStorage) {
  // Each sample mission's files are packed into terall<number>.slb, the library a mission's
  // inventory is read from.
  std::string error;
  const auto missions = sample_world::campaignMissions(&error);
  ASSERT_FALSE(missions.empty()) << error;
  for (const auto& mission : missions) {
    std::vector<slb_writer::Member> members;
    for (const auto& file : mission.files) members.push_back({file.name, file.bytes});
    ASSERT_TRUE(slb_writer::writeLibrary(
        (dir / ("terall" + std::to_string(mission.number) + ".slb")).string(), members));
  }
  // Sums item counts by name across storage, so a comparison sees only totals and not how items
  // are split into rows.
  auto storageUnits = [this] {
    std::map<std::string, int32_t> units;
    for (const auto& item : campaign->Storage().Items()) units[item->name] += item->GetCount();
    return units;
  };
  switcher->GoToScreen(8);
  clickOn(switcher->Slot(ScreenKind::Main), "singleplay");
  ASSERT_EQ(switcher->state, 9);
  clickOn(switcher->Slot(ScreenKind::MissionControl), "briefing2");
  ASSERT_EQ(switcher->state, 14);
  ASSERT_EQ(campaign->InventoryFileName(), "terall60.inv");
  FlushDestroyedGadgets();
  const int32_t mission = campaign->mission;
  std::map<std::string, int32_t> before = storageUnits();
  EXPECT_EQ(before.count("Voran Pod Mark III"), 0u);
  EXPECT_EQ(before.count("Plasma Cannon"), 0u);

  // The client's results: won, a Mark III pod and two plasma cannons found.
  dir.write("gamesout.cfg",
            "PRIMARY_END_GAME=1\r\nSECONDARY_END_GAME=0\r\nADD_SALVAGE_BEGIN\r\n"
            "E_POD_MK3,1\r\nM_PLASMA,2\r\nADD_SALVAGE_END\r\nEND_GAMESOUT.CFG\r\n");
  switcher->GoToScreen(6);
  ASSERT_EQ(switcher->state, 26);
  // The trace is cleared so that the Purchasing checks cover only what follows Exit.
  trace.clear();
  clickOn(switcher->Slot(ScreenKind::Debriefing), "exit");
  EXPECT_EQ(switcher->state, 9);
  FlushDestroyedGadgets();
  ASSERT_EQ(campaign->mission, mission + 1);
  EXPECT_EQ(campaign->InventoryFileName(), "terall61.inv");
  std::map<std::string, int32_t> after = storageUnits();
  EXPECT_EQ(after["Voran Pod Mark III"], 1);
  EXPECT_EQ(after["Plasma Cannon"], 2);
  // What the first mission stocked is still there, on both sides.
  EXPECT_EQ(after["Tomas Reed"], 1);
  EXPECT_NE(campaign->Market().Find("Rhea Calloway"), nullptr);
  // With the new salvage removed, storage must equal what it held before the mission. The next
  // mission's pods took exactly what it issued, and nothing was bought.
  after.erase("Voran Pod Mark III");
  after.erase("Plasma Cannon");
  EXPECT_EQ(after, before) << "the new mission issued what its pods took";
  ASSERT_NE(campaign->PodSlot(0).Vehicle(), nullptr);
  EXPECT_EQ(campaign->PodSlot(0).Vehicle()->etype, "E_POD_MK2");
  ASSERT_NE(campaign->PodSlot(1).Vehicle(), nullptr);
  EXPECT_FALSE(traced("Purchasing"));

  // The hub's briefing reads the same inventory again.
  const int64_t money = campaign->Money();
  after = storageUnits();
  // Opening the same mission's briefing from the hub reads terall61.inv a second time. Storage
  // totals and money must not change, and nothing is bought.
  clickOn(switcher->Slot(ScreenKind::MissionControl), "briefing1");
  EXPECT_EQ(switcher->state, 14);
  EXPECT_EQ(campaign->InventoryFileName(), "terall61.inv");
  EXPECT_EQ(storageUnits(), after);
  EXPECT_EQ(campaign->Money(), money);
  EXPECT_FALSE(traced("Purchasing"));
}

}  // namespace
