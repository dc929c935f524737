/*
 * Checks WeaponSelect. Flags choose which weapons and modifiers are fitted, Classify fills an
 * ordered list of at most six weapon records for a distance, line of sight, energy and target
 * type, and the other methods read or change those records. Before each test the game values are
 * reset and the ranges derived from them. MSG_GLOW messages go to record, so each message a method
 * sends lands in sent as its kind and first two words.
 */
#include "client/sim/weapon_select.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/sim/pods/pod_equipment.h"

namespace {

class WeaponSelectTest : public ::testing::Test {
 protected:
  // InitRanges reads gValues, so it has to follow ResetGameValues for every test to start from the
  // same ranges.
  void SetUp() override {
    ResetGameValues();
    WeaponSelect::InitRanges(gValues);
    MessageSystem::Init();
    MessageSystem::setHandler(MSG_GLOW, &record);
    handle = MessageSystem::Register(MSG_GLOW, this);
    sent.clear();
  }
  void TearDown() override {
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  static MsgWord record(void*, int32_t kind, const MsgArgs& a) {
    sent.push_back({kind, a[0], a[1]});
    return 0;
  }
  std::vector<int32_t> types() const {
    std::vector<int32_t> t;
    for (int32_t i = 0; i < w.count(); ++i) t.push_back(w.record(i).type);
    return t;
  }

  struct Sent {
    int32_t kind;
    MsgWord a, b;
    bool operator==(const Sent&) const = default;
  };
  // Static so that the static handler record can reach it without an object; since it outlives
  // each test, SetUp empties it.
  static inline std::vector<Sent> sent;
  int32_t handle = 0;
  WeaponSelect w;
};

TEST_F(WeaponSelectTest, ClassifiesAPodTarget) {
  w.SetFlags(WS_GRENADE | WS_CMORTAR, 0);
  // Three records in order: E_CMORTAR, the grenade, then the E_BULLET record last. The grenade's
  // elevation is (12000 - 1000) * 796 / 12500, which is 700 in integer division.
  EXPECT_EQ(w.Classify(12000, true, 1000, E_VORANPOD), 3);
  EXPECT_EQ(types(), (std::vector<int32_t>{E_CMORTAR, E_GRENADE1, E_BULLET}));
  EXPECT_EQ(w.record(0).elevation, 0);  // at its minimum range
  EXPECT_EQ(w.record(1).elevation, (12000 - 1000) * 796 / 12500);
  EXPECT_TRUE(w.record(1).ranged && w.record(1).lobbed);
  EXPECT_FALSE(w.record(2).ranged);
  // The gun needs 200 energy, so the 199 given further down leaves it out.
  EXPECT_EQ(w.record(2).energyNeed, 200);
  EXPECT_EQ(w.record(0).permission, 0);
  // Out of sight only the lobbed weapons; another target out of sight gets none.
  EXPECT_EQ(w.Classify(12000, false, 1000, E_VORANPOD), 2);
  EXPECT_EQ(w.Classify(12000, false, 1000, E_HTANK), 0);
  EXPECT_EQ(w.Classify(12000, true, 1000, E_HTANK), 1);
  // Without the energy for it the gun is left out.
  EXPECT_EQ(w.Classify(12000, true, 199, E_HTANK), 0);
}

TEST_F(WeaponSelectTest, ElevationsAndRanges) {
  w.SetFlags(WS_MORTAR | WS_CLUSTER, 0);
  // The mortar alone answers from 32700, at elevation 0, up to 70000, at elevation 796; one unit
  // further nothing answers. At 37000 the cluster answers too and comes first, at elevation 341.
  EXPECT_EQ(w.Classify(32700, false, 0, E_VORANPOD), 1);
  EXPECT_EQ(w.record(0).elevation, 0);
  EXPECT_EQ(w.Classify(70000, false, 0, E_VORANPOD), 1);
  EXPECT_EQ(w.record(0).elevation, 796);
  EXPECT_EQ(w.Classify(70001, false, 0, E_VORANPOD), 0);
  EXPECT_EQ(w.Classify(37000, false, 0, E_VORANPOD), 2);
  EXPECT_EQ(w.record(0).type, E_CLUSTER);
  EXPECT_EQ(w.record(0).elevation, 341);
  // Long shot doubles the derived ranges: the gun reaches 38400, then 76800.
  EXPECT_EQ(w.Classify(40000, true, 1000, E_HTANK), 0);
  w.SetFlags(WM_LONGSHOT, 0);
  EXPECT_EQ(w.Classify(40000, true, 1000, E_HTANK), 1);
}

TEST_F(WeaponSelectTest, KeepsSixRecords) {
  // Seven weapons are fitted but only six records are kept; E_MASS is left out, so Find returns
  // nullptr for it, while E_GRENADE3 finds the grenade record.
  w.SetFlags(WS_CMORTAR | WS_MMORTAR | WS_GRENADE | WS_PROTON | WS_TROCKET | WS_ROCKEYE | WS_MASS,
             0);
  EXPECT_EQ(w.Classify(12000, true, 100000, E_VORANPOD), 6);
  EXPECT_EQ(types(), (std::vector<int32_t>{E_CMORTAR, E_MMORTAR, E_GRENADE1, E_PROTON, E_TROCKET,
                                           E_ROCKEYE}));
  EXPECT_EQ(w.Find(E_MASS), nullptr);
  EXPECT_EQ(w.Find(E_GRENADE3), &w.record(2));
}

TEST_F(WeaponSelectTest, FirePermissionAndCanFire) {
  w.SetFlags(WS_GRENADE, 0);
  w.Classify(12000, true, 1000, E_VORANPOD);
  WeaponRecord* grenade = w.Find(E_GRENADE1);
  WeaponRecord* gun = w.Find(E_B1FLASH);
  ASSERT_TRUE(grenade && gun);
  int32_t elevation = -1;
  // Nothing may fire until SetFireFlag grants it. FirstEnabled returns the first permitted record
  // in list order, so the grenade, listed before the gun, takes over once it is allowed.
  EXPECT_FALSE(w.CanFire(grenade, 12000, &elevation));
  w.SetFireFlag(gun, 1);  // the direct records, not the ranged one
  EXPECT_EQ(grenade->permission, 0);
  EXPECT_EQ(w.FirstEnabled(), gun);
  w.SetFireFlag(grenade, 1);
  EXPECT_EQ(w.FirstEnabled(), grenade);
  EXPECT_TRUE(w.CanFire(grenade, 1000, &elevation));
  EXPECT_EQ(elevation, 0);
  EXPECT_FALSE(w.CanFire(grenade, 14000, &elevation));  // out of reach: permission goes
  EXPECT_EQ(grenade->permission, 0);
  w.SetFireFlag(grenade, 1);
  w.ClearFlags(WS_GRENADE, 0);
  // Clearing the fitted flag stops the grenade even while it has permission; the gun is not
  // affected, and a null record is refused.
  EXPECT_FALSE(w.CanFire(grenade, 12000, &elevation));
  EXPECT_TRUE(w.CanFire(gun, 12000, &elevation));
  EXPECT_FALSE(w.CanFire(nullptr, 12000, &elevation));
}

TEST_F(WeaponSelectTest, BallisticRange) {
  WeaponRecord mortar;
  mortar.type = E_MORTAR;
  // The mortar reaches 5000 but not 7000. With blast_radius at 0 even distance 0 fails, so the
  // check depends on that game value.
  EXPECT_TRUE(w.BallisticRange(&mortar, 0));
  EXPECT_TRUE(w.BallisticRange(&mortar, 5000));
  EXPECT_FALSE(w.BallisticRange(&mortar, 7000));
  gValues.blast_radius = 0;
  EXPECT_FALSE(w.BallisticRange(&mortar, 0));
}

TEST_F(WeaponSelectTest, SendModifiersNearAndFar) {
  w.SetFlags(WM_SPREADSHOT | WM_SHIELDP | WM_REFLECT, 0);
  // The phalanx's bits as a pod fitted with one hands them over.
  const ModuleCapability phalanx = CapabilityOf(M_PHAY);
  w.SetFlags(phalanx.weapon, phalanx.utility);
  WeaponRecord r;
  r.energyNeed = 200;
  r.energy = 1000;
  r.distance = 9999;
  // Each call first disables every modifier with -1, -1. At 9999 the near modifiers follow, the
  // phalanx and then spreadshot; at 10000 only reflect. When the energy is not above the need,
  // nothing is enabled after the disable.
  w.SendModifiers(&r, handle);
  EXPECT_EQ(sent, (std::vector<Sent>{{MSG_DISABLEMODIFIERS, -1, -1},
                                     {MSG_ENABLEMODIFIERS, WM_PHALAYNX, 0},
                                     {MSG_ENABLEMODIFIERS, WM_SPREADSHOT, 0}}));
  sent.clear();
  r.distance = 10000;
  w.SendModifiers(&r, handle);
  EXPECT_EQ(sent, (std::vector<Sent>{{MSG_DISABLEMODIFIERS, -1, -1},
                                     {MSG_ENABLEMODIFIERS, WM_REFLECT, 0}}));
  sent.clear();
  r.energy = 200;  // not above the need
  w.SendModifiers(&r, handle);
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(WeaponSelectTest, UseModules) {
  w.SetFlags(0, WM_CLOAK | WM_RESERVE | WM_JUMPJET | WM_HOVERJET);
  // Both calls send the same first message, with 0x1021 as its second word. The second message
  // depends on the numbers: the jump jet for 1000, 5000, 5000 and the reserve for 5000, 5000, 500.
  w.UseModules(handle, 1000, 5000, 5000);
  EXPECT_EQ(sent, (std::vector<Sent>{{MSG_ENABLEMODIFIERS, 0, 0x1021},
                                     {MSG_ENABLEMODIFIERS, 0, WM_JUMPJET}}));
  sent.clear();
  w.UseModules(handle, 5000, 5000, 500);
  EXPECT_EQ(sent, (std::vector<Sent>{{MSG_ENABLEMODIFIERS, 0, 0x1021},
                                     {MSG_ENABLEMODIFIERS, 0, WM_RESERVE}}));
}

}  // namespace
