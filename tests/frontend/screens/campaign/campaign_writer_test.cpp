/*
 * Tests the campaign state's writers through the CampaignTest fixture: the client loadout file,
 * the campaign save as text and as a file, and reading a save back. Each test fills pod slots,
 * ravens, tanks, storage or market from catalogue prototypes and then either compares exact bytes
 * or reads the result into a fresh CampaignState prepared by ResetSquad. The save tests require
 * that a save which is read and saved again comes out byte-identical, and that a failed write
 * leaves files already on disk untouched.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/os/file.h"
#include "tests/frontend/screens/campaign/campaign_fixture.h"

namespace {

using campaigntest::CampaignTest;

// Looks up the prototype by type name: the id from IdOf is one above the prototype index. The
// clone's count is then set, so callers get a stack of any size.
std::unique_ptr<InventoryItem> typeItem(CampaignState& s, const char* etype, int32_t count) {
  auto item = CloneItem(*s.catalogue.Prototype(s.catalogue.IdOf(etype) - 1));
  item->SetCount(count);
  return item;
}

TEST_F(CampaignTest, LoadoutFileByteForByte) {
  state->LoadCatalogue();
  state->scriptFile = "mission1.vrx";
  PodLoadout& slot = state->PodSlot(1);
  slot.status = kSlotFull;
  slot.SetPilot(std::make_unique<PilotItem>(0, kCategoryPilot, "Kell", 1.0, false, false, 60, 55,
                                            70, 40, 65));
  auto pod = typeItem(*state, "E_POD_MK2", 1);
  // The clone is an InventoryItem; the static_cast hands it over as a VehicleItem, which relies on
  // the E_POD_MK2 prototype being a vehicle.
  slot.SetVehicle(std::unique_ptr<VehicleItem>(static_cast<VehicleItem*>(pod.release())));
  slot.model = 2;
  auto bomb = typeItem(*state, "M_BOMB", 1);
  slot.Add(*bomb);
  state->PodSlot(2).status = kSlotLocked;  // manned slots without a pilot are left out
  state->ravenCount = 2;
  state->Ravens().Add(*typeItem(*state, "E_RAVEN", 2));
  state->Ravens().Add(*typeItem(*state, "M_BOMB", 4));

  // The loadout name comes from scriptFile, so mission1.vrx becomes mission1.cfg. Pod modules are
  // written as "name,0" and raven cargo as "name,count,0". The E_RAVEN units themselves get no
  // line; only RAVENS=2, taken from ravenCount, appears.
  ASSERT_TRUE(state->WriteClientLoadout());
  EXPECT_EQ(test_support::readText(dir / "mission1.cfg"),
            "POD_SLOT_BEGIN\r\n"
            "PILOT=Kell,1.000000,60,55,70,40,65,3104,0\r\n"
            "UNIQUE=0\r\n"
            "MODEL=2\r\n"
            "M_BOMB,0\r\n"
            "POD_SLOT_END\r\n"
            "RAVEN_BEGIN\r\n"
            "M_BOMB,4,0\r\n"
            "RAVEN_END\r\n"
            "RAVENS=2\r\n");

  // A state with no slots filled still writes the empty raven block. The names "ab" and "" are
  // refused with false.
  CampaignState empty;
  empty.scriptFile = "m2.vrx";
  ASSERT_TRUE(empty.WriteClientLoadout());
  EXPECT_EQ(test_support::readText(dir / "m2.cfg"), "RAVEN_BEGIN\r\nRAVEN_END\r\n");
  empty.scriptFile = "ab";
  EXPECT_FALSE(empty.WriteClientLoadout());
  empty.scriptFile.clear();
  EXPECT_FALSE(empty.WriteClientLoadout());
}

TEST_F(CampaignTest, SaveReadSaveIsByteIdentical) {
  // The return value is ignored; the following checks show the state was left as it was.
  state->ReadCampaignFile("script.scr", false);  // absent: nothing changes
  dir.write("script.scr", campaign_files::sampleCampaignScript());
  ASSERT_TRUE(state->ReadCampaignFile("script.scr", false));
  ASSERT_TRUE(state->WriteCampaignSave("a.sav", "First save"));
  const std::string first = test_support::readText(dir / "a.sav");
  EXPECT_EQ(first.rfind("FDESCNAME=First save\r\nNAME=Commander Vale\r\n", 0), 0u);
  EXPECT_NE(first.find("ADD_PILOT_TO_MARKET=Rhea Calloway,0.900000,"), std::string::npos);
  EXPECT_NE(first.find("PILOT=Tomas Reed,1.200000,50,50,0,50,0,1440,0\r\n"), std::string::npos);
  EXPECT_NE(first.find("RAVENS=2\r\n"), std::string::npos);
  EXPECT_NE(first.find("TANKS=2\r\n"), std::string::npos);
  // Every line ends in CR LF, so a bare "\n\n" never occurs; the blank lines between sections
  // appear as "\r\n\r\n\r\n".
  EXPECT_EQ(first.find("\n\n"), std::string::npos);
  EXPECT_NE(first.find("ADD_STORAGE_END\r\n\r\n\r\nPOD_SLOT_BEGIN"), std::string::npos);

  CampaignState loaded;
  // ResetSquad gives every slot its default status before the save overwrites the slots it
  // mentions.
  loaded.ResetSquad();
  ASSERT_TRUE(loaded.ReadCampaignFile("a.sav", false));
  EXPECT_EQ(loaded.Money(), state->Money());
  ASSERT_TRUE(loaded.WriteCampaignSave("b.sav", "First save"));
  EXPECT_EQ(test_support::readText(dir / "b.sav"), first);
  EXPECT_TRUE(moneyLines().size() > 0);

  // Without a description there is no FDESCNAME line; a description cannot
  // add lines.
  EXPECT_EQ(loaded.CampaignSaveText(nullptr).rfind("NAME=", 0), 0u);
  // Each CR and LF in the description becomes a space, so "two\r\nlines" turns into "two  lines"
  // with two spaces and stays on one line.
  EXPECT_EQ(loaded.CampaignSaveText("two\r\nlines").rfind("FDESCNAME=two  lines\r\nNAME=", 0), 0u);
}

TEST_F(CampaignTest, SaveShapesOfSlotsRavensAndModules) {
  state->LoadCatalogue();
  state->ResetSquad();
  PodLoadout& slot = state->PodSlot(0);
  slot.status = kSlotMustHave;
  slot.SetPilot(std::make_unique<PilotItem>(*state->playerPilot));
  auto pod = typeItem(*state, "E_POD_MK3", 1);
  slot.SetVehicle(std::unique_ptr<VehicleItem>(static_cast<VehicleItem*>(pod.release())));
  slot.model = 3;
  auto repairs = typeItem(*state, "M_REPAIR", 3);
  static_cast<ModuleItem&>(*repairs).loadQuantity = 3;
  slot.Add(*repairs);
  state->PodSlot(1).status = kSlotEmpty;
  // With a null description the text begins with NAME=. The player's own pilot is written as
  // PILOT=PLAYER, and the three repair units in the slot appear as three identical lines.
  const std::string text = state->CampaignSaveText(nullptr);
  EXPECT_NE(text.find("RAVEN_BEGIN\r\nRAVEN_END\r\nRAVENS=0\r\n"), std::string::npos);
  EXPECT_NE(text.find("POD_SLOT_BEGIN\r\nMUST_HAVE\r\nPILOT=PLAYER\r\nUNIQUE=0\r\nMODEL=3\r\n"
                      "SET\r\nUSER\r\n9,0\r\n9,0\r\n9,0\r\nPOD_SLOT_END\r\n"
                      "POD_SLOT_BEGIN\r\nEMPTY\r\nPOD_SLOT_END\r\n"),
            std::string::npos);
  // The slot's pod and its repair modules also appear in the storage section, each with a count
  // and a figure after it.
  EXPECT_NE(text.find("ADD_STORAGE_BEGIN\r\nE_POD_MK3,1,50000\r\n9,3,800\r\nADD_STORAGE_END\r\n"),
            std::string::npos);

  // Reading it back leaves the unused slots as the squad reset made them.
  CampaignState back;
  back.ResetSquad();
  back.ReadCampaignText(text.data(), text.size(), false);
  // Slot 7 is absent from the text, so it keeps the kSlotNotAvailable status that ResetSquad gave
  // it.
  EXPECT_EQ(back.PodSlot(7).status, kSlotNotAvailable);
  EXPECT_EQ(back.PodSlot(0).TotalCount(), 3);
  EXPECT_EQ(back.PodSlot(0).Vehicle()->etype, "E_POD_MK3");
}

// Whatever a stack can hold comes back from a save as it was written.
TEST_F(CampaignTest, LargeStacksComeBackWhole) {
  state->LoadCatalogue();
  state->ResetSquad();
  // Stacks of 30000 and of kMaxUnits go into storage, market and tanks. Every one must come back
  // with the same count.
  state->Storage().Add(*typeItem(*state, "M_REPAIR", 30000));
  state->Market().Add(*typeItem(*state, "M_BOMB", 30000));
  state->Storage().Add(*typeItem(*state, "E_RAVEN", kMaxUnits));
  state->tanksWanted = 30000;
  state->Tanks().Add(*typeItem(*state, "E_HTANK", 30000));
  ASSERT_TRUE(state->WriteCampaignSave("big.sav", "Big"));

  CampaignState back;
  back.ResetSquad();
  ASSERT_TRUE(back.ReadCampaignFile("big.sav", false));
  EXPECT_EQ(units(back.Storage(), "Repair Kit"), 30000);
  EXPECT_EQ(units(back.Market(), "Proximity Mine"), 30000);
  EXPECT_EQ(units(back.Storage(), "Raven"), kMaxUnits);
  EXPECT_EQ(back.Tanks().TotalCount(), 30000);
  // The HoverTanks come back only in Tanks and never in storage.
  EXPECT_EQ(units(back.Storage(), "HoverTank"), 0);
  EXPECT_EQ(back.Money(), state->Money()) << "owned units are not bought again";
  // gtest evaluates the streamed message only on failure, so front() is called only when playerDbg
  // has an entry.
  EXPECT_TRUE(playerDbg.empty()) << playerDbg.front();
}

TEST_F(CampaignTest, SavesAreWholeOrNotAtAll) {
  state->LoadCatalogue();
  ASSERT_TRUE(state->WriteCampaignSave("x.sav", "Keep"));
  const std::string before = test_support::readText(dir / "x.sav");
  std::filesystem::create_directory(dir / "locked");
  dir.write("locked/y.sav", "old");
  // With only read and execute on the directory, no new file can be created in it. Root ignores
  // these bits, so the check runs only for other users.
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_read |
                                                   std::filesystem::perms::owner_exec);
  if (::geteuid() != 0) {
    EXPECT_FALSE(state->WriteCampaignSave("locked/y.sav", "New"));
    EXPECT_EQ(test_support::readText(dir / "locked/y.sav"), "old");
  }
  // Write permission is restored so the temporary directory can be removed afterwards.
  std::filesystem::permissions(dir / "locked", std::filesystem::perms::owner_all);
  // Missing parent directories are not created: the write fails and nothing appears.
  EXPECT_FALSE(state->WriteCampaignSave("missing/dir/z.sav", "New"));
  EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
  EXPECT_EQ(test_support::readText(dir / "x.sav"), before);
}

}  // namespace
