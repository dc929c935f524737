#include "frontend/screens/screen_switcher.h"

#include <gtest/gtest.h>

#include "frontend/screens/death_screen.h"
#include "frontend/screens/final_screen.h"
#include "frontend/screens/main_screen.h"
#include "frontend/screens/message_boxes.h"
#include "frontend/screens/request_cd_dialog.h"
#include "frontend/ui/button.h"
#include "frontend/ui/message_box.h"
#include "frontend/ui/static_text.h"
#include "tests/frontend/screens/screens_fixture.h"

namespace screenstest {
namespace {

class SwitcherTest : public ScreensTest {};

TEST_F(SwitcherTest, LeavingAScreenDestroysItAndTheMissionListIsKept) {
  switcher->GoToScreen(8);
  Gadget* first = switcher->Slot(ScreenKind::Main);
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->IsA("MAINSCREEN"));
  switcher->GoToScreen(8);
  Gadget* second = switcher->Slot(ScreenKind::Main);
  EXPECT_NE(second, nullptr);
  EXPECT_TRUE(first->IsDying()) << "8 to 8 builds the main screen afresh";
  EXPECT_EQ(switcher->previousState, 8);
  FlushDestroyedGadgets();

  switcher->GoToScreen(17);
  Gadget* launch = switcher->FindChild("launch");
  ASSERT_NE(launch, nullptr);
  switcher->GoToScreen(9);
  EXPECT_TRUE(second->IsDying());
  EXPECT_FALSE(launch->IsShown());
  EXPECT_TRUE(launch->flags & GF_NO_TICK);
  switcher->GoToScreen(17);
  EXPECT_EQ(switcher->FindChild("launch"), launch);
  EXPECT_TRUE(launch->IsShown());
  EXPECT_FALSE(launch->flags & GF_NO_TICK);

  // No state 40: the screen of 17 is left, nothing more.
  switcher->GoToScreen(40);
  EXPECT_TRUE(traced("No screen state 40"));
  EXPECT_FALSE(launch->IsShown());
}

TEST_F(SwitcherTest, MissingVideosAndFadesWithoutMusicMoveOnAtOnce) {
  switcher->GoToScreen(1);  // no logo videos, no intro: straight to the main screen
  EXPECT_EQ(switcher->state, 8);
  EXPECT_EQ(switcher->video, nullptr);

  EXPECT_TRUE(fe->IsSoundAvailable()) << "leaving the intro turns the music on";
  fe->SetSoundAvailable(false);
  switcher->FadeMusicThen(36);
  EXPECT_TRUE(switcher->IsFading());
  switcher->Tick(1);
  EXPECT_FALSE(switcher->IsFading());
  EXPECT_EQ(switcher->state, 36);
  EXPECT_TRUE(switcher->Slot(ScreenKind::Final)->HasFocus());

  // Sound available but the music switched off in the options: the volume
  // cannot be lowered, and the fade still ends and goes to its screen.
  fe->SetSoundAvailable(true);
  fe->SetMusicEnabled(false);
  const int32_t volume = fe->MusicVolume();
  switcher->FadeMusicThen(8);
  for (int i = 0; i < 3 && switcher->IsFading(); ++i) switcher->Tick(40);
  EXPECT_FALSE(switcher->IsFading());
  EXPECT_EQ(switcher->state, 8);
  EXPECT_EQ(fe->MusicVolume(), volume);
  fe->SetMusicEnabled(true);

  // A video found in the data plays until it reports the end.
  dir.write("intro.smk", "x");
  switcher->GoToScreen(3);
  ASSERT_NE(switcher->video, nullptr);
  EXPECT_EQ(switcher->afterVideoState, 8);
  switcher->Tick(40);
  EXPECT_EQ(switcher->state, 8);
  EXPECT_EQ(switcher->video, nullptr);
}

TEST_F(SwitcherTest, MissionResultsChooseTheNextPlace) {
  struct Case {
    int32_t clan, mission;
    const char* results;  // null: no results file
    int32_t state;
    bool video;  // a video played
  };
  const Case cases[] = {
      {0, 3, "PRIMARY_END_GAME=1\n", 26, false},
      {0, 7, "PRIMARY_END_GAME=2\n", 34, false},  // the debriefing hands a death on
      {0, 7, nullptr, 26, false},  // no results: a failure, never the stale success
      {0, 0, "PRIMARY_END_GAME=1\n", 8, false},
      {0, 7, "PRIMARY_END_GAME=1\n", 6, true},
      {2, 23, "PRIMARY_END_GAME=1\n", 6, true},
  };
  dir.write("ta2.smk", "x");
  dir.write("daend.smk", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.clan) + "/" + std::to_string(c.mission));
    std::filesystem::remove(dir / "gamesout.cfg");
    if (c.results) dir.write("gamesout.cfg", c.results);
    campaign->primaryEndGame = 1;  // a stale success must not count
    campaign->clan = c.clan;
    campaign->mission = c.mission;
    switcher->GoToScreen(6);
    EXPECT_EQ(switcher->state, c.state);
    EXPECT_EQ(switcher->video != nullptr, c.video);
    switcher->GoToScreen(15);
    FlushDestroyedGadgets();
  }
  EXPECT_TRUE(traced("didn't have the GAMESOUT.CFG file loaded"));

  // A shutdown text is shown and leads to the main screen when closed: the
  // client's message for the player, or the reason it gives first, never
  // the command line it lists after it.
  const std::pair<const char*, const char*> shutdowns[] = {
      {"USERMSG=Lost contact\n"
       "SHUTDOWN=Shutdown reason no server, in file GameClient\\game\\app at line 42\n\n"
       "SHUTDOWN=Command Line Passed: 'script terall61'\n",
       "Lost contact"},
      {"SHUTDOWN=Lost contact\nSHUTDOWN=Command Line Passed: 'script terall61'\n",
       "Lost contact"},
  };
  for (const auto& [results, shown] : shutdowns) {
    SCOPED_TRACE(results);
    dir.write("gamesout.cfg", results);
    campaign->clan = 0;
    campaign->mission = 3;
    switcher->GoToScreen(6);
    EXPECT_EQ(switcher->state, 6);
    ASSERT_EQ(modalCount(), 1);
    auto* box = static_cast<VoranMessageBox*>(fe->modalStack.back());
    EXPECT_EQ(std::string(box->label->GetText()), shown);
    EXPECT_EQ(box->nextState, 8);
    EXPECT_FALSE(campaign->shutdownSet);
    clickOn(box, "ok");
    FlushDestroyedGadgets();
  }
}

TEST_F(SwitcherTest, MainScreenVersionFirstRunAndClicks) {
  struct Case {
    const char* file;
    const char* label;
  };
  for (const Case& c : {Case{"1.0\r\nsecond\r\n", "1.0"}, Case{"", ""}, Case{nullptr, ""}}) {
    std::filesystem::remove(dir / "version.dat");
    if (c.file) dir.write("version.dat", c.file);
    EXPECT_EQ(ReadVersionLabel(), c.label);
  }
  dir.write("version.dat", std::string(300, '7') + "\r\n");
  EXPECT_EQ(ReadVersionLabel().size(), 255u);

  // No game.cfg: one message per main screen object, leading to options.
  std::filesystem::remove(dir / "game.cfg");
  switcher->GoToScreen(8);
  auto* main = static_cast<MAINSCREEN*>(switcher->Slot(ScreenKind::Main));
  main->Tick(10);
  main->Tick(10);
  ASSERT_EQ(modalCount(), 1);
  EXPECT_EQ(static_cast<VoranMessageBox*>(fe->modalStack.back())->nextState, 19);
  fe->RemoveModal(fe->modalStack.back());
  switcher->GoToScreen(8);
  static_cast<MAINSCREEN*>(switcher->Slot(ScreenKind::Main))->Tick(10);
  EXPECT_EQ(modalCount(), 1);
  fe->RemoveModal(fe->modalStack.back());
  dir.write("game.cfg", "Direct3D 1\r\n");

  main = static_cast<MAINSCREEN*>(switcher->Slot(ScreenKind::Main));
  EXPECT_EQ(campaign->clan, -1);
  switcher->FadeMusicThen(33);
  clickOn(main, "quit");
  EXPECT_EQ(switcher->state, 8) << "no clicks while the music fades";
  switcher->fading = 0;
  clickOn(main, "quit");
  EXPECT_EQ(switcher->state, 36);
  switcher->GoToScreen(8);
  clickOn(switcher->Slot(ScreenKind::Main), "singleplay");
  EXPECT_EQ(switcher->state, 9);
  EXPECT_EQ(campaign->clan, 0);
  EXPECT_EQ(campaign->mission, 1);
}

TEST_F(SwitcherTest, DiscRequestWaitsForTheMarkerOrGoesBackOnCancel) {
  EXPECT_EQ(fe->libraryHandles.size(), 5u);
  EXPECT_FALSE(fe->IsSoundAvailable()) << "no music library";
  switcher->GoToScreen(8);
  for (const char* way : {"ok", "cancel"}) {
    SCOPED_TRACE(way);
    std::filesystem::remove(dir / "terran.dat");
    clickOn(switcher->Slot(ScreenKind::Main), "replayintro");
    auto* dialog = static_cast<RequestCDDialog*>(switcher->FindChild("requestcd"));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(fe->librariesUnlogged, 1);
    EXPECT_NE(std::string(dialog->message->GetText()).find("Insert Disc #1:"), std::string::npos);
    clickOn(dialog, "ok");
    clickOn(dialog, "ok");
    EXPECT_EQ(modalCount(), 1) << "no marker: the dialog stays";
    if (std::string(way) == "ok") {
      dir.write("terran.dat", "x");
      clickOn(dialog, "ok");
      EXPECT_EQ(switcher->previousState, 3) << "intro, which has no video here";
    } else {
      clickOn(dialog, "cancel");
      EXPECT_EQ(switcher->previousState, 8);
    }
    EXPECT_EQ(switcher->state, 8);
    EXPECT_EQ(fe->librariesUnlogged, 0) << "logged again";
    EXPECT_EQ(modalCount(), 0);
    FlushDestroyedGadgets();
  }
}

TEST_F(SwitcherTest, FinalScreenEndsAfterTwoMinutesOrAKey) {
  switcher->GoToScreen(36);
  auto* final = static_cast<FinalScreen*>(switcher->Slot(ScreenKind::Final));
  final->Tick(120000);
  EXPECT_FALSE(fe->appFlags & APP_QUIT);
  final->Tick(1);
  EXPECT_TRUE(fe->appFlags & APP_QUIT);
  fe->appFlags = APP_ACTIVE;
  switcher->GoToScreen(36);
  static_cast<FinalScreen*>(switcher->Slot(ScreenKind::Final))->OnKeyUp(KeyEvent{});
  EXPECT_TRUE(fe->appFlags & APP_QUIT);
}

TEST_F(SwitcherTest, DeathScreenReplaysFromTheSaveItNeeds) {
  campaign->clan = 1;
  switcher->GoToScreen(34);
  EXPECT_EQ(switcher->Slot(ScreenKind::Death), nullptr) << "clan 1 has no death screen";

  campaign->clan = 0;
  campaign->mission = 3;
  campaign->launchCount = 4;
  campaign->missionLaunched = true;
  campaign->ravenCount = 2;
  switcher->GoToScreen(34);
  auto* death = static_cast<DeathScreen*>(switcher->Slot(ScreenKind::Death));
  ASSERT_NE(death, nullptr);
  EXPECT_EQ(death->loadButton->absLeft, 242);
  EXPECT_EQ(death->exitButton->absTop, 196);

  // No save: told, and the squad stays as it is.
  clickOn(death, "replay");
  EXPECT_EQ(modalCount(), 1);
  EXPECT_EQ(campaign->ravenCount, 2);
  EXPECT_EQ(campaign->launchCount, 4);
  EXPECT_EQ(switcher->state, 34);
  fe->RemoveModal(fe->modalStack.back());

  ASSERT_TRUE(campaign->WriteCampaignSave("skirmsave.sav", "Temp save"));
  clickOn(death, "replay");
  EXPECT_EQ(campaign->launchCount, 3) << "the same level again";
  EXPECT_FALSE(campaign->MissionLaunched());
  EXPECT_EQ(switcher->state, 9);

  switcher->GoToScreen(34);
  YesNoMemo yes(nullptr, "Yes");
  switcher->Slot(ScreenKind::Death)->OnMemo(yes);
  EXPECT_EQ(switcher->state, 13);
}

// The client is started only once the files it reads at its start are
// written: a write that fails leaves the client unstarted and names the
// file, so no launch plays with what an earlier one left.
TEST_F(SwitcherTest, AFailedLaunchFileWriteStartsNoClient) {
  campaign->clan = 0;
  campaign->mission = 3;
  campaign->scriptFile = "terall61.vrx";
  campaign->ResetPodSlots();
  // A folder where the file must go cannot be replaced by it.
  dir.write("terall61.cfg/keep", "x");
  switcher->GoToScreen(32);
  EXPECT_FALSE(switcher->IsFading()) << "no client";
  ASSERT_EQ(modalCount(), 1);
  auto* box = static_cast<VoranMessageBox*>(fe->modalStack.back());
  EXPECT_NE(std::string(box->label->GetText()).find("terall61.cfg"), std::string::npos);
  EXPECT_EQ(box->nextState, 9);
  EXPECT_TRUE(fe->appFlags & APP_POINTER_VISIBLE);
  fe->RemoveModal(box);

  std::filesystem::remove_all(dir / "terall61.cfg");
  switcher->GoToScreen(32);
  EXPECT_TRUE(switcher->IsFading()) << "the client starts after the fade";
  EXPECT_EQ(switcher->afterFadeState, 35);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir / "terall61.cfg"));
  switcher->fading = 0;

  // The campaign's random skirmish: the launch it counted is taken back.
  campaign->launchCount = 2;
  dir.write("skirmish.cfg/keep", "x");
  switcher->GoToScreen(24);
  EXPECT_FALSE(switcher->IsFading());
  EXPECT_FALSE(campaign->MissionLaunched());
  EXPECT_EQ(campaign->launchCount, 2);
  ASSERT_EQ(modalCount(), 1);
  box = static_cast<VoranMessageBox*>(fe->modalStack.back());
  EXPECT_NE(std::string(box->label->GetText()).find("skirmish.cfg"), std::string::npos);
  fe->RemoveModal(box);
  std::filesystem::remove_all(dir / "skirmish.cfg");
  switcher->GoToScreen(24);
  EXPECT_TRUE(switcher->IsFading());
  EXPECT_EQ(switcher->afterFadeState, 25);
  EXPECT_TRUE(campaign->MissionLaunched());
  switcher->fading = 0;

  // The temporary saves the replay reads back: without them no launch.
  struct Case {
    int32_t clan, mission, state;
    const char* save;
  };
  for (const Case& c : {Case{0, 3, 24, "skirmsave.sav"}, Case{2, 10, 5, "tempsave.sav"}}) {
    SCOPED_TRACE(c.save);
    campaign->clan = c.clan;
    campaign->mission = c.mission;
    campaign->ClearMissionLaunched();
    std::filesystem::remove(dir / c.save);
    dir.write(std::string(c.save) + "/keep", "x");
    switcher->GoToScreen(c.state);
    EXPECT_FALSE(switcher->IsFading());
    EXPECT_EQ(switcher->video, nullptr);
    EXPECT_FALSE(campaign->MissionLaunched());
    ASSERT_EQ(modalCount(), 1);
    box = static_cast<VoranMessageBox*>(fe->modalStack.back());
    EXPECT_NE(std::string(box->label->GetText()).find(c.save), std::string::npos);
    fe->RemoveModal(box);
    std::filesystem::remove_all(dir / c.save);
  }
}

// A saved game that cannot be read is reported, and the campaign being
// played stays whole: no squad reset, no clan change, no mission control.
TEST_F(SwitcherTest, AFailedLoadLeavesTheCampaignUntouched) {
  ASSERT_TRUE(campaign->LoadCatalogue());
  campaign->SetClan(0);
  campaign->SetMission(3);
  campaign->EnsurePlayerPod();
  campaign->SetMoney(1234);
  ASSERT_NE(campaign->PodSlot(0).Vehicle(), nullptr);
  const size_t stored = campaign->Storage().Items().size();
  switcher->SetLoadFileName("SaveGames\\disc3.sav");  // gone since it was listed
  switcher->GoToScreen(31);
  EXPECT_EQ(switcher->state, 31);
  EXPECT_EQ(switcher->Slot(ScreenKind::MissionControl), nullptr);
  EXPECT_EQ(campaign->clan, 0);
  EXPECT_EQ(campaign->mission, 3);
  EXPECT_EQ(campaign->Money(), 1234);
  EXPECT_NE(campaign->PodSlot(0).Vehicle(), nullptr);
  EXPECT_EQ(campaign->Storage().Items().size(), stored);
  ASSERT_EQ(modalCount(), 1);
  auto* box = static_cast<VoranMessageBox*>(fe->modalStack.back());
  EXPECT_NE(std::string(box->label->GetText()).find("disc3.sav"), std::string::npos);
  EXPECT_EQ(box->nextState, 8);
  fe->RemoveModal(box);

  // A readable one replaces it, and the salvage the last mission left (its
  // debriefing left through "load") does not follow into it, nor does the
  // mark of the random skirmish that mission was.
  ASSERT_TRUE(campaign->WriteCampaignSave("disc3.sav", "mine"));
  campaign->SetMoney(5);
  auto bomb = CloneItem(*campaign->catalogue.Prototype(campaign->catalogue.IdOf("M_BOMB") - 1));
  campaign->Salvage().Add(*bomb);
  campaign->MarkMissionLaunched();
  switcher->SetLoadFileName("disc3.sav");
  switcher->GoToScreen(31);
  EXPECT_EQ(switcher->state, 9);
  EXPECT_EQ(campaign->clan, 0) << "the save carries its own clan";
  EXPECT_NE(campaign->Money(), 5);
  EXPECT_TRUE(campaign->Salvage().Empty());
  EXPECT_FALSE(campaign->MissionLaunched());

  // Nor does it pass into a later mission's results and then into storage.
  campaign->Salvage().Add(*bomb);
  campaign->SetClan(2);
  campaign->SetMission(10);
  const int32_t mines = campaign->Storage().Find("Proximity Mine")
                            ? campaign->Storage().Find("Proximity Mine")->GetCount()
                            : 0;
  dir.write("gamesout.cfg", "PRIMARY_END_GAME=1\r\nEND_GAMESOUT.CFG\r\n");
  switcher->GoToScreen(6);
  EXPECT_TRUE(campaign->Salvage().Empty());
  const InventoryItem* after = campaign->Storage().Find("Proximity Mine");
  EXPECT_EQ(after ? after->GetCount() : 0, mines);
}

}  // namespace
}  // namespace screenstest
