/*
 * Runs Pod::RequestDelivery through a table of cases and checks its return value, the actions it
 * takes, and what the player sees and hears. Before each case the height grid is rebuilt from a
 * two-polygon ground, and fresh recording fakes are installed as the global client and delivery
 * services; they are uninstalled after the call. The fakes answer every query from plain fields
 * that each case's setup edits. Each action is recorded as a tag in one string, so a single
 * comparison checks which actions ran and in what order.
 */
#include "client/sim/ground/delivery_request.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "client/core/client_services.h"
#include "client/sim/ground/height_grid.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod.h"
#include "client/sim/sim_state.h"
#include "tools/sample_ground/sample_ground.h"

namespace {

// Each sound is stored as index * 1000 + volume so one integer compares both; the test looks for
// 80127, which is index 80 at volume 127.
struct FakeClient : ClientServices {
  bool Multiplayer() override { return multiplayer; }
  void MessageHudAddLine(const char* text, int32_t) override { lines.push_back(text); }
  void SfxPlay2D(int32_t index, int32_t volume) override { sounds.push_back(index * 1000 + volume); }
  bool multiplayer = false;
  std::vector<std::string> lines;
  std::vector<int32_t> sounds;
};

struct FakeDelivery : DeliveryServices {
  bool Paused() override { return paused; }
  // Only the pod whose id matches is found, and any other id gives null; the closing check with id
  // 12345 relies on this.
  PhysicalObject* FindPod(int32_t id) override { return id == pod->id ? pod : nullptr; }
  bool PodCanAct(PhysicalObject*) override { return true; }
  WorldPoint PlayerDropPosition() override { return drop; }
  int32_t InventoryCount(int32_t, int32_t) override { return owned; }
  int32_t TowerCount(int32_t) override { return towers; }
  // Keeps the radius it was asked for and answers with towerNear.
  bool TowerWithin(const WorldPoint&, int32_t r) override {
    radius = r;
    return towerNear;
  }
  bool IsArtifact(int32_t) override { return artifact; }
  bool AiPointMode() override { return aiPoints; }
  void GiveItem(PhysicalObject*, int32_t) override { done += "give;"; }
  void SendRequestToServer(int32_t, const WorldPoint&) override { done += "server;"; }
  void MakeDropRequest(int32_t, int32_t, int32_t, const WorldPoint& p) override {
    done += "drop " + std::to_string(p.x) + "," + std::to_string(p.y) + "," + std::to_string(p.z) + ";";
  }
  PhysicalObject* pod = nullptr;
  bool paused = false, towerNear = false, artifact = false, aiPoints = false;
  int32_t owned = 1, towers = 0, radius = 0;
  // The default drop lies on the flat square at y -50. The expected tag "drop 3000,0,2000;" shows
  // the drop is made at the ground height 0 there, not at the y that was given.
  WorldPoint drop{3000, -50, 2000};
  std::string done;
};

TEST(DeliveryRequest, Cases) {
  GroundMesh flat;
  // The ramp rises 20000 over the 10000 units from x 20000 to 30000, so a drop at x 25000 lands
  // mid-slope.
  flat.add({{-50000, 0, -50000}, {50000, 0, -50000}, {50000, 0, 50000}, {-50000, 0, 50000}});
  // A steep hill east of x = 20000.
  flat.add({{20000, 0, -50000}, {30000, -20000, -50000}, {30000, -20000, 50000}, {20000, 0, 50000}});
  // setup moves the fakes away from their defaults; done holds the expected action tags in order,
  // or "" for no action.
  struct Case {
    const char* what;
    int32_t item;
    bool player;
    void (*setup)(FakeDelivery&, FakeClient&);
    int32_t result;
    const char* message;  // shown to the player, or ""
    const char* done;
  } cases[] = {
      {"paused", 7, true, [](FakeDelivery& d, FakeClient&) { d.paused = true; }, 0, "", ""},
      {"unowned, player", 7, true, [](FakeDelivery& d, FakeClient&) { d.owned = 0; }, 0,
       "Item not available for delivery.", ""},
      {"unowned, AI pod is silent", 7, false, [](FakeDelivery& d, FakeClient&) { d.owned = 0; }, 0, "", ""},
      {"ground unit on flat ground", 7, true, [](FakeDelivery&, FakeClient&) {}, 1, "", "drop 3000,0,2000;"},
      {"ground unit on the hillside", 7, true, [](FakeDelivery& d, FakeClient&) { d.drop = {25000, 0, 0}; },
       0, "Bad drop point, uneven terrain.", ""},
      {"tower on the hillside", E_TOWER, true, [](FakeDelivery& d, FakeClient&) { d.drop = {25000, 0, 0}; },
       0, "Bad drop point.", ""},
      {"32 towers", E_TOWER, true, [](FakeDelivery& d, FakeClient&) { d.towers = 32; }, 0, "No towers left.", ""},
      {"tower too close", E_TOWER, true, [](FakeDelivery& d, FakeClient&) { d.towerNear = true; }, 0,
       "Bad drop point, too close to existing tower.", ""},
      {"31 towers", E_TOWER, true, [](FakeDelivery& d, FakeClient&) { d.towers = 31; }, 1, "", "drop 3000,0,2000;"},
      {"direct item in point mode", 40, true, [](FakeDelivery& d, FakeClient&) { d.aiPoints = true; }, 1,
       "", "give;"},
      {"multi-player artifact", 7, true,
       [](FakeDelivery& d, FakeClient& c) {
         d.artifact = true;
         c.multiplayer = true;
       },
       0, "Cannot request artifacts.", ""},
      {"multi-player tower on a hill goes to the server", E_TOWER, true,
       [](FakeDelivery& d, FakeClient& c) {
         // The card is not owned and the drop is on the slope, yet the request goes to the server:
         // in multi-player, neither the ownership check nor the terrain check stops a tower
         // request.
         d.drop = {25000, 0, 0};
         d.owned = 0;
         c.multiplayer = true;
       },
       1, "", "server;"},
  };
  for (const Case& c : cases) {
    HeightGrid::Build(flat.view());
    PhysicalObject pod;
    pod.id = 5;
    pod.isPlayer = c.player ? 1 : 0;
    FakeDelivery d;
    d.pod = &pod;
    FakeClient client;
    c.setup(d, client);
    setDeliveryServices(&d);
    setClientServices(&client);
    EXPECT_EQ(Pod::RequestDelivery(c.item, 5), c.result) << c.what;
    EXPECT_EQ(d.done, c.done) << c.what;
    // find of an empty message matches at position 0, so the EXPECT_NE below passes for silent
    // cases; the empty-lines check is what proves they stayed silent.
    const bool shown = *c.message != 0;
    const bool beeped = std::find(client.sounds.begin(), client.sounds.end(), 80127) != client.sounds.end();
    EXPECT_EQ(beeped, shown) << c.what;
    std::string all;
    for (const auto& l : client.lines) all += l;
    EXPECT_NE(all.find(c.message), std::string::npos) << c.what << ": " << all;
    if (!shown) {
      EXPECT_TRUE(all.empty()) << c.what << ": " << all;
    }
    // Uninstall the services so nothing later reaches these fakes, which are destroyed at the end
    // of the iteration.
    setDeliveryServices(nullptr);
    setClientServices(nullptr);
  }
  EXPECT_EQ(Pod::RequestDelivery(7, 12345), 0);  // no such pod
  HeightGrid::Free();
}

}  // namespace
