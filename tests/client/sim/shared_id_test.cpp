// An id the registry holds for one object stays with it when another object
// under the same id goes: the shots of a network volley all carry the
// server's id, and a second unit may have been made under a taken id.
#include <gtest/gtest.h>

#include "client/core/message_kinds.h"
#include "world_fixture.h"

namespace {

TEST_F(WorldTest, AnObjectGoingUnderAnotherOnesIdLeavesItsEntry) {
  const int32_t id = World::CreateEntity(E_HTANK, 0, 900, 0, 0, 0, 0, 0, 0, -1, 0, 1);
  ASSERT_EQ(id, 900);
  ASSERT_EQ(World::CreateEntity(E_HTANK, 0, 900, 5000, 0, 0, 0, 0, 0, -1, 0, 1), 900);
  Unit* first = World::Vehicles()->head();
  Unit* second = PooledList<VehicleUnit>::after(World::Vehicles()->head());
  ASSERT_NE(second, nullptr);
  ASSERT_EQ(IdRegistry::Find(900)->handle, first->handle);
  MessageSystem::Send(second->handle, MSG_DESTROY, -2);
  World::UpdateAll();
  ASSERT_EQ(World::Vehicles()->count(), 1);
  ASSERT_NE(IdRegistry::Find(900), nullptr);
  EXPECT_EQ(object(900), first);

  // A volley of nine from another player: the last shot ends first.
  Projectile* lead = World::FireProjectile(E_BULLET, 901, 0, 0, 0, 0, 0, 50, 5, 109, 0x6000, 1);
  ASSERT_NE(lead, nullptr);
  ASSERT_EQ(World::Projectiles()->count(), 9);
  Projectile* last = lead;
  while (PooledList<Projectile>::after(last)) last = PooledList<Projectile>::after(last);
  last->lifetime = 1;
  World::UpdateAll();
  ASSERT_EQ(World::Projectiles()->count(), 8);
  ASSERT_NE(IdRegistry::Find(901), nullptr);
  EXPECT_EQ(IdRegistry::Find(901)->handle, lead->handle);
}

}  // namespace
