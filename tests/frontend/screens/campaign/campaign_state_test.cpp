/*
 * Checks the campaign code below the reader: the fixed-column module catalogue parser, the seeded
 * name bag, the clan and mission library tables, squad reset, salaries and salvage, saturating
 * money, pilot name choice and pilot record text, and mission library logging. Plain TEST cases
 * build their objects directly. CampaignTest cases run inside the fixture's fresh directory, with
 * the sample Modules.dat and names.txt written and the hooks recording trace and debug lines. The
 * library tests write real .slb files with slb_writer so that logging, inventory reads and the
 * duplicate-file stop go through SLAPI.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "frontend/screens/campaign/text_utils.h"
#include "tests/frontend/screens/campaign/campaign_fixture.h"
#include "tools/slb/slb_writer.h"

namespace {

using campaigntest::CampaignTest;
using campaign_files::ModuleType;

// Views the string's characters as bytes without copying, so the span is only valid while the
// string lives.
std::span<const uint8_t> bytes(const std::string& s) {
  return {reinterpret_cast<const uint8_t*>(s.data()), s.size()};
}

// One type goes through modulesDat and Parse. The count of 4 also becomes loadQuantity, and the
// seventh field becomes Limit(0). IdOf is case-sensitive. A negative position still gives the
// first type's price. Positions past the end give a null prototype and an empty description.
TEST(Catalogue, FixedColumns) {
  ModuleCatalogue catalogue;
  ModuleType t{1, "Missile Rack", "M_MISSILE", 4, 3000, 'X', 3, 20, "Four guided missiles."};
  const std::string text = campaign_files::modulesDat({t});
  EXPECT_EQ(catalogue.Parse(bytes(text)), 1);
  const auto& item = static_cast<const ModuleItem&>(*catalogue.Prototype(0));
  EXPECT_EQ(item.id, 1);
  EXPECT_EQ(item.name, "Missile Rack");
  EXPECT_EQ(item.etype, "M_MISSILE");
  EXPECT_EQ(item.count, 4);
  EXPECT_EQ(item.loadQuantity, 4);
  EXPECT_EQ(item.price, 3000);
  EXPECT_EQ(item.category, kCategoryExplosive);
  EXPECT_EQ(item.catalogueValue, 20);
  EXPECT_EQ(catalogue.Limit(0), 3);
  EXPECT_STREQ(catalogue.Description(0), "Four guided missiles.");
  EXPECT_EQ(catalogue.IdOf("M_MISSILE"), 1);
  EXPECT_EQ(catalogue.IdOf("m_missile"), -1);
  EXPECT_EQ(catalogue.PriceAt(-3), 3000);
  EXPECT_EQ(catalogue.Prototype(1), nullptr);
  EXPECT_STREQ(catalogue.Description(5), "");
}

// The debug hook gathers the parser's complaints, and it is cleared at the end so that later tests
// do not write into this vector.
TEST(Catalogue, LettersSpillsAndBrokenLines) {
  std::vector<std::string> dbg;
  SetPlayerDebugHook([&](const char* t) { dbg.push_back(t); });
  struct Case {
    char letter;
    int32_t category;
  } letters[] = {{'D', 1}, {'E', 2}, {'X', 4}, {'P', 8}, {'S', 16},
                 {'V', 32}, {'T', 128}, {'M', 256}, {'Q', 0}};
  // Each letter maps to its own category bit, an unknown letter such as 'Q' maps to 0, and only
  // 'V' makes a vehicle rather than a module.
  for (const Case& c : letters) {
    ModuleCatalogue catalogue;
    ModuleType t{1, "Thing", "M_THING", 1, 10, c.letter, 0, 0, ""};
    catalogue.Parse(bytes(campaign_files::modulesDat({t})));
    ASSERT_EQ(catalogue.Size(), 1u) << c.letter;
    EXPECT_EQ(catalogue.Prototype(0)->category, c.category);
    EXPECT_EQ(catalogue.Prototype(0)->kind, c.letter == 'V' ? kVehicleItem : kModuleItem);
  }
  // A price that reaches column 98 swallows the letter: the type has no
  // category, and the types after it keep their ids and positions.
  ModuleCatalogue spill;
  ModuleType wide{1, "Gold", "M_GOLD", 1, 1234567890, 'S', 0, 0, ""};
  ModuleType after{2, "Iron", "M_IRON", 1, 10, 'S', 0, 0, ""};
  ModuleType odd{3, "Odd", "M_ODD", 1, 10, 'Q', 0, 0, ""};
  ModuleType last{4, "Tin", "M_TIN", 1, 10, 'S', 0, 0, ""};
  // All four lines yield prototypes, even the spilled one and the one with an unknown letter.
  EXPECT_EQ(spill.Parse(bytes(campaign_files::modulesDat({wide, after, odd, last}))), 4);
  EXPECT_EQ(spill.Prototype(0)->category, 0);
  EXPECT_EQ(spill.IdOf("M_IRON"), 2);
  EXPECT_EQ(spill.Prototype(spill.IdOf("M_TIN") - 1)->name, "Tin");
  // No '*': the parse ends with the bytes. Short lines are cut at their end;
  // an id out of sequence is skipped; a description keeps all but its CR.
  ModuleCatalogue rest;
  ModuleType a{1, "A", "M_A", 1, 5, 'S', 0, 0, "desc x"};
  ModuleType skipped{5, "B", "M_B", 1, 5, 'S', 0, 0, ""};
  ModuleType b{2, "C", "M_C", 1, 5, 'S', 0, 0, "last"};
  // Built as line a, then a short line "12", then a line whose id 5 is out of sequence, then line
  // b with id 2.
  std::string text = campaign_files::moduleLine(a) + "12\r\n" + campaign_files::moduleLine(skipped) +
                     campaign_files::moduleLine(b);
  text.resize(text.size() - 2);  // the last line has no line end at all
  // Only a and b survive: the short line and the out-of-sequence id are dropped, so C sits at
  // position 1.
  EXPECT_EQ(rest.Parse(bytes(text)), 2);
  EXPECT_STREQ(rest.Description(0), "desc x");
  EXPECT_STREQ(rest.Description(1), "last");
  EXPECT_EQ(rest.Prototype(1)->name, "C");
  // These are the debug lines gathered over the whole test, not just from this parse.
  EXPECT_GE(dbg.size(), 3u);
  ModuleCatalogue empty;
  EXPECT_EQ(empty.Parse({}), 0);
  SetPlayerDebugHook(nullptr);
}

// Two fresh bags draw the same sequence, so each bag seeds itself and ignores the fixture's
// generator. After 100 draws, left is back at 100, which shows the bag refilled.
TEST(NameBag, SameDrawsEveryRunAndRefills) {
  NameBag bag, other;
  std::set<int32_t> seen;
  for (int i = 0; i < 100; i++) {
    const int32_t n = bag.Draw();
    EXPECT_EQ(n, other.Draw());
    seen.insert(n);
  }
  EXPECT_EQ(seen.size(), 100u);  // a permutation of 0..99
  EXPECT_EQ(bag.left, 100);
  NameBag first;
  // seed 100 * 214013 + 2531011 = 23932311; (23932311 >> 16) & 32767 = 365; 365 % 100.
  EXPECT_EQ(first.Draw(), 65);
}

// LibraryNumber maps a clan and mission to a library number and returns -1 outside the table. Clan
// 0 runs to mission 25, clan 1 has only mission 1, and clan 4, mission 0 and negative missions are
// all refused.
TEST(MissionTables, BoundsAndLookups) {
  EXPECT_EQ(CampaignState::LibraryNumber(0, 1), 24);
  EXPECT_EQ(CampaignState::LibraryNumber(0, 25), 1000);
  EXPECT_EQ(CampaignState::LibraryNumber(0, 26), -1);
  EXPECT_EQ(CampaignState::LibraryNumber(1, 1), 1000);
  EXPECT_EQ(CampaignState::LibraryNumber(1, 2), -1);
  EXPECT_EQ(CampaignState::LibraryNumber(2, 24), 1000);
  EXPECT_EQ(CampaignState::LibraryNumber(3, 1), 1000);
  EXPECT_EQ(CampaignState::LibraryNumber(4, 0), -1);
  EXPECT_EQ(CampaignState::LibraryNumber(0, -1), -1);
}

// The inventory name joins the clan's prefix to the library number: clan 0, mission 1 gives 24, so
// "terall24.inv". NextMissionExists only looks for the next library file on disk, so writing
// terall1.slb with any contents is enough to make it true. Clan 9 has no table and gives an empty
// name.
TEST_F(CampaignTest, MissionLibrariesFilesAndAdvance) {
  state->clan = 0;
  state->mission = 1;
  EXPECT_EQ(state->InventoryFileName(), "terall24.inv");
  EXPECT_EQ(state->MissionIndexOf(5), 8);
  EXPECT_EQ(state->MissionIndexOf(60), -1);  // past the end marker
  EXPECT_FALSE(state->NextMissionExists());
  dir.write("terall1.slb", "not a library");
  EXPECT_TRUE(state->NextMissionExists());
  EXPECT_TRUE(state->AdvanceMission());
  EXPECT_EQ(state->mission, 2);
  state->clan = 1;
  state->mission = 1;
  EXPECT_EQ(state->InventoryFileName(), "knight1000.inv");
  EXPECT_FALSE(state->NextMissionExists());
  state->clan = 9;
  EXPECT_EQ(state->InventoryFileName(), "");

  // The trace is cleared so the search below sees only SetClan's lines. The library name is logged
  // even though the file is missing, and loggedLibrary stays -1.
  trace.clear();
  state->SetClan(3);
  EXPECT_EQ(state->loggedClan, 3);
  EXPECT_EQ(state->loggedLibrary, -1);  // liber1000.slb is nowhere
  EXPECT_NE(std::find(trace.begin(), trace.end(), "Logging Mission Library: 'liber1000.slb'\n"),
            trace.end());
}

TEST_F(CampaignTest, SquadResetSalariesAndSalvage) {
  state->SetName("Vale");
  state->ResetSquad();
  ASSERT_TRUE(state->playerPilot);
  EXPECT_EQ(state->playerPilot->name, "Vale");
  EXPECT_EQ(state->playerPilot->wages, 0);
  EXPECT_EQ(state->playerPilot->bravery, 55);
  EXPECT_EQ(state->rank, 1);
  EXPECT_EQ(state->PodSlot(3).model, 1);

  state->ResetPodSlots();
  EXPECT_EQ(state->PodSlot(6).status, kSlotEmpty);
  EXPECT_EQ(state->PodSlot(7).status, kSlotNotAvailable);
  EXPECT_EQ(state->UsedPodSlots(), 0);

  // Ada sits both in storage and in slot 0, yet only two deductions appear: 10000 − 1200 − 600 =
  // 8200.
  state->SetMoney(10000);
  PilotItem stored(0, kCategoryPilot, "Ada", 1.0, false, false, 50, 50, 0, 50, 0);  // 1200
  state->Storage().Add(stored);
  state->PodSlot(0).status = kSlotMustHave;
  state->PodSlot(0).SetPilot(std::make_unique<PilotItem>(stored));
  state->PodSlot(1).status = kSlotFull;
  state->PodSlot(1).SetPilot(std::make_unique<PilotItem>(
      PilotItem(0, kCategoryPilot, "Bo", 0.5, false, false, 50, 50, 0, 50, 0)));  // 600
  trace.clear();
  state->PaySalaries();
  EXPECT_EQ(state->Money(), 10000 - 1200 - 600);
  ASSERT_EQ(moneyLines().size(), 2u);
  EXPECT_EQ(moneyLines()[0],
            "Money: In storage, pilot Ada's salary of $1200 was deducted.  Current Money: 8800\n");

  PilotItem heldPilot(0, kCategoryPilot, "Held", 1.0, false, true, 1, 1, 1, 1, 1);
  PilotItem freePilot(0, kCategoryPilot, "Free", 1.0, false, false, 99, 99, 1, 99, 1);
  VehicleItem tank(5, kCategoryVehicle, "HoverTank", "E_HTANK", 1, false, false, 2);
  state->Salvage().Add(heldPilot);
  state->Salvage().Add(freePilot);
  state->Salvage().Add(tank);
  // The held pilot is dropped rather than stored. The free pilot is moved, and its bravery stays
  // capped at 100. The tank's count of 2 carries over as units.
  state->MoveSalvageToStorage();
  EXPECT_TRUE(state->Salvage().Empty());
  EXPECT_EQ(state->Storage().Find("Held"), nullptr);
  auto* trained = static_cast<PilotItem*>(state->Storage().Find("Free"));
  ASSERT_TRUE(trained);
  EXPECT_LE(trained->bravery, 100);
  EXPECT_EQ(units(state->Storage(), "HoverTank"), 2);
}

// Money is clamped to the int32 range on both set and add: 2^40 becomes INT32_MAX, and INT32_MIN −
// 1 stays INT32_MIN.
TEST_F(CampaignTest, MoneySaturatesAndIsLogged) {
  state->SetMoney(5);
  EXPECT_EQ(trace.back(), "Money: Set to $5.\n");
  state->SetMoney(int64_t(1) << 40);
  EXPECT_EQ(state->Money(), INT32_MAX);
  state->AddMoney(1000);
  EXPECT_EQ(state->Money(), INT32_MAX);
  state->SetMoney(INT32_MIN);
  state->AddMoney(-1);
  EXPECT_EQ(state->Money(), INT32_MIN);
}

TEST_F(CampaignTest, RandomPilotNamesFromTheBag) {
  // The first line of the file is never chosen; a name in use is skipped.
  const std::string first = state->RandomPilotName();
  EXPECT_NE(first, "; pilot names, one a line");
  EXPECT_FALSE(first.empty());
  // Reseeding with 1 makes this state draw the same first name. The holder puts that name in use,
  // so the draw must move past it.
  CampaignState again;
  randomSeed(1);
  PilotItem holder(0, kCategoryPilot, first.c_str(), 1, false, false, 1, 1, 1, 1, 1);
  again.Storage().Add(holder);
  const std::string second = again.RandomPilotName();
  EXPECT_NE(second, first);

  // A file of two lines can name only one pilot; after that the fallback.
  dir.write("names.txt", "heading\r\nOnly One\r\n");
  // Each name is added to the market so that it counts as in use. The heading line is never used,
  // so after the single real name come the numbered fallbacks.
  CampaignState small;
  std::set<std::string> names;
  for (int i = 0; i < 3; i++) {
    const std::string name = small.RandomPilotName();
    names.insert(name);
    PilotItem p(0, kCategoryPilot, name.c_str(), 1, false, false, 1, 1, 1, 1, 1);
    small.Market().Add(p);
  }
  EXPECT_EQ(names, (std::set<std::string>{"Only One", "Pilot 1", "Pilot 2"}));

  std::filesystem::remove(dir / "names.txt");
  // Without names.txt the fallback comes straight away.
  CampaignState none;
  EXPECT_EQ(none.RandomPilotName(), "Pilot 1");
}

// The ninth field set to 1 marks the pilot as held; a value of 2 does not. An extra tenth field is
// ignored, while only eight fields give null. The text form prints the wage factor with six
// decimals and the wages the record holds. A nan factor becomes 0, and an overflowing number
// clamps to INT32_MAX. Name cleaning turns '=', ';', brackets and tabs into spaces and cuts the
// name to 255 characters.
TEST(PilotRecords, FieldsCleaningAndText) {
  auto p = ParsePilotRecord("Kell Dunmore,1.2,60,55,70,40,65,999,1,extra");
  ASSERT_TRUE(p);
  EXPECT_EQ(p->name, "Kell Dunmore");
  EXPECT_DOUBLE_EQ(p->wageFactor, 1.2);
  EXPECT_EQ(p->bravery, 60);
  EXPECT_EQ(p->sorties, 65);
  EXPECT_TRUE(p->held);
  EXPECT_EQ(PilotRecordText(*p), "Kell Dunmore,1.200000,60,55,70,40,65," +
                                     std::to_string(p->wages) + ",1");
  EXPECT_EQ(ParsePilotRecord("a,1,2,3,4,5,6,7"), nullptr);
  EXPECT_EQ(ParsePilotRecord(nullptr), nullptr);
  EXPECT_EQ(CleanPilotName("a=b;c[d]e\tf"), "a b c d e f");
  EXPECT_EQ(CleanPilotName(std::string(300, 'x')).size(), 255u);
  auto odd = ParsePilotRecord("x,nan,99999999999,-5,0,0,0,0,2");
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->wageFactor, 0);
  EXPECT_EQ(odd->bravery, INT32_MAX);
  EXPECT_FALSE(odd->held);
}

}  // namespace

namespace {

// SetClan(0) logs terall24.slb, and the inventory read from it sets money 77 and rank 3.
// SetMission(2) swaps in terall1.slb, so rank becomes 9, and brief24.evt is no longer found
// because the old library was unlogged. other.slb also holds terall1.inv. Logging it first makes
// the next SetMission(2) meet a duplicate and take the fatal path, whose stderr text fatalText
// returns.
TEST_F(CampaignTest, MissionLibraryLoggingAndInventory) {
  auto bytesOf = [](const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); };
  ASSERT_TRUE(slb_writer::writeLibrary(
      (dir / "terall24.slb").string(),
      {{"terall24.inv", bytesOf("SET_MONEY=77\r\nRANK=3\r\n")}, {"brief24.evt", bytesOf(";\r\n")}}));
  ASSERT_TRUE(slb_writer::writeLibrary((dir / "terall1.slb").string(),
                                       {{"terall1.inv", bytesOf("RANK=9\r\n")}}));
  state->SetClan(0);
  EXPECT_GE(state->loggedLibrary, 0);
  EXPECT_TRUE(state->StartMissionInventory());
  EXPECT_EQ(state->Money(), 77);
  EXPECT_EQ(state->rank, 3);
  EXPECT_EQ(state->launchCount, -1);
  EXPECT_FALSE(state->MissionLaunched());
  // The next mission's library replaces the logged one.
  state->SetMission(2);
  EXPECT_TRUE(state->StartMissionInventory());
  EXPECT_EQ(state->rank, 9);
  EXPECT_FALSE(DataFileExists("brief24.evt"));

  // A file held by two libraries stops the program.
  ASSERT_TRUE(slb_writer::writeLibrary((dir / "other.slb").string(),
                                       {{"terall1.inv", bytesOf("RANK=1\r\n")}}));
  state->SetMission(1);
  ASSERT_GE(SLAPI::LogLib("other.slb"), 0);
  const std::string message = campaigntest::fatalText([&] { state->SetMission(2); });
  EXPECT_EQ(message,
            "Error: Duplicate file found in libraries, look at debug.out file for details.\n");
}

}  // namespace
