/*
 * Shows a mission's results: an outcome heading, timed debriefing pages from the event script, the
 * salvage list bound to the campaign's salvage, and a performance table read from gamesout.cfg.
 * Tick pages through the current block and then through further blocks picked by the set bits of
 * the secondary end-game code, playing each block's sound under the same tape lamps as the
 * briefing. Load must run before the tape buttons do anything useful. The leaving buttons settle
 * the campaign according to the outcome, and according to whether the results came from a hub
 * skirmish, a campaign mission or a MissionLaunched state. Replay reads a saved squad back
 * instead.
 */
#include "frontend/screens/mission_debriefing.h"

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/event_script.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/screens/message_boxes.h"
#include "frontend/screens/module_container.h"
#include "frontend/screens/perf_line.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/sound_player.h"
#include "frontend/ui/static_text.h"
#include "platform/os/file.h"
#include "platform/os/path.h"

namespace {

struct ButtonPlace {
  const char* name;
  const char* normal;
  const char* pressed;
  int32_t x, y;
  const char* label;  // when the world has no picture
};
constexpr ButtonPlace kButtons[] = {
    {"beg", "beg.jpg", "begp.jpg", 93, 498, "|<"},
    {"stop", "pause.jpg", "pausep.jpg", 189, 498, "||"},
    {"play", "play.jpg", "playp.jpg", 237, 498, ">"},
    {"replay", "replay_up.jpg", "replay_dn.jpg", 451, 496, "Replay"},
    {"load", "loadn.jpg", "loadp.jpg", 524, 13, "Load"},
    {"save", "save_up.jpg", "save_dn.jpg", 598, 13, "Save"},
    {"exit", "exitn.jpg", "exitp.jpg", 672, 13, "Exit"},
};

struct LampPlace {
  const char* name;
  const char* image;
  int32_t x;
};
constexpr LampPlace kLamps[] = {
    {"ledbeg", "ledhome.jpg", 122}, {"ledstop", "ledpause.jpg", 196}, {"ledplay", "ledplay.jpg", 265}};
constexpr int32_t kLampY = 546;

// Builds a green 200 by 22 label in helv17 and hands it to the parent.
StaticText* label(Gadget* parent, const char* name, const char* text, int32_t x, int32_t y) {
  auto* t = new StaticText(name, text);
  t->SetFontByName("helv17.fnt");
  t->SetColorRGB(0, 255, 0);
  t->MoveTo(x, y);
  t->SetSize(200, 22);
  t->Show(true);
  parent->AddChild(t);
  return t;
}

// The front end's pause after a tape button; tests replace the sleep.
void frontEndPause() {
  // Without a front end or process layer there is no pause.
  if (FrontEndApp* fe = GetFrontEnd(); fe && fe->processLayer) fe->processLayer->Sleep(1000);
}

// A squad is read back only from a save that opens; otherwise the squad
// stays as it is and the player is told.
bool saveReadable(const char* file) {
  // The file is only tested for opening; if it cannot be opened, the player is told and the caller
  // stops.
  if (platform::File::open(file, "rb")) return true;
  const std::string t = std::string("The saved squad '") + file +
                        "' cannot be read, so the mission cannot be replayed.";
  ShowMessageBox(t.c_str(), 0);
  return false;
}

}  // namespace

const char* const MissionDebriefing::kClassName = "MissionDebriefing";

MissionDebriefing::MissionDebriefing(const char* name, const char* image, int32_t flag)
    : StaticBitmap(name) {
  (void)flag;
  if (image && DataFileExists(image)) SetImage(image, false);
  MoveTo(0, 0);
  SetSize(800, 600);
  text = new StaticText("debriefingtext", "");
  text->SetFontByName("helv22b.fnt");
  text->SetColorRGB(0, 255, 0);
  text->MoveTo(28, 68);
  text->SetSize(376, 396);
  text->Show(true);
  AddChild(text);
  label(this, "salvagelabel", "Salvage:", 437, 68);
  salvageList = new ListBox("salvage", 321, 160);
  salvageList->MoveTo(437, 92);
  salvageList->Show(true);
  AddChild(salvageList);
  label(this, "perflabel", "Performance:", 437, 262);
  performance = new ListBox("performance", 321, 196);
  performance->MoveTo(437, 286);
  performance->Show(true);
  AddChild(performance);
  for (const ButtonPlace& b : kButtons) {
    Button* button;
    if (DataFileExists(b.normal)) {
      const char* pressed = DataFileExists(b.pressed) ? b.pressed : b.normal;
      button = new Button(b.name, nullptr, b.normal, pressed, b.normal, b.normal);
      button->AutoSize();
    } else {
      button = new Button(b.name, b.label);
      // Fallback text buttons are 70 wide on the top row (y 13) and 44 wide on the tape row.
      button->SetSize(b.y == 13 ? 70 : 44, 40);
      button->SetFaceColor(0x007F00);
      button->SetLabelColor(0x00FF00);
    }
    button->MoveTo(b.x, b.y);
    button->Show(true);
    AddChild(button);
  }
  for (const LampPlace& l : kLamps) {
    auto* lampBitmap = new StaticBitmap(l.name);
    if (DataFileExists(l.image)) {
      lampBitmap->SetImage(l.image, false);
      lampBitmap->SizeToImage();
    } else {
      lampBitmap->SetSize(12, 12);
    }
    lampBitmap->MoveTo(l.x, kLampY);
    AddChild(lampBitmap);
    lampBitmap->Show(false);
  }
  // Load attaches these rows to the campaign's salvage, and releaseSalvage takes them off again.
  salvageRows = std::make_unique<ListBoxItems>(salvageList);
  Show(true);
}

MissionDebriefing::~MissionDebriefing() {
  // The destructor and Destroy both release the salvage and the voice; Destroy skips both while
  // the gadget is already dying.
  releaseSalvage();
  stopSound();
}

// The salvage must not keep rows of a list that is going away.
void MissionDebriefing::releaseSalvage() {
  // The list is detached only while the campaign still holds this screen's rows, so rows attached
  // elsewhere stay.
  if (gCampaign && salvageRows && gCampaign->Salvage().List() == salvageRows.get()) {
    gCampaign->Salvage().DetachList();
  }
}

void MissionDebriefing::Destroy() {
  if (IsDying()) return;
  releaseSalvage();
  stopSound();
  StaticBitmap::Destroy();
}

bool MissionDebriefing::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* MissionDebriefing::ClassName() const { return kClassName; }

void MissionDebriefing::lamp(const char* name, bool shown) {
  if (Gadget* g = FindChild(name)) g->Show(shown);
}

// Works as in the briefing: old lamp off, new lamp on, and state 5 schedules play 500 ms later.
void MissionDebriefing::SetState(int32_t newState) {
  if (newState == state) return;
  if (state == 1) lamp("ledstop", false);
  if (state == 2) {
    lamp("ledplay", false);
    lit = false;
  }
  if (state == 5) lamp("ledbeg", false);
  if (newState == 1) lamp("ledstop", true);
  if (newState == 2) {
    lamp("ledplay", true);
    lit = true;
  }
  if (newState == 5) {
    lamp("ledbeg", true);
    scheduledAt = clockMs + 500;
    scheduledState = 2;
  }
  if (newState != 2) blinkMs = 0;
  previousState = state;
  state = newState;
}

void MissionDebriefing::startSound() {
  // A sound already holding a handle is not started twice; a start resumes at soundPosition.
  if (soundFile.empty() || soundHandle) return;
  GameApp* app = GetFrontEndApp();
  if (!app) return;
  // The spoken pages are heard over the music, as in the briefing.
  app->DuckMusic();
  soundHandle = app->PlaySoundEffect(soundFile.c_str(), false, soundPosition);
  soundStart = clockMs;
  if (soundHandle) soundLength = SoundPlayer::LengthMs(soundHandle);
}

void MissionDebriefing::stopSound() {
  if (soundHandle) {
    // The position Stop returns is kept for the next start.
    soundPosition = SoundPlayer::Stop(soundHandle);
    soundHandle = 0;
  }
  if (GameApp* app = GetFrontEndApp()) app->RestoreMusicVolume();
}

bool MissionDebriefing::soundEnded() const {
  // No handle counts as ended.
  return soundHandle == 0 || !SoundPlayer::IsPlaying(soundHandle);
}

void MissionDebriefing::showText(const std::string& shown) {
  text->SetText(shown.c_str());
}

bool MissionDebriefing::outcomeBlock() {
  // Rebuilds the heading on every call. Block 0 is the winning text and block 1 the losing text.
  // Without a script, as in a skirmish, no missing-data line is added.
  outcomeText = success ? "Mission Successful\n\n" : "Mission Failure\n\n";
  block = script ? script->GetDebriefingBlock(success ? 0 : 1) : nullptr;
  if (!block && script) {
    outcomeText += success ? "No debriefing data for the Winning condition.\n"
                           : "No debriefing data for the Losing condition.\n";
  }
  return block != nullptr;
}

void MissionDebriefing::startBlock(const DebriefingBlock* b) {
  // Expects a non-null block. Pages 0 and 1 are taken now, so Tick fetches page 2 next, and the
  // block's clock restarts.
  block = b;
  soundFile = b->soundFile;
  currentPage = b->GetPage(0);
  nextPage = b->GetPage(1);
  nextIndex = 2;
  blockMs = 0;
}

// resultsPaid is true when the same results are read again; it stops the reward and the shutdown
// message from being given twice.
void MissionDebriefing::Load(bool resultsPaid) {
  CampaignState* campaign = gCampaign;
  FrontEndApp* fe = GetFrontEnd();
  if (!campaign) return;
  campaign->ClearSalvage();
  // Codes left from an earlier read must not pass for this mission's.
  campaign->primaryEndGame = -1;
  campaign->secondaryEndGame = 0;
  campaign->ReadCampaignFile(".\\gamesout.cfg", false);
  autoStarted = true;
  script.reset();
  // A skirmish has no script and counts as already started; a campaign mission opens its Events
  // file (a fatal error on failure) and waits to auto-start.
  if (!(fe && fe->IsSkirmish())) {
    autoStarted = false;
    script = std::make_unique<EventScript>();
    if (!script->Open(campaign->eventsFile.c_str())) FatalError("Error reading MapEvents file!");
  }
  int32_t code = campaign->primaryEndGame;
  secondaryCode = campaign->secondaryEndGame;
  if (campaign->shutdownSet) {
    const std::string shutdown = campaign->shutdownText;
    campaign->shutdownText.clear();
    campaign->shutdownSet = false;
    // Coming back from the load screen reads the same results again: their
    // shutdown text was shown the first time.
    if (!resultsPaid) ShowMessageBox(shutdown.c_str(), 8);
    // Code 3 matches neither test below, so success keeps the value it had.
    code = 3;
  }
  if (code == 0 || code == 2) success = false;
  if (code == 1) success = true;
  // The death screen's replay and exit belong to the campaign (the last
  // mission's save, its salvage): a skirmish from mission control in which
  // the pilot fell is a lost skirmish, debriefed here.
  if (code == 2 && !afterHubSkirmish()) {
    if (ScreenSwitcher* s = GetSwitcher()) s->GoToScreen(34);
    return;
  }
  const bool found = outcomeBlock();
  if (!script && success) {
    // Nothing is paid for the first three missions' worth of a skirmish.
    const int64_t reward = std::max<int64_t>(0, (int64_t(campaign->mission) - 3) * 1000);
    outcomeText += "You have received " + std::to_string(reward) + " credits for this success.";
    if (!resultsPaid) campaign->SetMoney(campaign->money + reward);
  }
  showText(outcomeText);
  // For clan 0's first mission the salvage is cleared before it is shown, and tidySalvage never
  // stores it.
  if (campaign->clan == 0 && campaign->mission == 1) campaign->ClearSalvage();
  campaign->Salvage().AttachList(salvageRows.get());
  campaign->Salvage().SetCellWidth(salvageList->ClientWidth());
  if (found) {
    startBlock(block);
    // The search for follow-on blocks starts at bit 0.
    bitMask = 1;
    bitIndex = 0;
    if (currentPage) showText(outcomeText + currentPage->text);
  }
  const PerformanceValues values = ReadPerformanceFile(".\\gamesout.cfg");
  playerValues = values.player;
  squadValues = values.squad;
  // The performance table is rebuilt from scratch on every Load.
  performance->Clear();
  BuildPerformanceTable(performance, values);
}

void MissionDebriefing::Beginning() {
  // Without a block only the heading is shown. Otherwise stopSound runs before soundPosition is
  // zeroed, because it overwrites it, and the sound starts again from the top.
  if (!outcomeBlock()) {
    showText(outcomeText);
    return;
  }
  startBlock(block);
  stopSound();
  soundPosition = 0;
  soundLength = 0;
  bitMask = 1;
  bitIndex = 0;
  showText(outcomeText + (currentPage ? currentPage->text : std::string()));
  SetState(5);
  startSound();
  frontEndPause();
}

void MissionDebriefing::Pause() {
  SetState(1);
  stopSound();
  frontEndPause();
}

void MissionDebriefing::Play() {
  if (state == 2) return;
  SetState(2);
  startSound();
  frontEndPause();
}

void MissionDebriefing::Tick(uint32_t elapsedMs) {
  StaticBitmap::Tick(elapsedMs);
  // The sum is taken in unsigned arithmetic, so a long session wraps instead of overflowing.
  clockMs = int32_t(uint32_t(clockMs) + elapsedMs);
  if (!autoStarted) {
    // Frame times are capped at 2^20 ms before being stored; once the non-zero entries average
    // under 300 ms, playback starts on its own.
    tickRing[size_t(ringIndex)] = int32_t(std::min<uint32_t>(elapsedMs, 1u << 20));
    ringIndex = (ringIndex + 1) % 5;
    int64_t sum = 0;
    int32_t count = 0;
    for (int32_t t : tickRing) {
      if (t != 0) {
        sum += t;
        count++;
      }
    }
    if (count > 0 && sum / count < 300) {
      startSound();
      SetState(2);
      blockMs = 0;
      autoStarted = true;
    }
  }
  if (scheduledAt != 0 && scheduledAt <= clockMs) {
    scheduledAt = 0;
    SetState(scheduledState);
  }
  if (currentPage && bitIndex < 32 && block) {
    const uint32_t switchAt =
        nextPage ? nextPage->start : currentPage->start + currentPage->duration;
    if (int64_t(switchAt) <= int64_t(blockMs)) {
      const TimedPage* became = nullptr;
      if (nextPage) {
        became = nextPage;
        currentPage = nextPage;
        nextPage = block->GetPage(nextIndex++);
      } else {
        // The block is over: the next one is the first whose end-game bit
        // the results set.
        while (bitIndex < 32) {
          // Bit i of secondaryCode selects block i + 2. For example, code 5 (bits 0 and 2) plays
          // block 2 and then block 4, and blocks missing from the script are skipped. Once
          // bitIndex reaches 32, no further block is looked for.
          const bool set = (bitMask & uint32_t(secondaryCode)) != 0;
          const DebriefingBlock* b = set && script ? script->GetDebriefingBlock(bitIndex + 2) : nullptr;
          bitIndex++;
          bitMask <<= 1;
          if (b) {
            startBlock(b);
            stopSound();
            soundPosition = 0;
            soundLength = 0;
            startSound();
            became = currentPage;
            break;
          }
        }
      }
      // After the first page the outcome heading is no longer shown.
      if (became) showText(became->text);
    }
  }
  if (state == 2) {
    // blockMs stops at INT32_MAX instead of wrapping.
    blockMs = int32_t(std::min<int64_t>(int64_t(blockMs) + elapsedMs, INT32_MAX));
    blinkMs += int32_t(std::min<uint32_t>(elapsedMs, 1u << 20));
    if (lit && blinkMs > 666) {
      lamp("ledplay", false);
      blinkMs = 0;
      lit = false;
    } else if (!lit && blinkMs > 333) {
      lamp("ledplay", true);
      blinkMs = 0;
      lit = true;
    }
  }
  // Play stops by itself only after an auto-start, once every bit has been checked and the sound
  // is over.
  if (autoStarted && state == 2 && bitIndex > 31 && soundEnded()) Pause();
}

void MissionDebriefing::tidySalvage(bool endOfMission) {
  CampaignState* campaign = gCampaign;
  if (!campaign) return;
  // The salvage is stored only at the end of a mission (and never for clan 0's first mission); it
  // is always cleared.
  campaign->Salvage().DetachList();
  if (endOfMission && !(campaign->clan == 0 && campaign->mission == 1)) {
    campaign->MoveSalvageToStorage();
  }
  campaign->ClearSalvage();
}

bool MissionDebriefing::afterHubSkirmish() const {
  // A skirmish set up from mission control is no campaign mission: the
  // campaign goes on as it was (its reward aside), and neither its
  // outcome nor the save of the last mission's launch may touch it.
  const FrontEndApp* fe = GetFrontEnd();
  return fe && fe->IsSkirmish() && gCampaign && !gCampaign->MissionLaunched();
}

void MissionDebriefing::replay() {
  CampaignState* campaign = gCampaign;
  ScreenSwitcher* switcher = GetSwitcher();
  if (!campaign) return;
  tidySalvage(false);
  // A hub skirmish returns to state 9 with the squad left as it is. Otherwise, without
  // MissionLaunched, the squad is read back from tempsave.sav and the briefing state 14 follows.
  // With MissionLaunched, the launch count goes back one, the squad is read from skirmsave.sav and
  // the flag is cleared.
  if (afterHubSkirmish()) {
    if (switcher) switcher->GoToScreen(9);
    return;
  }
  if (!campaign->MissionLaunched()) {
    if (!saveReadable("tempsave.sav")) return;
    campaign->ResetSquad();
    campaign->ReadCampaignFile("tempsave.sav", false);
    if (switcher) switcher->GoToScreen(14);
  } else {
    if (!saveReadable("skirmsave.sav")) return;
    campaign->DecrementLaunchCount();
    campaign->ResetSquad();
    campaign->ReadCampaignFile("skirmsave.sav", false);
    campaign->ClearMissionLaunched();
    if (switcher) switcher->GoToScreen(9);
  }
}

void MissionDebriefing::settle() {
  CampaignState* campaign = gCampaign;
  if (!campaign) return;
  // A hub skirmish only drops its salvage. A lost mission without MissionLaunched restores the
  // squad from tempsave.sav, or keeps it when that cannot be read. A won one pays salaries, stores
  // the salvage and, if the mission advances, starts the new mission's inventory. With
  // MissionLaunched, the salvage is stored and the current inventory is read back.
  if (afterHubSkirmish()) {
    tidySalvage(false);
  } else if (!campaign->MissionLaunched()) {
    if (!success) {
      tidySalvage(false);
      if (saveReadable("tempsave.sav")) {
        campaign->ResetSquad();
        campaign->ReadCampaignFile("tempsave.sav", false);
      }
    } else {
      campaign->PaySalaries();
      tidySalvage(true);
      if (campaign->AdvanceMission()) {
        campaign->ResetSquad();
        campaign->StartMissionInventory();
      }
    }
  } else {
    tidySalvage(true);
    campaign->ResetSquad();
    const std::string inventory = campaign->InventoryFileName();
    campaign->ReadCampaignFile(inventory.c_str(), false);
    campaign->ClearMissionLaunched();
  }
}

bool MissionDebriefing::OnMemo(GadgetMemo& memo) {
  if (!memo.IsA(ClickMemo::kClassName) || !memo.sender || !memo.sender->Name()) return false;
  const char* name = memo.sender->Name();
  auto is = [name](const char* what) { return platform::equalsIgnoreCase(name, what); };
  // The tape buttons do nothing while MissionLaunched is set; the other buttons always work.
  const bool tapeAllowed = !(gCampaign && gCampaign->MissionLaunched());
  if (is("beg")) {
    if (tapeAllowed) Beginning();
  } else if (is("stop")) {
    if (tapeAllowed) Pause();
  } else if (is("play")) {
    if (tapeAllowed) Play();
  } else if (is("load")) {
    // The load screen's Back shows this debriefing again.
    Pause();
    if (ScreenSwitcher* s = GetSwitcher()) s->GoToScreen(12);
  } else if (is("save") || is("exit")) {
    // The save screen leads on to mission control, as Exit does: the
    // mission is settled first, so that what is saved is what Exit keeps.
    Pause();
    settle();
    if (ScreenSwitcher* s = GetSwitcher()) s->GoToScreen(is("save") ? 13 : 9);
  } else if (is("replay")) {
    Pause();
    // Replay first drops the salvage without storing it.
    replay();
  }
  return false;
}
