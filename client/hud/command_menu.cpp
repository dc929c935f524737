/*
 * Builds the cockpit command menus and turns each choice into a game action, a submenu, a radio
 * order or a delivery request. `CommandMenu` fills its item list through `SetMenu` and `AddEntry`,
 * and draws through a `CommandMenuWindow`, which is the message window unless another is set.
 * Every query and effect goes through `CommandMenuWorld`, reached by `commandMenuWorld()`;
 * `setCommandMenuWorld` can swap it out. Keys reach `OnKey`, which refuses disabled items and then
 * calls `Choose`. `Choose` returns 1 after a direct action, 2 once it has built a new menu, and 0
 * otherwise. The radio path runs from the recipient menu to `radioTarget_` to the order menu and
 * then to `sendOrder`.
 */
#include "client/hud/command_menu.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "client/core/app_connect.h"
#include "client/core/app_frame.h"
#include "client/core/comm_state.h"
#include "client/core/game.h"
#include "client/core/game_message.h"
#include "client/core/id_registry.h"
#include "client/core/message_kinds.h"
#include "client/core/message_system.h"
#include "client/core/module_package.h"
#include "client/core/seams/sim_seam.h"
#include "client/core/settings.h"
#include "client/core/type_codes.h"
#include "client/hud/message_hud.h"
#include "client/sim/drop_requests.h"
#include "client/sim/ground/ground_hash.h"
#include "client/sim/inventory.h"
#include "client/sim/physical_object.h"
#include "client/sim/pods/pod.h"
#include "client/sim/pods/pod_list.h"
#include "client/sim/pods/pod_queries.h"
#include "client/sim/pods/robot.h"
#include "client/sim/sim_state.h"

// This is the single menu instance.
CommandMenu gCommandMenu;

namespace {

// Menu ids.
constexpr int32_t kCommands = 1001;
constexpr int32_t kAction = 1002;
constexpr int32_t kModuleRequest = 1003;
constexpr int32_t kRadio = 1004;
constexpr int32_t kRadioCommands = 1005;
// `Choose` and `ActivateSelected` treat `kBasic`..`kTest` as one range of module lists, and
// `InChoiceMenu` uses `kRadio`..`kExplosives`, so these ids must stay contiguous and in order.
// 1011 lies inside the range, but `OpenById` skips it.
constexpr int32_t kBasic = 1006;
constexpr int32_t kEnergy = 1007;
constexpr int32_t kDefenses = 1008;
constexpr int32_t kPower = 1009;
constexpr int32_t kExplosives = 1010;
constexpr int32_t kPodTypes = 1012;
constexpr int32_t kAdvanced = 1013;
constexpr int32_t kTest = 1014;
constexpr int32_t kSavePackages = 1022;
constexpr int32_t kLoadPackages = 1023;
constexpr int32_t kOpenChannel = 1024;
// Radio targets and orders.
constexpr int32_t kToAll = 1038;
constexpr int32_t kToOpenChannel = 1039;
constexpr int32_t kToTarget = 1040;
constexpr int32_t kToPod = 1041;
// Custom command slot i is chosen as action `kCustomBase` + i.
constexpr int32_t kCustomBase = 1069;

struct ModuleList {
  int32_t id;
  const char* title;
  std::vector<const char*> types;
};

// Entries are code names resolved at build time. A name with no code resolves to 0, which
// `addModule` skips. `kBasic`'s list is empty because `buildModuleList` fills it with fixed keys.
const ModuleList kModuleLists[] = {
    {kBasic, "Basic Modules", {}},  // with fixed keys, below
    {kEnergy,
     "Energy",
     {"M_LONGSHOT", "M_PULSE", "M_PLASMA", "M_MASSDRIVER", "M_PROTON", "M_GAUSS", "M_TRISHOT",
      "M_REFLECT", "M_SHIELDP", "M_SDISRUPT", "M_SPREADSHOT", "M_EXPLOSIVE", "M_HWCAPACITOR",
      "M_MEGACELL"}},
    {kDefenses,
     "Defenses",
     {"M_REPAIR", "M_AUTOREPAIR", "M_STEALTH", "M_PHAY", "M_MINES", "M_MINESWEEP",
      "M_ARMOREDHULL", "M_HSHIELD", "E_BASED", "E_MONOD", "E_DUALD", "E_AIRD", "M_CLOAK"}},
    {kExplosives,
     "Explosives",
     {"M_ROLLERS", "M_GRENADES", "M_ROCKEYE", "M_TROCKET", "M_MORTAR", "M_MINEMORTAR",
      "M_CLUSTER", "M_CMORTAR", "M_FLARES"}},
    {kPodTypes, "VoranPod Type", {"M_MK1", "M_MK2", "M_MK3"}},
    {kAdvanced,
     "Advanced Modules",
     {"M_BLESSING", "M_CRATE", "M_PCRATE", "M_BOMB", "M_CONTAINER", "M_DETONATOR",
      "M_RETRIBUTION", "M_CLOAK", "M_ALLMIGHTY"}},
    {kTest,
     "Test Systems",
     {"E_HTANK", "E_TRANSPORT", "E_HFREIGHT", "E_AFREIGHT", "E_RAVEN", "E_DROPSHIP",
      "E_SPACESHIP", "E_JAMMER", "E_RADARSTATION", "E_NUKE"}},
};

int32_t typeOf(const char* name) {
  return TypeCodeFromName(name);
}

// `gWorld` is never null, because `setCommandMenuWorld` maps null back to `gClientWorld`.
CommandMenuWorld gClientWorld;
CommandMenuWorld* gWorld = &gClientWorld;

// The message window as the menu's window.
class MessageWindow final : public CommandMenuWindow {
 public:
  void OpenMenu(const char* title) override { gMessageHud.OpenMenu(title); }
  void SetHotKey(int32_t key, const char* text, int32_t slot, const char* title,
                 bool labelled) override {
    gMessageHud.SetHotKey(key, text, slot, title, labelled);
  }
  void SetHighlight(int32_t row) override { gMessageHud.SetHighlight(row); }
};
MessageWindow gMessageWindow;

}  // namespace

// --- The client's answers -------------------------------------------------

bool CommandMenuWorld::Multiplayer() {
  return gGame.multiplayer;
}
bool CommandMenuWorld::DroppedIn() {
  return gAppState.droppedIn;
}
bool CommandMenuWorld::Observing() {
  return AppPlayerObserves();
}
bool CommandMenuWorld::RadioBlocked() {
  return gRadioBlocked;
}
uint32_t CommandMenuWorld::Ticks() {
  return GetGameTicks(nullptr);
}
int32_t CommandMenuWorld::PlayerId() {
  return PodLink::PlayerPodId();
}
int32_t CommandMenuWorld::CurrentTarget() {
  return ::CurrentTarget();
}
bool CommandMenuWorld::RavenAvailable() {
  const PhysicalObject* player = gPlayerPod;
  if (!player) return false;
  return DropRequests::FindRaven(player->team, player->position) != nullptr;
}
int32_t CommandMenuWorld::InventoryCount(int32_t type) {
  // The count is for the player pod's team; without an inventory or a player pod it is 0, which
  // disables single-player entries.
  const Inventory* inventory = TheInventory();
  const PhysicalObject* player = gPlayerPod;
  if (!inventory || !player) return 0;
  return inventory->Count(type, player->team, 0);
}
int32_t CommandMenuWorld::TypeCost(int32_t type) {
  // Builds a full descriptor just to read the price from `gValues`.
  return TypeDesc(type).price;
}
std::string CommandMenuWorld::TypeName(int32_t type) {
  return TypeDisplayName(type);
}
std::vector<CommandMenuWorld::Pod> CommandMenuWorld::SquadPods() {
  // `CollectSquadPods` fills at most `kMaxSquadEntries`; an entry without a pod object gets an
  // empty name.
  SquadEntry entries[kMaxSquadEntries];
  const int32_t n = CollectSquadPods(entries, kMaxSquadEntries);
  std::vector<Pod> pods;
  for (int32_t i = 0; i < n; ++i) {
    Pod pod;
    pod.id = entries[i].id;
    pod.name = entries[i].pod ? entries[i].pod->pilotName : "";
    pods.push_back(std::move(pod));
  }
  return pods;
}
bool CommandMenuWorld::ResolveRadioTarget(int32_t id, Pod* out) {
  TargetEntry entry;
  // `out` may be null when only existence matters; `notPod` marks ids that resolve to something
  // other than a pod.
  if (!::ResolveRadioTarget(id, &entry)) return false;
  if (out) {
    out->id = entry.id;
    out->name = entry.name ? entry.name : "";
    out->notPod = entry.pod == nullptr;
  }
  return true;
}
int32_t CommandMenuWorld::PodHandle(int32_t id) {
  const IdEntry* entry = IdRegistry::Find(id);
  // A result of 0 means the id is not registered, and the senders below skip such recipients.
  return entry ? static_cast<int32_t>(entry->handle) : 0;
}
void CommandMenuWorld::HandleAction(int32_t key, int32_t extra) {
  // The menu matches keys in upper case; Shift tells which was typed.
  const bool shift = extra != 0 || AppKeyShift();
  // `'Q'` typed without Shift becomes `'q'`; with Shift, or with `extra` other than 0, it stays
  // `'Q'` and carries `kActionShift`.
  if (!shift && key >= 'A' && key <= 'Z') key += 'a' - 'A';
  AppHandleAction(key, shift ? kActionShift : 0);
}
void CommandMenuWorld::PostMenuChoice(int32_t action) {
  AppPostMenuChoice(action);
}
void CommandMenuWorld::RequestModulePackage(int32_t index) {
  ::RequestModulePackage(PodLink::PlayerPodId(), index);
}
void CommandMenuWorld::SaveModulePackage(int32_t index) {
  ::SaveModulePackage(PodLink::PlayerPodId(), index);
}
void CommandMenuWorld::RequestDelivery(int32_t type) {
  ::Pod::RequestDelivery(type, PodLink::PlayerPodId());
}
void CommandMenuWorld::ResetPlanner() {
  AppResetPlanner();
}
CommandMenuWorld::Point CommandMenuWorld::DropPosition() {
  Point p;
  AppGetDropPosition(&p.x, &p.z);
  // The drop point's height is taken from the ground at its x and z.
  p.y = GroundHash::HeightAt(p.x, p.z);
  return p;
}
bool CommandMenuWorld::MarkedPoint(Point* out) {
  WorldPoint point{0, 0, 0};
  if (!GetMarkedPoint(&point)) return false;
  if (out) *out = Point{point.x, point.y, point.z};
  return true;
}
void CommandMenuWorld::SendToHandle(int32_t handle, int32_t kind, int32_t subject,
                                    const Point* position) {
  // The position is copied into a local three-int array and its address becomes the message word;
  // without a position the word is -1.
  int32_t p[3] = {position ? position->x : 0, position ? position->y : 0,
                  position ? position->z : 0};
  MessageSystem::Send(handle, kind, subject,
                      position ? reinterpret_cast<MsgWord>(p) : MsgWord(-1));
}
void CommandMenuWorld::SendToId(int32_t id, int32_t kind, int32_t subject,
                                const Point* position) {
  int32_t p[3] = {position ? position->x : 0, position ? position->y : 0,
                  position ? position->z : 0};
  IdRegistry::SendToId(id, kind, subject, position ? reinterpret_cast<MsgWord>(p) : MsgWord(-1));
}
void CommandMenuWorld::Message(const char* text) {
  GameMessage(text);
}
// The squad's orders are the flags its pods read.
bool& CommandMenuWorld::SingleFile() {
  return gSquadSingleFile;
}
bool& CommandMenuWorld::TowersAllowed() {
  return gSquadRequestsTowers;
}

CommandMenuWorld& commandMenuWorld() {
  return *gWorld;
}
void setCommandMenuWorld(CommandMenuWorld* world) {
  gWorld = world ? world : &gClientWorld;
}

// --- The menu -------------------------------------------------------------

CommandMenu::CommandMenu() = default;

// Clears the menu, the custom commands and the allowed-module list (making every module allowed
// again), then calls `Init` with nullptr, where `SetMenu` passes `this`.
void CommandMenu::Reset() {
  menuId_ = 0;
  radioTarget_ = 0;
  recipients_.clear();
  customCount_ = 0;
  for (int32_t i = 0; i < kCustomSlots; ++i) {
    customText_[i].clear();
    customUsed_[i] = false;
    customValue_[i] = 0;
  }
  selected_ = -1;
  lastChange_ = 0;
  title_.clear();
  std::fill(std::begin(disabled_), std::end(disabled_), false);
  allowed_.clear();
  hasAllowed_ = false;
  Init(nullptr);
}

void CommandMenu::SetWindow(CommandMenuWindow* window) {
  window_ = window;
}

CommandMenuWindow& CommandMenu::window() {
  // Falls back to the message window whenever no window has been set, including after
  // `SetWindow(nullptr)`.
  return window_ ? *window_ : gMessageWindow;
}

void CommandMenu::OpenMenu() {
  window().OpenMenu(title_.c_str());
}

void CommandMenu::SetLine(int32_t slot, int32_t hotKey, const char* label) {
  // Disabled items show unlabelled: no key reaches them.
  window().SetHotKey(hotKey, label, slot, title_.c_str(), !pendingDisabled_);
}

void CommandMenu::AddEntry(int32_t key, const char* text, bool disabled, int32_t action) {
  // Items past `kMaxItems` are dropped silently. `pendingDisabled_` holds the flag only around
  // `AddItem` so that `SetLine`, which reads it, draws the line to match. `disabled_` is recorded
  // only when `AddItem` reports success.
  const int32_t index = Count();
  if (index >= kMaxItems) return;
  pendingDisabled_ = disabled;
  if (AddItem(key, text, kNoValue, nullptr, action) != 0) disabled_[index] = disabled;
  pendingDisabled_ = false;
}

bool CommandMenu::InChoiceMenu() const {
  // Covers ids 1004..1010 (radio, radio commands, basic, energy, defenses, power, explosives) plus
  // pod types and advanced; these menus open with row 0 selected.
  return (menuId_ >= kRadio && menuId_ <= kExplosives) || menuId_ == kPodTypes ||
         menuId_ == kAdvanced;
}

void CommandMenu::SetMenu(const char* title, int32_t id) {
  // Flags and items are reset on every call. The selection, highlight and planner reset only when
  // the id changes, so rebuilding the same menu, as `ActivateSelected` does, keeps them.
  title_ = title ? title : "";
  std::fill(std::begin(disabled_), std::end(disabled_), false);
  Init(this);
  if (id != menuId_) {
    menuId_ = id;
    selected_ = InChoiceMenu() ? 0 : -1;
    window().SetHighlight(selected_);
    commandMenuWorld().ResetPlanner();
  }
}

int32_t CommandMenu::OnKey(int32_t id, int32_t key) {
  // Find the item of this key and action; a disabled one does not take it.
  for (int32_t i = 0; i < Count(); ++i) {
    const Item& item = ItemAt(i);
    // A disabled item with this id and key refuses the choice, even if an enabled twin exists; -1
    // tells the caller nothing happened.
    if (item.id == id && item.hotKey == key && disabled_[i]) return -1;
  }
  return Choose(key, id, 0);
}

void CommandMenu::OpenCommands() {
  CommandMenuWorld& w = commandMenuWorld();
  // In multiplayer the top menu stays closed until the player has dropped in.
  if (w.Multiplayer() && !w.DroppedIn()) return;
  RebuildRecipients();
  buildCommands();
}

void CommandMenu::buildCommands() {
  CommandMenuWorld& w = commandMenuWorld();
  const bool observing = w.Observing();
  const bool multiplayer = w.Multiplayer();
  SetMenu("Commands", kCommands);
  // The two Enter-style entries with key 13, "Request Tower" and "Toggle View", are added under
  // opposite observing conditions, so they never appear together. 'C' runs an action in
  // multiplayer but opens the radio menu otherwise.
  if (!observing) AddEntry('M', "Module Request", false, kModuleRequest);
  AddEntry('T', "Target", false, kAction);
  AddEntry('F', "Target Friendly", false, kAction);
  AddEntry('E', "Target Enemy", false, kAction);
  if (multiplayer) {
    AddEntry('C', "Comm", false, kAction);
    AddEntry('O', "Toggle Observer Hud", false, kAction);
  } else {
    AddEntry('C', "Comm", false, kRadio);
    AddEntry('W', "Cycle Waypoint", false, kAction);
  }
  if (!observing) AddEntry('P', "Pickup Module", false, kAction);
  AddEntry('Q', "Quit", false, kAction);
  if (!observing) AddEntry(13, "Request Tower", false, kAction);
  AddEntry(91, "Radar Zoom", false, kAction);
  if (!observing) AddEntry('H', "Help System", false, kAction);
  if (!multiplayer) AddEntry(124, "Pause game", false, kAction);
  if (observing) {
    AddEntry(123, "Change View", false, kAction);
    AddEntry('V', "View Current Target", false, kAction);
    AddEntry(13, "Toggle View", false, kAction);
  }
}

void CommandMenu::addModule(int32_t type, int32_t key) {
  if (type <= 0) return;
  CommandMenuWorld& w = commandMenuWorld();
  const std::string name = w.TypeName(type);
  char text[256];
  bool disabled = false;
  if (w.Multiplayer()) {
    // In multiplayer the price is shown divided by ten with one decimal (price 25 shows "2.5"),
    // and the entry is disabled when the server's allowed list omits the type.
    std::snprintf(text, sizeof text, "%s : %0.1f", name.c_str(), w.TypeCost(type) * 0.1);
    disabled = !ModuleAllowed(type);
  } else {
    // In single player the entry shows the inventory count and is disabled at 0.
    const int32_t count = w.InventoryCount(type);
    if (count > 0) {
      std::snprintf(text, sizeof text, "%s : %d", name.c_str(), count);
    } else {
      std::snprintf(text, sizeof text, "%s", name.c_str());
      disabled = true;
    }
  }
  AddEntry(key, text, disabled, type);
}

void CommandMenu::addTower(int32_t key, const char* text, int32_t type) {
  // Towers are disabled only in single player with none in inventory.
  AddEntry(key, text, TowerUnavailable(type), type);
}

void CommandMenu::buildModuleList(int32_t id) {
  CommandMenuWorld& w = commandMenuWorld();
  // In multiplayer, Leech, Mega and Shield towers are bought as priced modules; in single player
  // they are inventory towers. The four power modules that follow get key 0.
  if (id == kPower) {
    SetMenu("Power Managment", id);
    addTower('T', "Request Tower", E_TOWER);
    if (w.Multiplayer()) {
      addModule(typeOf("M_LEECH"), 'L');
      addModule(typeOf("M_MEGATOWER"), 'M');
      addModule(typeOf("M_TSHIELD"), 'S');
    } else {
      addTower('L', "Request LeechTower", E_LEECHTOWER);
      addTower('M', "Request MegaTower", E_MEGATOWER);
      addTower('S', "Request ShieldTower", E_SHIELDTOWER);
    }
    for (const char* name : {"M_TOWERREPAIR", "M_TOWERHARDEN", "M_RESERVE", "M_DESCRAMBLER"})
      addModule(typeOf(name), 0);
    return;
  }
  if (id == kBasic) {
    SetMenu("Basic Modules", id);
    addModule(typeOf("M_ROCKETFUEL"), 'H');
    addModule(typeOf("M_JUMPJET"), 'J');
    return;
  }
  // An id with no list builds nothing, not even `SetMenu`, so the previous menu stays.
  for (const ModuleList& list : kModuleLists) {
    if (list.id != id) continue;
    SetMenu(list.title, id);
    for (const char* name : list.types) addModule(typeOf(name), 0);
    return;
  }
}

void CommandMenu::buildModuleRequest() {
  SetMenu("Module Request", kModuleRequest);
  AddEntry('B', "Basic Modules", false, kBasic);
  AddEntry('E', "Energy Weapons", false, kEnergy);
  AddEntry('D', "Defenses", false, kDefenses);
  AddEntry('X', "Explosives", false, kExplosives);
  AddEntry('P', "Power Management", false, kPower);
  AddEntry('C', "VoranPod Types", false, kPodTypes);
  AddEntry('L', "Load Packages", false, kLoadPackages);
  AddEntry('S', "Save Packages", false, kSavePackages);
}

void CommandMenu::buildPackages(int32_t id) {
  const bool save = id == kSavePackages;
  SetMenu(save ? "Save Package Selection" : "Load Package Selection", id);
  char text[64];
  // Six packages are numbered 1..6 on screen. Their actions, 1025..1030 to load and 1032..1037 to
  // save, match the ranges in `Choose`, which turns them back into indexes 0..5.
  for (int32_t n = 0; n < 6; ++n) {
    std::snprintf(text, sizeof text, save ? "Save as mod package %d" : "Request mod package %d",
                  n + 1);
    AddEntry(0, text, false, (save ? 1032 : 1025) + n);
  }
}

void CommandMenu::RebuildRecipients() {
  recipients_.clear();
  CommandMenuWorld& w = commandMenuWorld();
  // While the radio is blocked the list stays empty; otherwise squad pods fill it up to
  // `kMaxRecipients`.
  if (w.RadioBlocked()) return;
  for (const CommandMenuWorld::Pod& pod : w.SquadPods()) {
    if (int32_t(recipients_.size()) >= kMaxRecipients) break;
    recipients_.push_back({pod.id, pod.name, pod.notPod});
  }
}

void CommandMenu::buildRadio() {
  RebuildRecipients();
  CommandMenuWorld& w = commandMenuWorld();
  bool openChannel = false;
  // A custom command whose value is -1 only enables the open-channel entry. Any other value names
  // a target id, added when not already listed, still resolvable and within the cap.
  for (int32_t i = 0; i < kCustomSlots; ++i) {
    if (!customUsed_[i]) continue;
    const int32_t value = customValue_[i];
    if (value == -1) {
      openChannel = true;
      continue;
    }
    if (int32_t(recipients_.size()) >= kMaxRecipients) continue;
    const bool listed = std::any_of(recipients_.begin(), recipients_.end(),
                                    [&](const Recipient& r) { return r.id == value; });
    CommandMenuWorld::Pod pod;
    if (!listed && w.ResolveRadioTarget(value, &pod))
      recipients_.push_back({value, pod.name, pod.notPod});
  }
  SetMenu("Radio Menu", kRadio);
  if (openChannel) AddEntry(0, "Send on open channel", false, kToOpenChannel);
  // "Send to all" appears only with two or more recipients.
  if (recipients_.size() > 1) AddEntry(0, "Send to all", false, kToAll);
  for (size_t n = 0; n < recipients_.size(); ++n)
    AddEntry(0, recipients_[n].name.c_str(), false, kToPod + int32_t(n));
}

void CommandMenu::buildRadioCommands() {
  CommandMenuWorld& w = commandMenuWorld();
  SetMenu("Radio Commands", kRadioCommands);
  const bool toAll = radioTarget_ == kToAll;
  // For `kToAll` or `kToTarget`, `chosen` is negative, so `toPod` holds only for a valid recipient
  // index.
  const int32_t chosen = radioTarget_ - kToPod;
  const bool toPod = chosen >= 0 && chosen < int32_t(recipients_.size());
  if (toAll || toPod) {
    AddEntry(0, "Go to position.", false, 1057);
    AddEntry(0, "Go to nav point.", false, 1058);
    AddEntry(0, "Follow me", false, 1060);
    AddEntry(0, "Defend me", false, 1061);
    // A current target of -1 means none, so the target orders are left out.
    if (w.CurrentTarget() != -1) {
      AddEntry(0, "Attack target", false, 1062);
      AddEntry(0, "Follow target", false, 1063);
      AddEntry(0, "Defend target", false, 1064);
    }
    // Formation and tower toggles affect the whole squad's flags, so they are offered only to all
    // recipients or to a sole recipient.
    if (toAll || recipients_.size() == 1) {
      AddEntry(0, w.SingleFile() ? "V formation." : "Single File.", false, 1067);
      AddEntry(0, w.TowersAllowed() ? "Don't drop towers" : "Ok to drop towers.", false, 1068);
    }
  }
  if (toPod) {
    const int32_t id = recipients_[size_t(chosen)].id;
    for (int32_t i = 0; i < kCustomSlots; ++i)
      if (customUsed_[i] && customValue_[i] == id)
        AddEntry(0, customText_[i].c_str(), false, kCustomBase + i);
  }
}

void CommandMenu::buildOpenChannel() {
  SetMenu("Send on Open Channel", kOpenChannel);
  for (int32_t i = 0; i < kCustomSlots; ++i)
    if (customUsed_[i] && customValue_[i] == -1)
      AddEntry(0, customText_[i].c_str(), false, kCustomBase + i);
}

void CommandMenu::sendOrder(int32_t action) {
  CommandMenuWorld& w = commandMenuWorld();
  // Orders 1067 and 1068 flip the squad flag, report its new state, and send each pod a chatter
  // message instead of an order.
  if (action == 1067 || action == 1068) {
    bool& flag = action == 1067 ? w.SingleFile() : w.TowersAllowed();
    flag = !flag;
    if (action == 1067)
      w.Message(flag ? "Single file formation set." : "V formation set.");
    else
      w.Message(flag ? "Requesting towers as needed." : "Will not request towers.");
    chatterToAll();
    return;
  }
  int32_t kind = 0;
  // The subject defaults to the player, as in "Follow me"; the target orders 1062..1065 replace it
  // with the current target.
  int32_t subject = w.PlayerId();
  CommandMenuWorld::Point point;
  const CommandMenuWorld::Point* position = nullptr;
  switch (action) {
    case 1057:
      kind = MSG_GOPOSITION;
      point = w.DropPosition();
      position = &point;
      break;
    case 1058:
      kind = MSG_GOPOSITION;
      // Without a marked nav point the order is dropped without a message.
      if (!w.MarkedPoint(&point)) return;
      position = &point;
      break;
    case 1060:
      kind = MSG_FOLLOW;
      break;
    case 1061:
      kind = MSG_DEFEND;
      break;
    case 1062:
      kind = MSG_ATTACK;
      subject = w.CurrentTarget();
      break;
    case 1063:
      kind = MSG_FOLLOW;
      subject = w.CurrentTarget();
      break;
    case 1064:
      kind = MSG_DEFEND;
      subject = w.CurrentTarget();
      break;
    case 1065:
      kind = MSG_REPORT;
      subject = w.CurrentTarget();
      break;
    default:
      return;
  }
  if (radioTarget_ == kToAll) {
    for (const Recipient& r : recipients_) {
      if (r.notPod) continue;
      // The pod may have died since the menu opened.
      if (const int32_t handle = w.PodHandle(r.id)) w.SendToHandle(handle, kind, subject, position);
    }
  } else if (radioTarget_ == kToTarget) {
    w.SendToId(w.CurrentTarget(), kind, subject, position);
  } else {
    // An index left over from an older recipient list is ignored rather than read out of range.
    const int32_t n = radioTarget_ - kToPod;
    if (n >= 0 && n < int32_t(recipients_.size())) {
      if (const int32_t handle = w.PodHandle(recipients_[size_t(n)].id))
        w.SendToHandle(handle, kind, subject, position);
    }
  }
}

void CommandMenu::chatterToAll() {
  CommandMenuWorld& w = commandMenuWorld();
  for (const Recipient& r : recipients_) {
    if (r.notPod) continue;
    // The chatter message has subject 1 and no position; recipients that are not pods, or that no
    // longer resolve to a handle, are skipped.
    if (const int32_t handle = w.PodHandle(r.id)) w.SendToHandle(handle, MSG_CHATTER, 1, nullptr);
  }
}

int32_t CommandMenu::Choose(int32_t key, int32_t action, int32_t extra) {
  CommandMenuWorld& w = commandMenuWorld();
  // Each choice restarts the idle timer that `RevertAfterIdle` reads.
  lastChange_ = w.Ticks();
  if (action == kAction) {
    w.HandleAction(key, extra);
    return 1;
  }
  if (action == kModuleRequest) {
    // Module requests need a Raven near the player pod; without one nothing opens and 0 is
    // returned.
    if (!w.RavenAvailable()) {
      w.Message("No raven is available.");
      return 0;
    }
    buildModuleRequest();
    return 2;
  }
  if (action == kRadio) {
    RebuildRecipients();
    // The radio opens when there are recipients in an unblocked single-player game, or when any
    // custom command exists.
    if ((!recipients_.empty() && !w.RadioBlocked() && !w.Multiplayer()) || customCount_ > 0) {
      buildRadio();
      return 2;
    }
    w.Message("No communications options available.");
    return 0;
  }
  if ((action >= kBasic && action <= kTest) || action == kSavePackages ||
      action == kLoadPackages) {
    if (action == kSavePackages || action == kLoadPackages)
      buildPackages(action);
    else
      buildModuleList(action);
    return 2;
  }
  if (action == 1021) return 0;
  if (action >= 1025 && action <= 1030) {
    w.RequestModulePackage(action - 1025);
    return 0;
  }
  if (action >= 1032 && action <= 1037) {
    w.SaveModulePackage(action - 1032);
    return 0;
  }
  if (action == kToAll || (action >= kToTarget && action <= 1056)) {
    radioTarget_ = action;
    buildRadioCommands();
    return 2;
  }
  if (action == kToOpenChannel) {
    radioTarget_ = action;
    buildOpenChannel();
    return 2;
  }
  if (action >= 1057 && action <= 1068) {
    sendOrder(action);
    return 0;
  }
  if (action >= kCustomBase && action < kCustomBase + kCustomSlots) {
    w.PostMenuChoice(action);
    return 0;
  }
  // Anything left is a module entry, whose action is its type code; type codes lie below every
  // menu id and so reach this delivery request.
  w.RequestDelivery(action);
  return 0;
}

void CommandMenu::OpenById(int32_t id) {
  // Unlike `Choose`, this rebuilds the menu directly, without the Raven check or the radio
  // availability test.
  lastChange_ = commandMenuWorld().Ticks();
  if (id == kCommands) {
    OpenCommands();
  } else if (id == kModuleRequest) {
    buildModuleRequest();
  } else if (id == kRadio) {
    RebuildRecipients();
    buildRadio();
  } else if (id == kRadioCommands) {
    buildRadioCommands();
  } else if (id == kOpenChannel) {
    buildOpenChannel();
  } else if (id == kSavePackages || id == kLoadPackages) {
    buildPackages(id);
  } else if (id >= kBasic && id <= kTest && id != 1011) {
    buildModuleList(id);
  }
}

void CommandMenu::SelectNext() {
  const int32_t count = Count();
  if (count <= 0) return;
  // With no valid selection the search starts from the last row, so the first row tried is 0. If
  // every row is disabled, the loop returns to `start` and the selection stays as it was.
  const int32_t start = selected_ >= 0 && selected_ < count ? selected_ : count - 1;
  int32_t i = start;
  do {
    // With 3 rows and row 2 selected, row 0 is tried next.
    i = (i + 1) % count;
    if (!disabled_[i]) {
      selected_ = i;
      break;
    }
  } while (i != start);
  window().SetHighlight(selected_);
}

void CommandMenu::ActivateSelected() {
  if (selected_ < 0 || selected_ >= Count()) return;
  const int32_t row = selected_;
  const Item& item = ItemAt(row);
  const int32_t action = item.id, key = item.hotKey;
  // Through the list's own choose, which refuses a disabled item (the
  // selection of a point-choosing menu starts on row 0 whatever it holds).
  OnKey(action, key);
  // Module lists are rebuilt after a choice so that counts and disabled states reflect the
  // delivery; the row and highlight are then restored.
  if (menuId_ >= kBasic && menuId_ <= kTest) buildModuleList(menuId_);
  selected_ = row;
  window().SetHighlight(row);
}

void CommandMenu::RevertAfterIdle() {
  if (menuId_ == kCommands) return;
  const uint32_t now = commandMenuWorld().Ticks();
  // Unsigned subtraction survives tick wraparound: with `lastChange_` 0xFFFFFFF0 and `now` 0x10
  // the difference is 0x20.
  if (now - lastChange_ < kIdleTicks) return;
  lastChange_ = now;
  OpenCommands();
}

int32_t CommandMenu::AddCustomCommand(const char* text, int32_t value) {
  // Takes the first free slot and returns its action, or 0 when all `kCustomSlots` slots are in
  // use.
  for (int32_t i = 0; i < kCustomSlots; ++i) {
    if (customUsed_[i]) continue;
    customUsed_[i] = true;
    customText_[i] = text ? text : "";
    customValue_[i] = value;
    ++customCount_;
    return kCustomBase + i;
  }
  return 0;
}

void CommandMenu::RemoveCustomCommand(int32_t action) {
  const int32_t i = action - kCustomBase;
  // Only an action that maps to a used slot is removed; `customValue_` is left as it was.
  if (i < 0 || i >= kCustomSlots || !customUsed_[i]) return;
  customUsed_[i] = false;
  customText_[i].clear();
  --customCount_;
}

void CommandMenu::SetAllowedModules(const char* text) {
  // Null text clears the list, which makes every module allowed.
  SetAllowedModules(reinterpret_cast<const uint8_t*>(text), text ? std::strlen(text) : 0);
}

void CommandMenu::SetAllowedModules(const uint8_t* bytes, size_t size) {
  allowed_.clear();
  hasAllowed_ = false;
  // Empty input means no restriction, not an empty allow-list.
  if (!bytes || size == 0) return;
  hasAllowed_ = true;
  for (size_t i = 0; i < size && bytes[i]; ++i) {
    // The character is signed; only values that name a type count.
    const int32_t type = int32_t(int8_t(bytes[i])) + 36;
    if (type >= 1 && type < kTypeCodeCount - 1) allowed_.push_back(uint32_t(type));
  }
}

bool CommandMenu::ModuleAllowed(int32_t type) const {
  if (!hasAllowed_) return true;
  return std::find(allowed_.begin(), allowed_.end(), uint32_t(type)) != allowed_.end();
}

bool CommandMenu::TowerUnavailable(int32_t type) {
  CommandMenuWorld& w = commandMenuWorld();
  // In multiplayer towers are never unavailable here.
  return !w.Multiplayer() && w.InventoryCount(type) <= 0;
}
