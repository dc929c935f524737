// The hub's trade notice and mission loading, and the briefing's lamps.
#include <gtest/gtest.h>

#include <string>

#include "frontend/screens/mission_briefing.h"
#include "frontend/screens/mission_control.h"
#include "tests/frontend/screens/screens_fixture.h"

namespace {

using screenstest::ScreensTest;

using HubTest = ScreensTest;

TEST_F(HubTest, TradeNoticeOncePerCampaignAndOnlyForTwoClans) {
  struct Case {
    int32_t clan, mission;
    const char* notice;
  };
  // Only clans 0 and 2 see the notice, each with its own text, and only at mission 8. The shown
  // flag is set at mission 8 even for clans that get no text.
  for (const Case c :
       {Case{0, 8, "You have been authorized to buy and sell equipment for your squad."},
        Case{2, 8, "The Master Brother has ordained you to buy and sell equipment for your squad."},
        Case{1, 8, nullptr}, Case{3, 8, nullptr}, Case{0, 7, nullptr}}) {
    // The flag lasts for the whole campaign, so each case clears it first.
    campaign->SetTradeNoticeShown(false);
    campaign->clan = c.clan;
    campaign->mission = c.mission;
    auto* hub = new MissionControl("MissionControl", nullptr, 0);
    fe->root->AddChild(hub);
    hub->OnOpen();
    Gadget* box = fe->root->FindChild("msgbox");
    EXPECT_EQ(box != nullptr, c.notice != nullptr) << c.clan << "/" << c.mission;
    EXPECT_EQ(campaign->TradeNoticeShown(), c.mission == 8);
    if (box) {
      // Detached and destroyed so the second OnOpen is checked against an empty root.
      box->Detach();
      box->Destroy();
    }
    // Never twice.
    hub->OnOpen();
    EXPECT_EQ(fe->root->FindChild("msgbox"), nullptr);
    hub->Destroy();
    // Frees the destroyed hub before the next case builds a new one.
    FlushDestroyedGadgets();
  }
}

TEST_F(HubTest, MissionsWithoutALibraryAreRefused) {
  auto* hub = new MissionControl("MissionControl", nullptr, 0);
  fe->root->AddChild(hub);
  campaign->clan = 0;
  campaign->mission = 3;
  EXPECT_FALSE(hub->LoadMission(22));  // the table's end marker, 1000
  EXPECT_EQ(campaign->mission, 3);
  campaign->clan = 2;
  EXPECT_FALSE(hub->LoadMission(0));  // library 0
  EXPECT_EQ(campaign->mission, 3);
  // A hot spot leads to its screen.
  campaign->clan = 0;
  // The "shop" hot spot leads to state 10.
  clickOn(hub, "shop");
  EXPECT_EQ(switcher->state, 10);
}

TEST_F(HubTest, BriefingLampsFollowTheStateAndBlinkWhilePlaying) {
  dir.write("ev.txt", "EVENT 0:01\nNEXTPAGE\nENDEVENT\n");
  campaign->eventsFile = "ev.txt";
  uint32_t slept = 0;
  // The hook adds up the requested sleeps instead of sleeping, which keeps the test fast and lets
  // it check the holds.
  SetCampaignSleepHook([&slept](uint32_t ms) { slept += ms; });
  auto* briefing = new MISSIONBRIEFING("missionbriefing", nullptr, 0);
  fe->root->AddChild(briefing);
  // Loading the events for mission 8 leaves the briefing stopped, in state 1, with the stop lamp
  // lit.
  briefing->LoadMapEvents(8);
  const auto shown = [briefing](const char* lamp) { return briefing->FindChild(lamp)->IsShown(); };
  EXPECT_EQ(briefing->State(), 1);
  EXPECT_TRUE(shown("ledstop"));
  briefing->Beginning();
  EXPECT_TRUE(shown("ledbeg"));
  EXPECT_FALSE(shown("ledstop"));
  // Beginning holds state 5 for 500 ms. At 499 ms it is still there, and the next 1 ms switches it
  // to playing, state 2.
  briefing->Tick(499);
  EXPECT_EQ(briefing->State(), 5);
  briefing->Tick(1);
  EXPECT_EQ(briefing->State(), 2);
  EXPECT_TRUE(shown("ledplay"));
  EXPECT_FALSE(shown("ledbeg"));
  // The tick that starts playing counts towards the first blink.
  briefing->Tick(665);
  EXPECT_TRUE(shown("ledplay"));
  briefing->Tick(1);
  EXPECT_FALSE(shown("ledplay"));
  briefing->Tick(333);
  EXPECT_FALSE(shown("ledplay"));
  briefing->Tick(1);
  EXPECT_TRUE(shown("ledplay"));
  // Pausing lights the stop lamp and puts out the play lamp.
  briefing->Pause();
  EXPECT_TRUE(shown("ledstop"));
  EXPECT_FALSE(shown("ledplay"));
  // The "arm" hot spot leads to state 11.
  clickOn(briefing, "arm");
  EXPECT_EQ(switcher->state, 11);
  EXPECT_EQ(slept, 2000u) << "beginning and pause hold the loop a second each";
  // Removes the hook so later tests no longer write to this test's local counter.
  SetCampaignSleepHook(nullptr);
}

}  // namespace
