#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

#include "tests/frontend/screens/campaign/campaign_fixture.h"

namespace {

using campaigntest::CampaignTest;

bool has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(CampaignTest, KeywordLines) {
  ASSERT_TRUE(read("s.txt",
                   "NAME=Vale, of [the] Hills\nSHUTDOWN=Bye now\nRANK=4\nMAX_TANKS=3\n"
                   "CAN_SHOP=yes\nCAN_ARM=SELF\nSET_MONEY=1000\nADD_MONEY=250\n"
                   "PRIMARY_END_GAME=2\nSECONDARY_END_GAME=7\nEVENTSFILE=brief.evt\n"
                   "SCRIPTFILE=m1.vrx\nUNKNOWN=1\nFDESCNAME=ignored\n"));
  EXPECT_EQ(state->playerName, "Vale  of  the  Hills");
  EXPECT_EQ(state->shutdownText, "Bye now");
  EXPECT_TRUE(state->shutdownSet);
  EXPECT_EQ(state->rank, 4);
  EXPECT_EQ(state->maxTanks, 3);
  EXPECT_FALSE(state->canShop);  // only "YES" in capitals
  EXPECT_EQ(state->canArm, 1);
  EXPECT_EQ(state->Money(), 1250);
  EXPECT_TRUE(has(moneyLines(), "Money: Adding 250 to credits.  Current credits: 1250\n"));
  EXPECT_EQ(state->primaryEndGame, 2);
  EXPECT_EQ(state->secondaryEndGame, 7);
  EXPECT_EQ(state->eventsFile, "brief.evt");
  EXPECT_EQ(state->scriptFile, "m1.vrx");

  ASSERT_TRUE(read("t.txt", "CAN_SHOP=YES\nCAN_ARM=YES\n"));
  EXPECT_TRUE(state->canShop);
  EXPECT_EQ(state->canArm, 2);
  ASSERT_TRUE(read("u.txt", "CAN_ARM=no\n"));
  EXPECT_EQ(state->canArm, 0);
}

TEST_F(CampaignTest, MissionFileNamesMustBeBare) {
  for (const char* bad : {"..\\evil.vrx", "a/b.vrx", "two words.vrx", "x;y", "a,b", "[x]",
                          "..", "C:x"}) {
    playerDbg.clear();
    ASSERT_TRUE(read("s.txt", std::string("SCRIPTFILE=") + bad + "\nEVENTSFILE=" + bad + "\n"));
    EXPECT_EQ(state->scriptFile, "") << bad;
    EXPECT_EQ(state->eventsFile, "") << bad;
    EXPECT_EQ(playerDbg.size(), 2u) << bad;
  }
  ASSERT_TRUE(read("s.txt", "SCRIPTFILE=" + std::string(80, 'a') + "\n"));
  EXPECT_EQ(state->scriptFile, "");

  // The squad's file goes beside the script with the extension cfg: never
  // over the game's own files, nor over the script itself.
  for (const char* taken :
       {"game.vrx", "GAME.VRX", "gamesout.vrx", "skirmish.abc", "vr.vrx", "m1.cfg", "abc"}) {
    ASSERT_TRUE(read("s.txt", std::string("SCRIPTFILE=") + taken + "\n"));
    EXPECT_EQ(state->scriptFile, "") << taken;
  }
  ASSERT_TRUE(read("s.txt", "SCRIPTFILE=games.vrx\n"));
  EXPECT_EQ(state->scriptFile, "games.vrx");
}

TEST_F(CampaignTest, QuietReadsKeepMoneyAndStock) {
  ASSERT_TRUE(read("s.txt", "SET_MONEY=500\nSET_MARKET_BEGIN\n0,2,100\nSET_MARKET_END\n"));
  ASSERT_EQ(state->Market().Size(), 1u);
  ASSERT_TRUE(read("q.txt",
                   "SET_MONEY=9\nADD_MONEY=9\nSET_MARKET_BEGIN\n6,1,1\nSET_MARKET_END\n"
                   "ADD_PILOT_TO_MARKET=Q,1,1,1,1,1,1,1,0\nADD_PILOTS_TO_STORAGE=2\nRANK=6\n",
                   true));
  EXPECT_EQ(state->Money(), 500);
  ASSERT_EQ(state->Market().Size(), 1u);
  EXPECT_EQ(state->Market().At(0)->name, "Pulse Laser");
  EXPECT_EQ(state->Storage().Size(), 0u);
  EXPECT_EQ(state->rank, 6);  // the rest applies
}

TEST_F(CampaignTest, MarketAndStorageLines) {
  ASSERT_TRUE(read("s.txt",
                   "SET_MARKET_BEGIN\n7,2,3500\nE_POD_MK1,1,21000\nE_NOPE,1,5\nSET_MARKET_END\n"
                   "SET_STORAGE_BEGIN\n0,3\n9,1,700\n9,1\nE_NOPE,4\n99,1\nSET_STORAGE_END\n"));
  // Missile racks: two copies of the prototype, four missiles each.
  EXPECT_EQ(units(state->Market(), "Missile Rack"), 8);
  EXPECT_EQ(state->Market().Find("Missile Rack")->price, 3500);
  EXPECT_EQ(state->Market().Find("Voran Pod Mark I")->kind, kVehicleItem);
  EXPECT_EQ(units(state->Storage(), "Pulse Laser"), 3);
  // Three fields change the catalogue's price for every later copy.
  EXPECT_EQ(state->catalogue.Prototype(9)->price, 700);
  EXPECT_EQ(units(state->Storage(), "Repair Kit"), 2);
  EXPECT_TRUE(has(playerDbg, "Bad EType In script. - E_NOPE,1,5"));
  EXPECT_TRUE(has(playerDbg, "Bad EType In script. - E_NOPE,4"));
  EXPECT_EQ(playerDbg.size(), 3u);
  // A name the catalogue does not know stands for no other type: nothing
  // joins, and no type takes its price.
  EXPECT_EQ(state->Market().Size(), 2u);
  EXPECT_EQ(state->Storage().Size(), 2u);
  for (int32_t i = 0; state->catalogue.Prototype(i); i++)
    EXPECT_NE(state->catalogue.Prototype(i)->price, 5) << state->catalogue.Prototype(i)->name;
  EXPECT_TRUE(state->stockReady);
}

TEST_F(CampaignTest, SaveCountsAreUnits) {
  // The same storage line: copies of the prototype in a script, units in a
  // save (a file that carries FDESCNAME).
  ASSERT_TRUE(read("s.txt", "SET_STORAGE_BEGIN\n7,3\nSET_STORAGE_END\n"));
  EXPECT_EQ(units(state->Storage(), "Missile Rack"), 12);
  ASSERT_TRUE(read("a.sav", "FDESCNAME=Mine\nSET_STORAGE_BEGIN\n7,3\nSET_STORAGE_END\n"));
  EXPECT_EQ(units(state->Storage(), "Missile Rack"), 3);
}

TEST_F(CampaignTest, SalvageOnlyAfterAWonOrLaunchedMission) {
  const std::string results =
      "SET_SALVAGE_BEGIN\n0,2\n10,1\nE_HTANK,1\nSET_SALVAGE_END\n"
      "ADD_PILOT_TO_SALVAGE=Ivo,1,1,1,1,1,1,1,0\nADD_PILOT_TO_SALVAGE=New Player,1,1,1,1,1,1,1,0\n";
  state->ResetSquad();
  ASSERT_TRUE(read("r.txt", "PRIMARY_END_GAME=0\n" + results));
  EXPECT_TRUE(state->Salvage().Empty());
  ASSERT_TRUE(read("r.txt", "PRIMARY_END_GAME=1\n" + results));
  EXPECT_EQ(units(state->Salvage(), "Pulse Laser"), 2);
  EXPECT_EQ(state->Salvage().Find("Proximity Mine"), nullptr);  // M_BOMB is never salvage
  EXPECT_EQ(units(state->Salvage(), "HoverTank"), 1);
  EXPECT_NE(state->Salvage().Find("Ivo"), nullptr);
  EXPECT_EQ(state->Salvage().Find("New Player"), nullptr);  // the player's own name
  state->primaryEndGame = 0;
  state->MarkMissionLaunched();
  ASSERT_TRUE(read("r2.txt", "SET_SALVAGE_BEGIN\n0,1\nSET_SALVAGE_END\n"));
  EXPECT_EQ(units(state->Salvage(), "Pulse Laser"), 1);
}

TEST_F(CampaignTest, ResultsFileResetsTheOutcomeAndWaitsForItsEnd) {
  state->primaryEndGame = 1;
  state->secondaryEndGame = 3;
  // The front end reads the results by a path: once, without the marker.
  dir.write("gamesout.cfg", "ADD_MONEY=10\r\n");
  ASSERT_TRUE(state->ReadCampaignFile(".\\gamesout.cfg", false));
  EXPECT_EQ(slept, 0u);
  EXPECT_EQ(state->primaryEndGame, -1);
  EXPECT_EQ(state->secondaryEndGame, 0);

  // Under the bare name it must end with its end marker; ten tries.
  dir.write("GAMESOUT.CFG", "PRIMARY_END_GAME=1\r\n");
  EXPECT_FALSE(state->ReadCampaignFile("GAMESOUT.CFG", false));
  EXPECT_EQ(slept, 10u * 2000);
  EXPECT_TRUE(has(trace, "SLAPI::FLOAD completely failed!\n"));
  dir.write("GAMESOUT.CFG", "END\r\n");  // shorter than the marker
  EXPECT_FALSE(state->ReadCampaignFile("GAMESOUT.CFG", false));
  dir.write("GAMESOUT.CFG", "PRIMARY_END_GAME=1\r\nEND_GAMESOUT.CFG\r\n");
  slept = 0;
  EXPECT_TRUE(state->ReadCampaignFile("GAMESOUT.CFG", false));
  EXPECT_EQ(slept, 0u);
  EXPECT_EQ(state->primaryEndGame, 1);
  EXPECT_FALSE(state->ReadCampaignFile("missing.txt", false));
}

TEST_F(CampaignTest, TanksTakenOrBought) {
  state->SetMoney(100000);
  ASSERT_TRUE(read("s.txt", "TANKS=2\n"));  // none owned: two bought one by one
  EXPECT_EQ(units(state->Tanks(), "HoverTank"), 2);
  EXPECT_EQ(state->Money(), 100000 - 2 * 12000);
  EXPECT_EQ(moneyLines().back(), "Money: Purchasing HoverTank at $12000.  Current credits: 76000\n");
  EXPECT_EQ(state->tankCount, 0);

  CampaignState fresh;
  fresh.SetMoney(100000);
  fresh.catalogueLoaded = false;
  dir.write("t.txt", campaign_files::crlf("SET_STORAGE_BEGIN\nE_HTANK,1\nSET_STORAGE_END\nTANKS=3\n"));
  ASSERT_TRUE(fresh.ReadCampaignFile("t.txt", false));
  EXPECT_EQ(units(fresh.Tanks(), "HoverTank"), 3);
  EXPECT_EQ(fresh.tankCount, 3);
  EXPECT_EQ(fresh.Storage().Find("HoverTank"), nullptr);
  EXPECT_EQ(fresh.Money(), 100000 - 2 * 12000);
  EXPECT_EQ(moneyLines().back(),
            "Money: Purchasing 2 HoverTanks at $12000.  Current credits: 76000\n");
}

TEST_F(CampaignTest, RavensTakenOrBought) {
  state->SetMoney(50000);
  ASSERT_TRUE(read("s.txt", "RAVENS=3\n"));  // none owned: exactly one bought
  EXPECT_EQ(units(state->Ravens(), "Raven"), 1);
  EXPECT_EQ(state->Money(), 50000 - 18000);
  EXPECT_EQ(moneyLines().back(), "Money: Purchasing Raven at $18000.  Current credits: 32000\n");

  CampaignState fresh;
  dir.write("t.txt", campaign_files::crlf("SET_STORAGE_BEGIN\nE_RAVEN,2\n9,2\nSET_STORAGE_END\n"
                                          "RAVEN_BEGIN\nSET\nM_REPAIR,1\nUSER\n"
                                          "M_REPAIR,5\nRAVEN_END\nRAVENS=3\n"));
  ASSERT_TRUE(fresh.ReadCampaignFile("t.txt", false));
  EXPECT_EQ(fresh.Money(), 0);
  // The cargo is taken from storage as far as it goes; the owned ravens
  // join it.
  EXPECT_EQ(units(fresh.Ravens(), "Repair Kit"), 2);
  EXPECT_TRUE(fresh.Ravens().Find("Repair Kit")->marked);
  EXPECT_EQ(units(fresh.Storage(), "Repair Kit"), 0);
  EXPECT_EQ(units(fresh.Ravens(), "Raven"), 2);
  EXPECT_EQ(fresh.ravenCount, 2);
  // A new raven block does not throw the loaded ravens and cargo away:
  // they go back to storage.
  dir.write("u.txt", campaign_files::crlf("ADD_STORAGE_BEGIN\nADD_STORAGE_END\nRAVEN_BEGIN\nRAVEN_END\n"));
  ASSERT_TRUE(fresh.ReadCampaignFile("u.txt", false));
  EXPECT_TRUE(fresh.Ravens().Empty());
  EXPECT_EQ(units(fresh.Storage(), "Raven"), 2);
  EXPECT_EQ(units(fresh.Storage(), "Repair Kit"), 2);
  EXPECT_FALSE(fresh.Storage().Find("Repair Kit")->marked);
  EXPECT_EQ(fresh.ravenCount, 0);
}

TEST_F(CampaignTest, PodSlotBlocksAndThePostLoadPass) {
  state->SetName("Vale");
  state->ResetSquad();
  state->SetMoney(100000);
  ASSERT_TRUE(read("s.txt",
                   "SET_STORAGE_BEGIN\nE_POD_MK2,1\nE_POD_MK1,2\n0,2\n9,1\nSET_STORAGE_END\n"
                   "ADD_PILOT_TO_STORAGE=Ada,1.0,50,50,0,50,0,0,0\n"
                   "POD_SLOT_BEGIN\nMUST_HAVE\nPILOT=PLAYER\nMODEL=2\nSET\nM_PULSE,0\nUSER\n"
                   "M_HSHIELD,1\nE_POD_MK1,0\nM_PULSE\nPOD_SLOT_END\n"
                   "POD_SLOT_BEGIN\nLOCKED\nMODEL=3\nUNIQUE=1\nPOD_SLOT_END\n"
                   "POD_SLOT_BEGIN\nEMPTY\nMODEL=1\nPOD_SLOT_END\n"
                   "POD_SLOT_BEGIN\nFULL\nPILOT=Bo,0.5,1,1,1,1,1,0,1\nPOD_SLOT_END\n"));
  const PodLoadout& player = state->PodSlot(0);
  EXPECT_EQ(player.status, kSlotMustHave);
  ASSERT_TRUE(player.Pilot());
  EXPECT_EQ(player.Pilot()->name, "Vale");
  EXPECT_TRUE(player.PilotLocked());
  ASSERT_TRUE(player.Vehicle());
  EXPECT_EQ(player.Vehicle()->etype, "E_POD_MK2");  // taken from storage, not bought
  EXPECT_FALSE(player.Vehicle()->held);
  EXPECT_EQ(units(player, "Pulse Laser"), 1);
  EXPECT_TRUE(player.Find("Pulse Laser")->marked);
  EXPECT_TRUE(player.Find("Shield Booster")->held);
  EXPECT_EQ(units(state->Storage(), "Pulse Laser"), 1);
  // A pod named on a slot item line is refused by the bays and stays owned;
  // the empty slot's pod goes back too, and slot 3 takes one of them.
  EXPECT_EQ(player.Find("Voran Pod Mark I"), nullptr);
  EXPECT_EQ(units(state->Storage(), "Voran Pod Mark I"), 1);

  // Slot 1: no pod in storage for MODEL=3, so one is bought; the first
  // stored pilot mans it.
  const PodLoadout& locked = state->PodSlot(1);
  ASSERT_TRUE(locked.Vehicle());
  EXPECT_TRUE(locked.Vehicle()->held);
  EXPECT_TRUE(locked.unique);
  ASSERT_TRUE(locked.Pilot());
  EXPECT_EQ(locked.Pilot()->name, "Ada");
  EXPECT_EQ(state->Storage().Find("Ada"), nullptr);
  EXPECT_TRUE(has(moneyLines(), "Money: Purchasing VoranPod at $50000.  Current credits: 50000\n"));

  EXPECT_EQ(state->PodSlot(2).Vehicle(), nullptr);  // empty slots hold no pod

  // Slot 3: a held pilot from its record is locked; its pod comes from the
  // catalogue position of its model, free.
  const PodLoadout& full = state->PodSlot(3);
  ASSERT_TRUE(full.Pilot());
  EXPECT_TRUE(full.PilotLocked());
  ASSERT_TRUE(full.Vehicle());
  EXPECT_EQ(full.Vehicle()->etype, "E_POD_MK1");
  EXPECT_EQ(state->UsedPodSlots(), 3);
}

TEST_F(CampaignTest, DefaultStockAndNewPilotsForUnmannedSlots) {
  state->SetMoney(0);
  ASSERT_TRUE(read("s.txt", "POD_SLOT_BEGIN\nFULL\nPOD_SLOT_END\n"));
  EXPECT_EQ(units(state->Storage(), "Missile Rack"), 50 * 4);
  EXPECT_EQ(units(state->Storage(), "Raven"), 50);
  int32_t pilots = 0;
  for (const auto& item : state->Storage().Items()) pilots += item->IsPilot();
  EXPECT_EQ(pilots, 10 - 1);  // one went into the slot
  EXPECT_TRUE(state->PodSlot(0).Pilot());
  EXPECT_EQ(state->Money(), 0);

  // No pilot anywhere: a new one is bought.
  CampaignState bare;
  dir.write("t.txt", campaign_files::crlf(
                         "SET_STORAGE_BEGIN\nSET_STORAGE_END\nPOD_SLOT_BEGIN\nLOCKED\nPOD_SLOT_END\n"));
  ASSERT_TRUE(bare.ReadCampaignFile("t.txt", false));
  ASSERT_TRUE(bare.PodSlot(0).Pilot());
  EXPECT_LT(bare.Money(), 0);
  EXPECT_EQ(moneyLines().back().rfind("Money: Purchasing a *new* Pilot for ", 0), 0u);
}

TEST_F(CampaignTest, NinthPodSlotIsRefused) {
  std::string text;
  for (int i = 0; i < 9; i++) text += "POD_SLOT_BEGIN\nEMPTY\nPOD_SLOT_END\n";
  ASSERT_TRUE(read("s.txt", "SET_STORAGE_BEGIN\nSET_STORAGE_END\n" + text));
  EXPECT_TRUE(has(playerDbg, "Too many player pods in script."));
  EXPECT_EQ(state->PodSlot(7).status, kSlotEmpty);
}

TEST_F(CampaignTest, EnsurePlayerPodPrefersMarkTwo) {
  state->ResetSquad();
  ASSERT_TRUE(read("s.txt", "SET_STORAGE_BEGIN\nE_POD_MK1,1\nE_POD_MK3,1\nSET_STORAGE_END\n"));
  state->EnsurePlayerPod();
  EXPECT_EQ(state->PodSlot(0).model, 1);
  EXPECT_EQ(state->PodSlot(0).status, kSlotMustHave);
  EXPECT_TRUE(state->PodSlot(0).PilotLocked());
  state->EnsurePlayerPod();  // the Mark III is next; the Mark I goes back
  EXPECT_EQ(state->PodSlot(0).model, 3);
  EXPECT_EQ(units(state->Storage(), "Voran Pod Mark I"), 1);

  CampaignState broke;
  broke.LoadCatalogue();
  broke.EnsurePlayerPod();
  EXPECT_EQ(broke.PodSlot(0).model, 1);
  EXPECT_TRUE(broke.PodSlot(0).Vehicle()->held);
  EXPECT_EQ(broke.Money(), -20000);
}

// A slot's model names a pod mark; a number that names none leaves the
// slot's model alone, so nothing but a pod ever lands in a pod slot.
TEST_F(CampaignTest, PodSlotsOnlyEverHoldPods) {
  state->ResetSquad();
  for (const char* model : {"4", "0", "-1", "12", "2147483647"}) {
    SCOPED_TRACE(model);
    ASSERT_TRUE(read("m.txt", std::string("POD_SLOT_BEGIN\nFULL\nMODEL=") + model +
                                  "\nPILOT=Ann,1,50,50,0,50,0,0,0\nPOD_SLOT_END\n"));
    const PodLoadout& slot = state->PodSlot(0);
    ASSERT_NE(slot.Vehicle(), nullptr);
    EXPECT_EQ(slot.Vehicle()->etype.rfind("E_POD_MK", 0), 0u) << slot.Vehicle()->etype;
    EXPECT_EQ(slot.model, 1);
    state->ResetSquad();
  }

  // A catalogue whose pod types are not vehicles: no pod is made from them.
  auto types = campaign_files::sampleModuleTypes();
  for (auto& t : types) {
    if (t.etype.rfind("E_POD_MK", 0) == 0) t.letter = 'S';
  }
  dir.write("Modules.dat", campaign_files::modulesDat(types));
  CampaignState odd;
  odd.LoadCatalogue();
  odd.ResetSquad();
  odd.EnsurePlayerPod();
  EXPECT_EQ(odd.PodSlot(0).Vehicle(), nullptr);
  EXPECT_EQ(odd.Money(), 0);
}

TEST_F(CampaignTest, HostileFilesEndQuickly) {
  const auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(read("h.txt",
                   "TANKS=2147483647\nRAVENS=999999999999\nADD_PILOTS_TO_MARKET=100000\n"
                   "SET_STORAGE_BEGIN\n0,99999999999\n1,-5,-7\n999999,1\nSET_STORAGE_END\n"
                   "SET_MONEY=-99999999999\nADD_MONEY=-99999999999\nMISSION=2147483647\n"
                   "CLAN=-2147483648\nPOD_SLOT_BEGIN\nMODEL=-1\nPILOT=,,,,,,,,\n0\nPOD_SLOT_END\n"
                   "RAVEN_BEGIN\n0,99999999\nRAVEN_END\n"));
  EXPECT_EQ(state->Money(), INT32_MIN);
  // One stack as full as it gets, less what the ravens took aboard.
  EXPECT_GT(units(state->Storage(), "Pulse Laser"), kMaxUnits - 1000);
  EXPECT_FALSE(playerDbg.empty());
  // No catalogue at all: every item line is refused, nothing breaks.
  std::filesystem::remove(dir / "Modules.dat");
  CampaignState empty;
  dir.write("e.txt", campaign_files::sampleCampaignScript());
  EXPECT_TRUE(empty.ReadCampaignFile("e.txt", false));
  EXPECT_FALSE(empty.catalogueLoaded);
  EXPECT_EQ(empty.CampaignSaveText(nullptr).find("SET_STORAGE_BEGIN\r\nSET_STORAGE_END"),
            empty.CampaignSaveText(nullptr).find("SET_STORAGE_BEGIN"));
  // A short results file.
  dir.write("gamesout.cfg", "PRIMARY");
  EXPECT_TRUE(state->ReadCampaignFile(".\\gamesout.cfg", false));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
}

}  // namespace
