// The single-player campaign carried between missions: the player, clan,
// mission, money, the market, storage and salvage, the squad's eight pod
// slots, the raven and hover-tank transports and the end-game codes, with
// the item catalogue and the clans' mission tables. Read from and written
// to keyword text (campaign_reader.cpp, campaign_writer.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "frontend/screens/campaign/item_container.h"
#include "frontend/screens/campaign/module_catalogue.h"
#include "frontend/screens/campaign/pod_loadout.h"

inline constexpr int32_t kPodSlots = 8;

// Draws the numbers 0..99 without repetition, refilling when empty; its
// own seed starts at 100, so every run draws the same names.
struct NameBag {
  NameBag();
  int32_t Draw();
  uint32_t seed = 100;
  int32_t left = 100;
  std::array<int32_t, 100> numbers;
};

// A pilot record "name,wageFactor,bravery,gunnery,kills,maneuvering,
// sorties,wages,held" (cut at commas only); null with fewer than nine
// fields. The name is cleaned of characters that would break a record.
std::unique_ptr<PilotItem> ParsePilotRecord(const char* record);
// The record as the files store it; the last field is the held flag, or 1
// when forceHeld.
std::string PilotRecordText(const PilotItem& pilot, bool forceHeld = false);
// Blanks in place of ",=;[]", tab, CR and LF; at most 255 characters.
std::string CleanPilotName(const std::string& name);

class CampaignState {
 public:
  CampaignState();
  ~CampaignState();
  CampaignState(const CampaignState&) = delete;
  CampaignState& operator=(const CampaignState&) = delete;

  // --- scalars
  void SetMoney(int64_t value);
  // Adds (or with a negative value takes) credits, kept within 32 bits.
  void AddMoney(int64_t value);
  int32_t Money() const { return int32_t(money); }
  void SetClan(int32_t value);
  void SetMission(int32_t value);
  void SetRank(int32_t value) { rank = value; }
  void SetName(const char* name);
  void SetPlayerPilot(const char* record);

  // --- mission tables
  int32_t LibraryNumber(int32_t index) const { return LibraryNumber(clan, index); }
  static int32_t LibraryNumber(int32_t clan, int32_t index);
  // "terall", "knight", "disc", "liber"; empty for another clan.
  static std::string ClanPrefix(int32_t clan);
  int32_t MissionIndexOf(int32_t libraryNumber) const;
  void LogMissionLibrary();
  bool NextMissionExists() const;
  bool AdvanceMission();
  std::string InventoryFileName() const;
  bool StartMissionInventory();

  // --- squad and economy
  void ResetSquad();
  void ResetPodSlots();
  int32_t UsedPodSlots() const;
  void PaySalaries();
  void MoveSalvageToStorage();
  void ClearSalvage();
  std::string RandomPilotName();
  bool LoadCatalogue();

  // --- campaign files (campaign_reader.cpp)
  bool ReadCampaignFile(const char* fileName, bool quiet);
  // A saved game chosen by the player: the squad is reset and the clan set
  // only once the file has been read whole; false (nothing changed) when it
  // cannot be read.
  bool LoadSavedCampaign(const char* fileName, int32_t newClan);
  // Applies bytes already in memory as a campaign file would be.
  void ReadCampaignText(const char* text, size_t size, bool quiet, bool resultsFile = false);
  int32_t ParseCampaignLine(const char* line, int32_t mode, bool quiet);
  void EnsurePlayerPod();

  // --- saves and the loadout (campaign_writer.cpp); whole or not at all
  bool WriteCampaignSave(const char* path, const char* description) const;
  std::string CampaignSaveText(const char* description) const;
  bool WriteClientLoadout() const;
  std::string ClientLoadoutText() const;

  // --- accessors
  ItemContainer& Market() { return *market; }
  ItemContainer& Storage() { return *storage; }
  ItemContainer& Salvage() { return *salvage; }
  RavenContainer& Ravens() { return *ravens; }
  TankContainer& Tanks() { return *tanks; }
  PodLoadout& PodSlot(int32_t n) { return *podSlots[size_t(n & 7)]; }
  const PodLoadout& PodSlot(int32_t n) const { return *podSlots[size_t(n & 7)]; }
  void SetSavedFlag(bool on) { savedFlag = on; }
  void SetTradeNoticeShown(bool on) { tradeNoticeShown = on; }
  bool TradeNoticeShown() const { return tradeNoticeShown; }
  void MarkMissionLaunched() {
    launchCount++;
    missionLaunched = true;
  }
  void ClearMissionLaunched() { missionLaunched = false; }
  bool MissionLaunched() const { return missionLaunched; }
  void DecrementLaunchCount() { launchCount--; }

  ModuleCatalogue catalogue;
  NameBag nameBag;
  int32_t primaryEndGame = -1;
  int32_t secondaryEndGame = 0;
  std::string scriptFile;  // empty: not set
  std::string eventsFile;
  std::string playerName = "New Player";
  int32_t clan = -1;
  int32_t rank = 0;
  int64_t money = 0;  // kept within 32 bits
  int32_t mission = 1;
  bool canShop = false;
  int32_t canArm = 0;
  int32_t loggedClan = -1, loggedMission = -1;
  int32_t loggedLibrary = -1;
  int32_t ravenCount = 0;
  int32_t tankCount = 0;
  int32_t maxTanks = 0;
  int32_t tanksWanted = 0;
  bool catalogueLoaded = false;
  bool stockReady = false;
  bool savedFlag = false;
  bool missionLaunched = false;
  int32_t launchCount = -1;
  // Why the client was shut down, for the player: its USERMSG line when the
  // results have one, else its first SHUTDOWN line.
  std::string shutdownText;
  bool shutdownSet = false;
  std::string userMessage;
  std::unique_ptr<RavenContainer> ravens;
  std::unique_ptr<TankContainer> tanks;
  std::unique_ptr<ItemContainer> market;
  std::unique_ptr<ItemContainer> storage;
  std::unique_ptr<ItemContainer> salvage;
  std::array<std::unique_ptr<PodLoadout>, kPodSlots> podSlots;
  std::unique_ptr<PilotItem> playerPilot;
  bool tradeNoticeShown = false;

 private:
  friend class CampaignReader;
  std::unique_ptr<PilotItem> RandomPilot(bool slotPilot);
  bool NameInUse(const std::string& name) const;
  // The catalogue prototype at a zero-based position, or null.
  const InventoryItem* TypeAt(int32_t position) const;
  const InventoryItem* TypeOf(const char* etype) const;
  // A new item of a catalogue type: copies carrying the prototype's count
  // (or units when given), as modules or vehicles.
  std::unique_ptr<InventoryItem> NewItemOf(const InventoryItem& type, int64_t units) const;
  void MakeDefaultStock();
  void PostLoadPass();
  // Puts an item back into storage; one that storage refuses is dropped
  // with a PlayerDbg line.
  void ReturnToStorage(InventoryItem& item);
  std::unique_ptr<VehicleItem> TakeVehicleFromStorage(const char* name);

  bool unitsCounts_ = false;  // the file being read is a save
};

// The campaign every screen works on.
extern CampaignState* gCampaign;
