// The player's hot-key menu tree in the message window: the "Commands"
// menu, module and tower requests from the team's inventory, module
// packages, the radio menu that gives orders to the squad, and the custom
// commands a mission script adds. Built on the menu list; a key on an item
// reaches Choose with the item's action.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/menu_list.h"

// What the menus ask of the game; the defaults reach the client core's
// seams. Tests put fakes in place.
class CommandMenuWorld {
 public:
  struct Pod {
    int32_t id = -1;
    std::string name;
    bool notPod = false;  // a custom command's object that is no pod
  };
  struct Point {
    int32_t x = 0, y = 0, z = 0;
  };

  virtual ~CommandMenuWorld() = default;
  virtual bool Multiplayer();
  virtual bool DroppedIn();
  virtual bool Observing();
  virtual bool RadioBlocked();
  virtual uint32_t Ticks();
  virtual int32_t PlayerId();
  virtual int32_t CurrentTarget();
  // A raven free for the player's team at the player's position.
  virtual bool RavenAvailable();
  virtual int32_t InventoryCount(int32_t type);
  virtual int32_t TypeCost(int32_t type);
  virtual std::string TypeName(int32_t type);
  // The squad's live pods (at most 16).
  virtual std::vector<Pod> SquadPods();
  // The object of a custom command's id; false when there is none.
  virtual bool ResolveRadioTarget(int32_t id, Pod* out);
  // The message handle of a live pod, or 0 when it is gone.
  virtual int32_t PodHandle(int32_t id);
  virtual void HandleAction(int32_t key, int32_t extra);
  virtual void PostMenuChoice(int32_t action);
  virtual void RequestModulePackage(int32_t index);
  virtual void SaveModulePackage(int32_t index);
  virtual void RequestDelivery(int32_t type);
  virtual void ResetPlanner();
  virtual Point DropPosition();
  virtual bool MarkedPoint(Point* out);
  virtual void SendToHandle(int32_t handle, int32_t kind, int32_t subject, const Point* position);
  virtual void SendToId(int32_t id, int32_t kind, int32_t subject, const Point* position);
  virtual void Message(const char* text);
  // The squad's formation flag (set: single file) and tower flag (set:
  // towers may be dropped).
  virtual bool& SingleFile();
  virtual bool& TowersAllowed();
};

CommandMenuWorld& commandMenuWorld();
// Null puts the client's back. The caller keeps the world alive.
void setCommandMenuWorld(CommandMenuWorld* world);

// Where the menu shows itself: the message window by default.
class CommandMenuWindow {
 public:
  virtual ~CommandMenuWindow() = default;
  virtual void OpenMenu(const char* title) = 0;
  virtual void SetHotKey(int32_t key, const char* text, int32_t slot, const char* title,
                         bool labelled) = 0;
  virtual void SetHighlight(int32_t row) = 0;
};

class CommandMenu : public MenuList, private MenuWindow {
 public:
  static constexpr int32_t kCustomSlots = 8;
  static constexpr int32_t kMaxRecipients = 16;
  static constexpr uint32_t kIdleTicks = 3600;

  struct Recipient {
    int32_t id = -1;
    std::string name;
    bool notPod = false;
  };

  CommandMenu();

  void OpenCommands();
  // Opens the menu of the id (the commands menu, a request, radio or
  // package list); other ids change nothing.
  void OpenById(int32_t id);
  // Starts a menu: the list is emptied; a new id resets the selection and
  // the planner view.
  void SetMenu(const char* title, int32_t id);
  // 0 done (the commands menu comes back), 1 handled, 2 a menu opened.
  int32_t Choose(int32_t key, int32_t action, int32_t extra);
  void SelectNext();
  void ActivateSelected();
  void RevertAfterIdle();
  int32_t AddCustomCommand(const char* text, int32_t value);
  void RemoveCustomCommand(int32_t action);
  void SetAllowedModules(const char* text);
  void SetAllowedModules(const uint8_t* bytes, size_t size);
  bool ModuleAllowed(int32_t type) const;
  bool TowerUnavailable(int32_t type);
  void RebuildRecipients();
  bool InChoiceMenu() const;

  // The menu list with a disabled flag per item.
  void AddEntry(int32_t key, const char* text, bool disabled, int32_t action);
  bool ItemDisabled(int32_t index) const { return disabled_[index]; }

  int32_t menuId() const { return menuId_; }
  int32_t selected() const { return selected_; }
  int32_t radioTarget() const { return radioTarget_; }
  const std::vector<Recipient>& recipients() const { return recipients_; }
  const std::string& title() const { return title_; }

  // The window the menu writes into (null: the message window).
  void SetWindow(CommandMenuWindow* window);
  // Forgets everything (tests and a new game).
  void Reset();

 protected:
  int32_t OnKey(int32_t id, int32_t key) override;

 private:
  void OpenMenu() override;
  void SetLine(int32_t slot, int32_t hotKey, const char* label) override;
  CommandMenuWindow& window();

  void buildCommands();
  void buildModuleList(int32_t id);
  void buildModuleRequest();
  void buildPackages(int32_t id);
  void buildRadio();
  void buildRadioCommands();
  void buildOpenChannel();
  void addModule(int32_t type, int32_t key);
  void addTower(int32_t key, const char* text, int32_t type);
  void sendOrder(int32_t action);
  void chatterToAll();

  int32_t menuId_ = 0;
  int32_t radioTarget_ = 0;
  std::vector<Recipient> recipients_;
  int32_t customCount_ = 0;
  std::string customText_[kCustomSlots];
  bool customUsed_[kCustomSlots] = {};
  int32_t customValue_[kCustomSlots] = {};
  int32_t selected_ = -1;
  uint32_t lastChange_ = 0;
  std::string title_;
  bool disabled_[kMaxItems] = {};
  bool pendingDisabled_ = false;
  CommandMenuWindow* window_ = nullptr;
  std::vector<uint32_t> allowed_;
  bool hasAllowed_ = false;
};

extern CommandMenu gCommandMenu;
