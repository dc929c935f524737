/*
 * Tests the HUD command menu against a fake world and a fake window: the commands list in each
 * game mode, module lists with counts and disabled rows, allowed-module filters from packet bytes,
 * the result of choosing each kind of action, radio orders to squad pods and the return to the
 * commands menu after idling. The fake world logs every call the menu makes as a short line, so
 * each test compares the log with the calls it expects. In these tests Choose returns 2 when it
 * opened a new menu, 1 when it handed a key on, and 0 when it acted or refused.
 */
#include "client/hud/command_menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "client/core/message_kinds.h"
#include "client/core/type_codes.h"

namespace {

// Every query answers from a public field the test sets, and every command appends one line to
// log, so the menu's effects can be checked in order.
struct FakeWorld : CommandMenuWorld {
  bool multiplayer = false, droppedIn = true, observing = false, blocked = false, raven = true;
  uint32_t ticks = 1000;
  int32_t target = -1;
  std::map<int32_t, int32_t> inventory;
  std::vector<Pod> squad;
  std::map<int32_t, Pod> objects;  // custom commands' objects
  std::map<int32_t, int32_t> handles;
  std::vector<std::string> log;
  bool singleFile = false, towers = true;

  bool Multiplayer() override { return multiplayer; }
  bool DroppedIn() override { return droppedIn; }
  bool Observing() override { return observing; }
  bool RadioBlocked() override { return blocked; }
  uint32_t Ticks() override { return ticks; }
  // A fixed id, which appears as the subject s7 of orders that refer to the player.
  int32_t PlayerId() override { return 7; }
  int32_t CurrentTarget() override { return target; }
  bool RavenAvailable() override { return raven; }
  int32_t InventoryCount(int32_t type) override {
    auto it = inventory.find(type);
    return it == inventory.end() ? 0 : it->second;
  }
  // Every type costs 25, which multi-player module rows show as 2.5.
  int32_t TypeCost(int32_t) override { return 25; }
  // Names are "T" plus the type code, so rows are matched by code rather than by real names.
  std::string TypeName(int32_t type) override { return "T" + std::to_string(type); }
  std::vector<Pod> SquadPods() override { return squad; }
  bool ResolveRadioTarget(int32_t id, Pod* out) override {
    auto it = objects.find(id);
    if (it == objects.end()) return false;
    *out = it->second;
    return true;
  }
  // Returns 0 for a pod with no handle, which the radio test uses for a pod that has died.
  int32_t PodHandle(int32_t id) override {
    auto it = handles.find(id);
    return it == handles.end() ? 0 : it->second;
  }
  void HandleAction(int32_t key, int32_t) override { log.push_back("action " + std::to_string(key)); }
  void PostMenuChoice(int32_t a) override { log.push_back("choice " + std::to_string(a)); }
  void RequestModulePackage(int32_t n) override { log.push_back("package " + std::to_string(n)); }
  void SaveModulePackage(int32_t n) override { log.push_back("save " + std::to_string(n)); }
  void RequestDelivery(int32_t type) override { log.push_back("deliver " + std::to_string(type)); }
  void ResetPlanner() override {}
  // Its x of 1 shows up as x1 on go-to-position orders.
  Point DropPosition() override { return {1, 2, 3}; }
  bool MarkedPoint(Point* out) override {
    *out = {4, 5, 6};
    return true;
  }
  // A point, when given, adds only its x to the line.
  void SendToHandle(int32_t handle, int32_t kind, int32_t subject, const Point* p) override {
    log.push_back("send h" + std::to_string(handle) + " k" + std::to_string(kind) + " s" +
                  std::to_string(subject) + (p ? " x" + std::to_string(p->x) : ""));
  }
  void SendToId(int32_t id, int32_t kind, int32_t subject, const Point*) override {
    log.push_back("sendid " + std::to_string(id) + " k" + std::to_string(kind) + " s" +
                  std::to_string(subject));
  }
  void Message(const char* text) override { log.push_back(std::string("msg ") + text); }
  bool& SingleFile() override { return singleFile; }
  bool& TowersAllowed() override { return towers; }
};

struct FakeWindow : CommandMenuWindow {
  std::string title;
  std::vector<std::string> lines;
  // -2 means SetHighlight has not been called yet.
  int32_t highlight = -2;
  void OpenMenu(const char* t) override {
    title = t;
    lines.clear();
  }
  void SetHotKey(int32_t key, const char* text, int32_t, const char*, bool labelled) override {
    // Unlabelled rows get " -" before their text, as the out-of-stock fuel row does below.
    lines.push_back(std::string(1, char(key)) + (labelled ? " " : " -") + text);
  }
  void SetHighlight(int32_t row) override { highlight = row; }
};

class CommandMenuTest : public ::testing::Test {
 protected:
  // The menu reads its world through a global, so it is set before Reset and cleared in TearDown.
  void SetUp() override {
    setCommandMenuWorld(&world_);
    menu_.SetWindow(&window_);
    menu_.Reset();
  }
  void TearDown() override { setCommandMenuWorld(nullptr); }
  std::vector<std::string> texts() const {
    std::vector<std::string> out;
    for (int32_t i = 0; i < menu_.Count(); ++i) out.push_back(menu_.ItemAt(i).text);
    return out;
  }
  FakeWorld world_;
  FakeWindow window_;
  CommandMenu menu_;
};

TEST_F(CommandMenuTest, TheCommandsMenuByMode) {
  using V = std::vector<std::string>;
  menu_.OpenCommands();
  EXPECT_EQ(window_.title, "Commands");
  // Single-player, the full commands list.
  EXPECT_EQ(texts(), (V{"Module Request", "Target", "Target Friendly", "Target Enemy", "Comm",
                        "Cycle Waypoint", "Pickup Module", "Quit", "Request Tower", "Radar Zoom",
                        "Help System", "Pause game"}));
  world_.multiplayer = true;
  world_.droppedIn = false;
  menu_.Reset();
  // Multi-player before the drop-in, the menu opens with no items.
  menu_.OpenCommands();  // not before the drop-in
  EXPECT_EQ(menu_.Count(), 0);
  world_.droppedIn = true;
  world_.observing = true;
  // Observing swaps the module and planning items for view controls.
  menu_.OpenCommands();
  EXPECT_EQ(texts(), (V{"Target", "Target Friendly", "Target Enemy", "Comm",
                        "Toggle Observer Hud", "Quit", "Radar Zoom", "Change View",
                        "View Current Target", "Toggle View"}));
}

TEST_F(CommandMenuTest, ModuleListsShowCountsAndSkipWhatIsMissing) {
  const int32_t fuel = TypeCodeFromName("M_ROCKETFUEL"), jet = TypeCodeFromName("M_JUMPJET");
  world_.inventory[jet] = 3;
  menu_.OpenCommands();
  // Action 1006 opens a choice menu of two module types: fuel with none in stock, and jump jets
  // with 3.
  EXPECT_EQ(menu_.Choose('B', 1006, 0), 2);
  EXPECT_TRUE(menu_.InChoiceMenu());
  EXPECT_EQ(window_.lines, (std::vector<std::string>{"H -T" + std::to_string(fuel),
                                                     "J T" + std::to_string(jet) + " : 3"}));
  EXPECT_EQ(menu_.selected(), 0);
  menu_.SelectNext();
  EXPECT_EQ(menu_.selected(), 1);
  // Moving past the last row wraps round and skips the disabled fuel row, landing on row 1 again.
  menu_.SelectNext();  // round to the only enabled item
  EXPECT_EQ(menu_.selected(), 1);
  EXPECT_EQ(window_.highlight, 1);
  // A disabled item does not take its key.
  EXPECT_EQ(menu_.HandleKey('H'), 'H');
  EXPECT_EQ(menu_.HandleKey('J'), 0);
  EXPECT_EQ(world_.log.back(), "deliver " + std::to_string(jet));

  // Power: no towers in the inventory, so "Request Tower" is listed disabled.
  menu_.Choose('P', 1009, 0);
  EXPECT_EQ(menu_.ItemAt(0).text, "Request Tower");
  EXPECT_TRUE(menu_.ItemDisabled(0));
  world_.inventory[E_TOWER] = 1;
  menu_.Choose('P', 1009, 0);
  EXPECT_FALSE(menu_.ItemDisabled(0));

  world_.multiplayer = true;
  // In multi-player only the module the filter allows stays enabled; every other row is listed but
  // disabled.
  menu_.SetAllowedModules("E");  // 'E' + 36 = 105
  menu_.Choose('E', 1007, 0);
  EXPECT_EQ(menu_.ItemAt(0).text, "T" + std::to_string(TypeCodeFromName("M_LONGSHOT")) + " : 2.5");
  for (int32_t i = 0; i < menu_.Count(); ++i)
    EXPECT_EQ(menu_.ItemDisabled(i), menu_.ItemAt(i).id != 105) << i;
}

TEST_F(CommandMenuTest, ActivatingTheSelectionRefusesADisabledRow) {
  // Rocket fuel (row 0) is out of stock; the selection starts on it.
  const int32_t jet = TypeCodeFromName("M_JUMPJET");
  world_.inventory[jet] = 3;
  menu_.OpenCommands();
  menu_.Choose('B', 1006, 0);
  ASSERT_EQ(menu_.selected(), 0);
  ASSERT_TRUE(menu_.ItemDisabled(0));
  const size_t logged = world_.log.size();
  // Activating the disabled row logs nothing and keeps the selection; after SelectNext, row 1
  // orders the jump jet.
  menu_.ActivateSelected();
  EXPECT_EQ(world_.log.size(), logged);
  EXPECT_EQ(menu_.selected(), 0);
  menu_.SelectNext();
  menu_.ActivateSelected();
  ASSERT_EQ(world_.log.size(), logged + 1);
  EXPECT_EQ(world_.log.back(), "deliver " + std::to_string(jet));
  EXPECT_EQ(menu_.selected(), 1);
}

TEST_F(CommandMenuTest, AllowedModulesFromPacketBytes) {
  // With no filter set, every module is allowed.
  EXPECT_TRUE(menu_.ModuleAllowed(60));
  menu_.SetAllowedModules("E");
  // Each byte plus 36 gives a type: 'E' (69) gives 105, and 'D' (68) would give 104, which this
  // filter leaves out.
  EXPECT_TRUE(menu_.ModuleAllowed(105));
  EXPECT_FALSE(menu_.ModuleAllowed(104));
  // 0xDC gives 0 and bytes from 0x80 negative types: skipped, not the end.
  const uint8_t bytes[] = {0xDC, 0x80, 0xFF, 'E', 'D'};
  menu_.SetAllowedModules(bytes, sizeof bytes);
  EXPECT_TRUE(menu_.ModuleAllowed(105));
  EXPECT_TRUE(menu_.ModuleAllowed(104));
  EXPECT_FALSE(menu_.ModuleAllowed(0));
  // An empty filter allows everything again.
  menu_.SetAllowedModules("");
  EXPECT_TRUE(menu_.ModuleAllowed(1));
}

TEST_F(CommandMenuTest, ChooseByAction) {
  menu_.OpenCommands();
  // The key goes to the action handler and Choose returns 1; 'Q' arrives as 81.
  EXPECT_EQ(menu_.Choose('Q', 1002, 0), 1);
  EXPECT_EQ(world_.log.back(), "action 81");
  world_.raven = false;
  // Without a raven the module request refuses with a message and the menu stays on 1001.
  EXPECT_EQ(menu_.Choose('M', 1003, 0), 0);
  EXPECT_EQ(world_.log.back(), "msg No raven is available.");
  EXPECT_EQ(menu_.menuId(), 1001);
  world_.raven = true;
  EXPECT_EQ(menu_.Choose('M', 1003, 0), 2);
  EXPECT_EQ(menu_.title(), "Module Request");
  // With no squad pods and no custom commands the radio has nothing to show.
  EXPECT_EQ(menu_.Choose('C', 1004, 0), 0);
  EXPECT_EQ(world_.log.back(), "msg No communications options available.");
  // These ids act at once instead of opening a menu: a package request, a save, and a delivery of
  // type 60.
  EXPECT_EQ(menu_.Choose(0, 1027, 0), 0);
  EXPECT_EQ(world_.log.back(), "package 2");
  EXPECT_EQ(menu_.Choose(0, 1037, 0), 0);
  EXPECT_EQ(world_.log.back(), "save 5");
  EXPECT_EQ(menu_.Choose(0, 60, 0), 0);
  EXPECT_EQ(world_.log.back(), "deliver 60");
  // Custom commands take ids from 1069 on; having one lets the radio menu open even with no squad.
  const int32_t action = menu_.AddCustomCommand("Open the gate", -1);
  EXPECT_EQ(action, 1069);
  EXPECT_EQ(menu_.Choose('C', 1004, 0), 2);  // a custom command opens the radio
  EXPECT_EQ(menu_.ItemAt(0).text, "Send on open channel");
  // Choosing 1039 lists the custom commands, and choosing one posts its id as a menu choice.
  EXPECT_EQ(menu_.Choose(0, 1039, 0), 2);
  EXPECT_EQ(menu_.ItemAt(0).text, "Open the gate");
  EXPECT_EQ(menu_.Choose(0, action, 0), 0);
  EXPECT_EQ(world_.log.back(), "choice 1069");
  // Eight slots in all: 1070 to 1076 fill the rest, the ninth gets 0, and a removed id is reused.
  for (int i = 1; i < 8; ++i) EXPECT_EQ(menu_.AddCustomCommand("c", 3), 1069 + i);
  EXPECT_EQ(menu_.AddCustomCommand("ninth", 3), 0);
  menu_.RemoveCustomCommand(1070);
  EXPECT_EQ(menu_.AddCustomCommand("again", 3), 1070);
}

TEST_F(CommandMenuTest, RadioOrdersGoToLivePodsOnly) {
  world_.squad = {{11, "Alpha"}, {12, "Bravo"}};
  world_.handles = {{11, 111}};  // Bravo has died since
  world_.target = 40;
  menu_.OpenCommands();
  ASSERT_EQ(menu_.Choose('C', 1004, 0), 2);
  // With two or more pods "Send to all" comes first, then each pod by name, including one with no
  // live handle.
  EXPECT_EQ(texts(), (std::vector<std::string>{"Send to all", "Alpha", "Bravo"}));
  ASSERT_EQ(menu_.Choose(0, 1038, 0), 2);
  EXPECT_EQ(menu_.title(), "Radio Commands");
  EXPECT_EQ(menu_.Count(), 9);  // four, three with a target, two toggles
  world_.log.clear();
  // The attack order carries the target, 40, and reaches only Alpha's handle 111; Bravo, with no
  // handle, gets nothing.
  EXPECT_EQ(menu_.Choose(0, 1062, 0), 0);
  EXPECT_EQ(world_.log, (std::vector<std::string>{"send h111 k" + std::to_string(MSG_ATTACK) +
                                                  " s40"}));
  world_.log.clear();
  // Go to position sends the player id 7 as subject with the drop position, x 1.
  menu_.Choose(0, 1057, 0);
  EXPECT_EQ(world_.log, (std::vector<std::string>{"send h111 k" +
                                                  std::to_string(MSG_GOPOSITION) + " s7 x1"}));
  world_.log.clear();
  // The formation toggle sets the world's flag, reports it and sends a chatter order with subject
  // 1.
  menu_.Choose(0, 1067, 0);
  EXPECT_TRUE(world_.singleFile);
  EXPECT_EQ(world_.log, (std::vector<std::string>{"msg Single file formation set.",
                                                  "send h111 k" + std::to_string(MSG_CHATTER) +
                                                      " s1"}));
  world_.log.clear();
  // The tower toggle clears its flag; the log holds the report and one order.
  menu_.Choose(0, 1068, 0);
  EXPECT_FALSE(world_.towers);
  EXPECT_EQ(world_.log.front(), "msg Will not request towers.");
  EXPECT_EQ(world_.log.size(), 2u);

  // A lone pod: no "Send to all", yet it gets the formation and tower items.
  world_.squad = {{11, "Alpha"}};
  world_.target = -1;
  ASSERT_EQ(menu_.Choose('C', 1004, 0), 2);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Alpha"}));
  // With no target the three target orders are missing; single file being on now shows the
  // formation item as "V formation.".
  ASSERT_EQ(menu_.Choose(0, 1041, 0), 2);
  EXPECT_EQ(texts(), (std::vector<std::string>{"Go to position.", "Go to nav point.", "Follow me",
                                               "Defend me", "V formation.", "Ok to drop towers."}));
  world_.log.clear();
  // Follow me names the player, id 7, as its subject.
  menu_.Choose(0, 1060, 0);
  EXPECT_EQ(world_.log, (std::vector<std::string>{"send h111 k" + std::to_string(MSG_FOLLOW) +
                                                  " s7"}));
  // A blocked radio refuses to open the comm menu.
  world_.blocked = true;
  EXPECT_EQ(menu_.Choose('C', 1004, 0), 0);
}

TEST_F(CommandMenuTest, IdleMenusReturnToCommands) {
  menu_.OpenCommands();
  menu_.Choose('E', 1007, 0);
  // 3599 ticks after the choice menu opened, it stays.
  world_.ticks += 3599;
  menu_.RevertAfterIdle();
  EXPECT_EQ(menu_.menuId(), 1007);
  // At 3600 ticks, 1000 to 4600, it returns to the commands menu and reopens it in the window.
  world_.ticks += 1;
  menu_.RevertAfterIdle();
  EXPECT_EQ(menu_.menuId(), 1001);
  EXPECT_EQ(window_.title, "Commands");
  world_.ticks += 100000;
  const int32_t count = menu_.Count();
  menu_.RevertAfterIdle();  // in "Commands" nothing happens
  EXPECT_EQ(menu_.Count(), count);
}

}  // namespace
