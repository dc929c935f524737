#include "client/sim/pods/pod_bays.h"

#include <filesystem>

#include "client/sim/inventory.h"
#include "client/sim/pods/pod_equipment.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/robot.h"
#include "client/sim/world.h"
#include "tests/client/sim/pods/pods_fixture.h"
#include "tests/support/temp_dir.h"

namespace {

class PodBaysTest : public PodTest {
 protected:
  int32_t held(const Robot& r, int32_t type) const {
    int32_t n = 0;
    for (const TypeDesc& b : r.bays) n += b.type == type;
    return n;
  }
};

TEST_F(PodBaysTest, DuplicateRuleByType) {
  struct Case {
    int32_t type;
    int accepted;
  };
  // Three tries each: most types once, the twice-allowed twice, containers always.
  for (const Case c : {Case{M_PULSE, 1}, Case{M_MORTAR, 2}, Case{M_FLARES, 2}, Case{M_CONTAINER, 3},
                       Case{M_PCRATE, 3}, Case{M_GAUSS, 1}}) {
    Robot* r = pod(1);
    int accepted = 0;
    for (int i = 0; i < 3; ++i) accepted += PodUseItem(*r, c.type, 1, -1, 0);
    EXPECT_EQ(accepted, c.accepted) << TypeCodeName(c.type);
    EXPECT_EQ(held(*r, c.type), c.accepted);
  }
}

TEST_F(PodBaysTest, RefusesTypesThatAreNoModules) {
  Robot* r = pod(1);
  for (int32_t type : {0, 36, int32_t{M_NONE}, int32_t{M_RAPIDFIRE}, int32_t{M_LASTMODULE},
                       int32_t{E_BULLET}, -5})
    EXPECT_EQ(PodUseItem(*r, type, 1, -1, 0), 0) << type;
  EXPECT_EQ(FirstFreeBay(*r), 0);
}

TEST_F(PodBaysTest, BayCountLimitsFreeBays) {
  Robot* r = pod(1);
  r->bayCount = 0;
  EXPECT_EQ(FirstFreeBay(*r), -1);
  EXPECT_EQ(PodUseItem(*r, M_PULSE, 1, -1, 0), 0);
  r->bayCount = 2;
  EXPECT_EQ(PodUseItem(*r, M_PULSE, 1, -1, 0), 1);
  EXPECT_EQ(PodUseItem(*r, M_GAUSS, 1, -1, 7), 1);
  EXPECT_EQ(r->bayFixedMark[1], 7);
  EXPECT_EQ(FirstFreeBay(*r), -1);
  EXPECT_EQ(PodUseItem(*r, M_PLASMA, 1, -1, 0), 0);
  r->bayCount = 1000;  // an edited class value never reaches past the ten bays
  EXPECT_EQ(FirstFreeBay(*r), 2);
}

TEST_F(PodBaysTest, CombinationModulesReplaceTheirParts) {
  Robot* r = pod(1);
  ASSERT_EQ(PodUseItem(*r, M_STEALTH, 1, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_HSHIELD, 1, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_PULSE, 1, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_COMBODEFENSE, 1, -1, 0), 1);
  EXPECT_EQ(held(*r, M_STEALTH), 0);
  EXPECT_EQ(held(*r, M_HSHIELD), 0);
  EXPECT_EQ(held(*r, M_PULSE), 1);
  EXPECT_EQ(held(*r, M_COMBODEFENSE), 1);
  ASSERT_EQ(PodUseItem(*r, M_PHAY, 1, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_HYPERPHAY, 1, -1, 0), 1);
  EXPECT_EQ(held(*r, M_PHAY), 0);
}

TEST_F(PodBaysTest, AlwaysActiveModulesAreMarkedAtInstall) {
  Robot* r = player(0);
  ASSERT_EQ(PodUseItem(*r, M_LONGSHOT, 1, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_PULSE, 1, -1, 0), 1);
  EXPECT_EQ(r->bayActive[0], 1);
  EXPECT_EQ(r->bayActive[1], 0);
  ActivateBayModule(*r, 0);
  EXPECT_EQ(countLine("Always active."), 1);
  EXPECT_EQ(r->bayActive[0], 1);
}

TEST_F(PodBaysTest, SelectReselectAndPreviousBay) {
  Robot* r = player(0);
  ASSERT_EQ(PodUseItem(*r, M_PULSE, 1, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_ROLLERS, 1, -1, 0), 1);
  ActivateBayModule(*r, 0);
  EXPECT_EQ(r->shotType, E_PULSE);
  EXPECT_EQ(r->selectedBay, 0);
  ActivateBayModule(*r, 1);
  EXPECT_EQ(r->shotType, E_ROLLER1);
  EXPECT_EQ(r->previousBay, 0);
  EXPECT_EQ(r->bayActive[0], 0);
  EXPECT_EQ(r->bayActive[1], 1);
  ActivateBayModule(*r, 1);  // the same bay again deselects
  EXPECT_EQ(r->shotType, E_BULLET);
  EXPECT_EQ(r->selectedBay, -1);
}

TEST_F(PodBaysTest, OutOfRangeBaysChangeNothing) {
  Robot* r = pod(2);
  ASSERT_EQ(PodUseItem(*r, M_GAUSS, 1, -1, 0), 1);
  for (int32_t bay : {-1, 10, 1 << 30}) ActivateBayModule(*r, bay);
  EXPECT_EQ(r->shotType, E_BULLET);
  EXPECT_EQ(r->bays[0].type, M_GAUSS);
  // Bays past the pod's bay count are out of reach too.
  r->bays[5].Fill(M_PULSE, 1, 0);
  r->bayCount = 3;
  ActivateBayModule(*r, 5);
  EjectBayModule(*r, 5);
  EXPECT_EQ(r->shotType, E_BULLET);
  EXPECT_EQ(r->bays[5].type, M_PULSE);
}

TEST_F(PodBaysTest, MultiplayerUsesTheServersBayWithinRange) {
  client.multiplayer = true;
  Robot* r = pod(1);
  EXPECT_EQ(PodUseItem(*r, M_PULSE, 1, 4, 0), 1);
  EXPECT_EQ(r->bays[4].type, M_PULSE);
  for (int32_t bay : {-1, 10}) EXPECT_EQ(PodUseItem(*r, M_GAUSS, 1, bay, 0), 0);
  EXPECT_EQ(PodUseItem(*r, M_NONE, 0, 4, 0), 0);
  EXPECT_EQ(r->bays[4].type, 0);
  EXPECT_EQ(PodUseItem(*r, M_NONE, 0, 10, 0), 0);  // out of range: nothing happens
}

TEST_F(PodBaysTest, EjectThrowsTheModuleOutAndRestoresThePreviousWeapon) {
  World::Init();
  Robot* r = player(0);
  ASSERT_EQ(PodUseItem(*r, M_PULSE, 1, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_GAUSS, 1, -1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_BOMB, 1, -1, 0), 1);
  ActivateBayModule(*r, 0);
  ActivateBayModule(*r, 1);
  EjectBayModule(*r, 1);
  EXPECT_EQ(r->bays[1].type, 0);
  EXPECT_EQ(countLine("Ejected " + std::string(TypeDisplayName(M_GAUSS)) + " from bay 2"), 1);
  EXPECT_EQ(r->selectedBay, 0);  // the previous weapon is selected again
  EXPECT_EQ(r->shotType, E_PULSE);
  EjectBayModule(*r, 2);
  EXPECT_EQ(countLine("Charge set."), 1);
  EXPECT_EQ(r->bays[2].type, 0);
  World::Shutdown();
}

TEST_F(PodBaysTest, EjectKeepsTheModuleWhenNoObjectIsMade) {
  // No world: the module pool gives nothing.
  Robot* r = player(0);
  ASSERT_EQ(PodUseItem(*r, M_GAUSS, 1, -1, 0), 1);
  EjectBayModule(*r, 0);
  EXPECT_EQ(r->bays[0].type, M_GAUSS);
  EXPECT_EQ(countLine("Ejected " + std::string(TypeDisplayName(M_GAUSS)) + " from bay 1"), 0);
  for (int32_t bay : {-1, 10}) EjectBayModule(*r, bay);
}

// What the player's pod tells the server of its bays: each use, the weapon
// bay it leaves, ejections, spent fuel and pick-up requests; never the
// changes the server made itself, and nothing for other pods or in single
// player.
TEST_F(PodBaysTest, MultiplayerReportsThePlayersBayChanges) {
  World::Init();
  Robot* r = player(0);
  Robot* other = pod(1);
  ASSERT_TRUE(r && other);
  client.multiplayer = true;
  const auto sent = [&] {
    std::vector<std::string> out;
    for (const auto& c : pods.calls)
      if (c.rfind("send ", 0) == 0) out.push_back(c);
    pods.calls.clear();
    return out;
  };
  // The server's SETBAY installs without an echo, also for switched-on types.
  r->remoteModuleUse = 1;
  ASSERT_EQ(PodUseItem(*r, M_PULSE, 1, 0, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_GAUSS, 1, 1, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_STEALTH, 1, 2, 0), 1);
  ASSERT_EQ(PodUseItem(*r, M_ROCKETFUEL, 1, 3, 0), 1);
  r->remoteModuleUse = 0;
  EXPECT_TRUE(sent().empty());

  ActivateBayModule(*r, 0);
  ActivateBayModule(*r, 1);  // leaves bay 0: reported as well
  EXPECT_EQ(sent(), (std::vector<std::string>{"send usemod 0", "send usemod 1", "send usemod 0"}));
  EjectBayModule(*r, 1);
  EXPECT_EQ(sent(), (std::vector<std::string>{"send eject 1", "send usemod 0"}));
  PickUpModule(r->id);
  EXPECT_EQ(sent(), (std::vector<std::string>{"send action 14"}));

  // The last fuel unit runs out: the bay is ejected.
  ActivateBayModule(*r, 3);
  sent();
  for (int32_t i = 0; i < 3; ++i) BurnFuel(*r);
  EXPECT_EQ(r->bays[3].type, 0);
  EXPECT_EQ(sent(), (std::vector<std::string>{"send eject 3"}));

  ASSERT_EQ(PodUseItem(*other, M_PULSE, 1, 0, 0), 1);
  ActivateBayModule(*other, 0);
  PickUpModule(other->id);
  EXPECT_TRUE(sent().empty());

  client.multiplayer = false;
  ASSERT_EQ(PodUseItem(*r, M_MORTAR, 1, -1, 0), 1);
  ActivateBayModule(*r, 1);
  EXPECT_TRUE(sent().empty());
  World::Shutdown();
}

// The squad file names a module and nothing of its charge: each bay takes
// its type's own count (none for an energy weapon), and what the player
// chose counts as the player's, not as a fixed set.
TEST_F(PodBaysTest, TheSquadFileFillsBaysWithTheirTypesOwnCounts) {
  Robot* r = player();
  test_support::TempDir dir;
  dir.write("squad.CFG",
            "POD_SLOT_BEGIN\r\nPILOT=Ace,1.0,50,50,0,50,0,0,1\r\nUNIQUE=0\r\n"
            "M_PULSE,0\r\nM_TROCKET,0\r\nPOD_SLOT_END\r\n");
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Inventory inventory("squad", nullptr);
  EXPECT_TRUE(inventory.ReadPodSlots("squad"));
  std::filesystem::current_path(old);
  EXPECT_EQ(r->bays[0].type, M_PULSE);
  EXPECT_EQ(r->bays[0].count, 0);
  EXPECT_EQ(r->bays[1].type, M_TROCKET);
  EXPECT_EQ(r->bays[1].count, gValues.trockets_per);
  EXPECT_EQ(r->bayFixedMark[0], 0);
  EXPECT_EQ(r->bayFixedMark[1], 0);
}

// Modules leave through the removal step whichever way they go: a squad
// pod the script armed and the slot file names again, and a one-shot
// module spent, keep no status bit and no AI capability of them.
TEST_F(PodBaysTest, AReusedSlotPodAndASpentModuleLeaveNoStaleBits) {
  struct FlagAi : PodAiCore {
    void SetWeaponFlags(uint32_t w, uint32_t u) override {
      weapon |= w;
      utility |= u;
    }
    void ClearWeaponFlags(uint32_t w, uint32_t u) override {
      weapon &= ~w;
      utility &= ~u;
    }
    uint32_t weapon = 0, utility = 0;
  };
  player();
  Robot* ace = pod(0, E_POD_MK2, "Ace");
  auto ai = std::make_unique<FlagAi>();
  FlagAi* flags = ai.get();
  ace->ai = std::move(ai);
  ace->SetEnergy(1000000);
  for (int32_t type : {M_STEALTH, M_ROCKEYE, M_TRISHOT})
    ASSERT_EQ(PodUseItem(*ace, type, 3, -1, 0), 1);
  ActivateBayModule(*ace, 1);  // the rockeye is the weapon
  ActivateBayModule(*ace, 2);  // tri-shot on
  ASSERT_NE(ace->status & S_STEALTH, 0u);
  ASSERT_NE(ace->status & S_ROCKEYE, 0u);
  ASSERT_NE(ace->status & S_TRISHOT, 0u);
  ASSERT_NE(flags->weapon, 0u);
  ASSERT_EQ(ace->shotType, E_ROCKEYE);

  test_support::TempDir dir;
  dir.write("squad.CFG",
            "POD_SLOT_BEGIN\r\nPILOT=Me,1.0,50,50,0,50,0,0,1\r\nPOD_SLOT_END\r\n"
            "POD_SLOT_BEGIN\r\nPILOT=Ace,1.0,50,50,0,50,0,0,1\r\nM_REPAIR,0\r\n"
            "POD_SLOT_END\r\n");
  const auto old = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  Inventory inventory("squad", nullptr);
  EXPECT_TRUE(inventory.ReadPodSlots("squad"));
  std::filesystem::current_path(old);
  EXPECT_EQ(ace->bays[0].type, M_REPAIR);
  EXPECT_EQ(ace->status & (S_STEALTH | S_ROCKEYE | S_TRISHOT), 0u);
  EXPECT_EQ(flags->weapon, 0u);
  EXPECT_EQ(flags->utility, CapabilityOf(M_REPAIR).utility);
  EXPECT_EQ(ace->shotType, E_BULLET);
  EXPECT_EQ(ace->selectedBay, -1);
  // The repair is spent at once; its capability goes with it.
  ActivateBayModule(*ace, 0);
  EXPECT_EQ(ace->bays[0].type, 0);
  EXPECT_EQ(flags->utility, 0u);
  ace->ai.reset();
}

// A pod put back into play (a drop-in after its death) starts with empty
// bays and none of the effects of what it carried.
TEST_F(PodBaysTest, APodPlacedAgainKeepsNothingOfItsOldModules) {
  player();
  Robot* r = pod(1, E_POD_MK2, "Ace");
  r->SetEnergy(1000000);
  for (int32_t type : {M_STEALTH, M_ROCKEYE, M_TRISHOT})
    ASSERT_EQ(PodUseItem(*r, type, 3, -1, 0), 1);
  ActivateBayModule(*r, 1);
  ActivateBayModule(*r, 2);
  ASSERT_NE(r->status & (S_STEALTH | S_ROCKEYE | S_TRISHOT), 0u);
  PlacePod(r, 100, 0, 100);
  for (const TypeDesc& bay : r->bays) EXPECT_EQ(bay.type, 0);
  EXPECT_EQ(r->status & (S_STEALTH | S_ROCKEYE | S_TRISHOT), 0u);
  EXPECT_EQ(r->shotType, E_BULLET);
}

TEST_F(PodBaysTest, RemoveByType) {
  Robot* r = pod(1);
  PodUseItem(*r, M_MORTAR, 1, -1, 0);
  PodUseItem(*r, M_PULSE, 1, -1, 0);
  PodUseItem(*r, M_MORTAR, 1, -1, 0);
  EXPECT_EQ(RemoveModuleType(*r, M_MORTAR), 0);
  EXPECT_EQ(RemoveModuleType(*r, M_GAUSS), -1);
  RemoveAllOfType(*r, M_MORTAR);
  EXPECT_EQ(held(*r, M_MORTAR), 0);
  EXPECT_EQ(held(*r, M_PULSE), 1);
}

TEST_F(PodBaysTest, TeamBulletsAndShots) {
  struct Case {
    int32_t team, weapon;
  };
  for (const Case c : {Case{0, E_B5FLASH}, Case{7, E_B5FLASH}, Case{1, E_B1FLASH}, Case{8, E_B1FLASH},
                       Case{2, E_B2FLASH}, Case{9, E_B2FLASH}, Case{3, E_B3FLASH},
                       Case{10, E_B3FLASH}, Case{4, E_BULLET}, Case{6, E_BULLET}})
    EXPECT_EQ(AiWeaponForShot(E_BULLET, c.team), c.weapon) << c.team;
  EXPECT_EQ(AiWeaponForShot(E_PULSE, 3), E_B4FLASH);
  EXPECT_EQ(AiWeaponForShot(E_GAUSS, 3), E_GAUSS);
  EXPECT_EQ(ShotForModule(M_GRENADES, 2), E_GRENADE1 + 2);
  EXPECT_EQ(ShotForModule(M_FLARES, 0), E_FLARE);
  EXPECT_EQ(ShotForModule(M_STEALTH, 0), 0);
}

}  // namespace
