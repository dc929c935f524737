/*
 * GoToScreen is the single way between states. It records the state being left, tears down what
 * that state showed, then dispatches on the new state. Several states chain straight into another
 * GoToScreen (7 to 8, 20 to 21, 28 and 29 to 4, 30 and 31 to 9), so the teardown runs for each
 * hop. Screens live in slots indexed by ScreenKind: showScreen creates them on first use, and
 * tearDown destroys them when their state is left. Tick drives the video and the music fade and
 * finishes them with GoToScreen(afterVideoState) or GoToScreen(afterFadeState).
 */
#include "frontend/screens/screen_switcher.h"

#include <algorithm>

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/screens/launch_files.h"
#include "frontend/screens/message_boxes.h"
#include "frontend/screens/random_skirmish.h"
#include "frontend/ui/button.h"
#include "frontend/ui/gfx_facade.h"

const char* const ScreenSwitcher::kClassName = "ScreenSwitcher";

namespace {

GameApp* app() {
  return GetFrontEndApp();
}

// The campaign's end-game codes and shutdown text come from the results
// file; they are cleared first so that a client that wrote nothing is never
// read as the last mission's outcome.
// The salvage is the last mission's alone: what an earlier mission left
// (its debriefing left through load or save) is not carried into this one.
bool readResults(CampaignState& campaign) {
  campaign.primaryEndGame = -1;
  campaign.secondaryEndGame = 0;
  campaign.Salvage().DetachList();
  campaign.ClearSalvage();
  // The read result is ignored by its callers; a primaryEndGame still at -1 afterwards is what
  // marks a missing results file.
  return campaign.ReadCampaignFile(".\\gamesout.cfg", false);
}

// Takes the results' shutdown text, if any (which clears it).
bool takeShutdownText(CampaignState& campaign, std::string& text) {
  // The text is handed out only once per results file read.
  if (!campaign.shutdownSet) return false;
  text = campaign.shutdownText;
  campaign.shutdownText.clear();
  campaign.shutdownSet = false;
  return true;
}

void logLibraries() {
  if (FrontEndApp* fe = GetFrontEnd()) fe->LogLibraries();
}

}  // namespace

// Null when there is no app, no root, or the root is some other gadget.
ScreenSwitcher* GetSwitcher() {
  GameApp* a = app();
  if (!a || !a->root || !a->root->IsA(ScreenSwitcher::kClassName)) return nullptr;
  return static_cast<ScreenSwitcher*>(a->root);
}

ScreenSwitcher::ScreenSwitcher(int32_t width, int32_t height) : RootGadget("switcher") {
  SetRect({0, 0, width, height});
  Show(true);
  // Every button's default click sound is set once the switcher is built.
  Button::SetDefaultSounds("click.wav", nullptr);
}

bool ScreenSwitcher::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || RootGadget::IsA(className);
}

// The background under every screen; it also wipes the pointer's old place.
void ScreenSwitcher::Draw(const ZVGRect& clip) {
  Gfx::SetColor(0, 0, 0);
  Gfx::FillRect(clip.left, clip.top, clip.right, clip.bottom);
}

void ScreenSwitcher::OnMouseDown(int32_t x, int32_t y, int32_t buttons) {
  RootGadget::OnMouseDown(x, y, buttons);
  // The whole switcher area is invalidated after the base handles the press.
  if (GameApp* a = app()) a->InvalidateRect(AbsRect());
}

bool ScreenSwitcher::OnMemo(GadgetMemo& memo) {
  // The options screen's done memo returns to afterOptionsState, which state 19 recorded. The memo
  // is not consumed.
  if (memo.IsA("OptionDoneMemo")) GoToScreen(afterOptionsState);
  return false;
}

void ScreenSwitcher::FadeMusicThen(int32_t nextState) {
  fadeClockMs = 0;
  afterFadeState = nextState;
  fading = 1;
  GameApp* a = app();
  // The volume is remembered so it can be restored after the music stops, ready for the next
  // track.
  volumeBeforeFade = a ? a->MusicVolume() : 0;
}

void ScreenSwitcher::Tick(uint32_t elapsedMs) {
  clockMs = int32_t(uint32_t(clockMs) + elapsedMs);
  // The video is destroyed when its state is left (states 1 to 6 in tearDown), so this fires once
  // per video, even during a fade.
  if (video && VideoFinished(video)) GoToScreen(afterVideoState);
  if (!fading) return;
  GameApp* a = app();
  // Music switched off counts as no music: its volume cannot be lowered, so
  // waiting for it to reach 0 would hold the pending screen forever.
  const bool music = a && a->IsSoundAvailable() && a->soundAllowed && a->IsMusicEnabled();
  if (music) {
    // A long stall only has to end the fade, not wrap the clock.
    fadeClockMs = int32_t(std::min<int64_t>(int64_t(fadeClockMs) + elapsedMs, 1 << 20));
    if (fadeClockMs < 33) return;
    // The volume drops by 4 roughly every 32 ms, so a volume of 100 fades out in 25 steps, about
    // 800 ms.
    fadeClockMs -= 32;
    const int32_t volume = a->MusicVolume();
    if (volume > 0) {
      a->SetMusicVolume(volume - 4);
      // If setting the volume did not lower it, the fade ends here instead of looping.
      if (a->MusicVolume() < volume) return;
    }
  }
  fading = 0;
  if (a) {
    a->StopMusic();
    a->SetMusicVolume(volumeBeforeFade);
  }
  GoToScreen(afterFadeState);
}

void ScreenSwitcher::dropSlot(ScreenKind kind) {
  // A reference, so clearing it empties the slot itself.
  Gadget*& slot = slots[size_t(kind)];
  if (!slot) return;
  slot->Destroy();
  slot = nullptr;
}

void ScreenSwitcher::dropVideo() {
  if (!video) return;
  video->Destroy();
  video = nullptr;
}

// Leaving the intro (state 3) turns sound on and starts track 0. States 11 and 23 share the
// inventory screen. States with no case here, such as 7, 20, 25 or 32, leave nothing to destroy.
void ScreenSwitcher::tearDown(int32_t left) {
  switch (left) {
    case 1: case 2: case 4: case 5: case 6: dropVideo(); break;
    case 3:
      dropVideo();
      if (GameApp* a = app()) {
        a->SetSoundAvailable(true);
        a->PlayMusicTrack(0, true);
      }
      break;
    case 8: dropSlot(ScreenKind::Main); break;
    case 9: dropSlot(ScreenKind::MissionControl); break;
    case 10: dropSlot(ScreenKind::ModuleShop); break;
    case 11: case 23: dropSlot(ScreenKind::InventorySelect); break;
    case 12: dropSlot(ScreenKind::Load); break;
    case 13: dropSlot(ScreenKind::Save); break;
    case 14: dropSlot(ScreenKind::Briefing); break;
    case 17:
      // The mission list stays alive, hidden, for the next visit.
      if (Gadget* launch = FindChild("launch")) {
        launch->Show(false);
        launch->EnableTick(false);
      }
      break;
    case 18: dropSlot(ScreenKind::Credits); break;
    case 19: dropSlot(ScreenKind::Options); break;
    case 21: dropSlot(ScreenKind::Skirmish); break;
    case 26: dropSlot(ScreenKind::Debriefing); break;
    case 34: dropSlot(ScreenKind::Death); break;
    case 36: dropSlot(ScreenKind::Final); break;
    default: break;
  }
}

void ScreenSwitcher::showScreen(ScreenKind kind, const char* name, const char* image, int32_t flag,
                                int32_t argument, bool enterFirst) {
  Gadget*& slot = slots[size_t(kind)];
  // An existing slot is reused, so the screen keeps its state until tearDown drops it.
  if (!slot) slot = CreateScreen(kind, name, image, flag);
  Gadget* screen = slot;
  if (!screen) return;
  // Load and Save (enterFirst) get their return state before they are added; other kinds are
  // entered after.
  if (enterFirst) EnterScreen(kind, screen, argument);
  AddChild(screen);
  if (GameApp* a = app()) a->InvalidateRect(screen->AbsRect());
  if (!enterFirst) EnterScreen(kind, screen, argument);
}

void ScreenSwitcher::PlayVideo(const char* fileName, int32_t nextState) {
  // When the file is missing or the player cannot be made, play moves straight on to nextState.
  if (FindDataFile(fileName).empty()) {
    GoToScreen(nextState);
    return;
  }
  dropVideo();
  video = CreateVideo(fileName);
  if (!video) {
    GoToScreen(nextState);
    return;
  }
  AddChild(video);
  video->MoveTo(0, 0);
  video->SetSize(800, 600);
  video->Show(true);
  afterVideoState = nextState;
}

void ScreenSwitcher::GoToScreen(int32_t newState) {
  // tearDown sees the state being left. A chained call makes the intermediate state the previous
  // one: going from 6 to 7 to 8 shows the main screen with 7.
  previousState = state;
  state = newState;
  tearDown(previousState);
  GameApp* a = app();
  FrontEndApp* fe = GetFrontEnd();
  CampaignState* campaign = gCampaign;
  const int32_t clan = campaign ? campaign->clan : -1;
  switch (newState) {
    // Start-up chain: 1 to 2 to 3, then the main screen (8).
    case 1: PlayVideo("norvellstudios.smk", 2); break;
    case 2: PlayVideo("ostralogo.smk", 3); break;
    case 3:
      logLibraries();
      PlayVideo("intro.smk", 8);
      break;
    case 4:
      if (a) a->InvalidateRect(AbsRect());
      // Clan 0 gets one intro and any other clan the other; both lead to mission control (9).
      PlayVideo(clan == 0 ? "taintro.smk" : "daintro.smk", 9);
      break;
    case 5: videoBeforeMission(); break;
    case 6: missionResults(); break;
    case 7:
      if (a) {
        a->SetMusicVolume(volumeBeforeFade);
        a->PlayMusicTrack(trackBeforeCredits, true);
      }
      GoToScreen(8);
      break;
    case 8:
      showScreen(ScreenKind::Main, "mainscreen", "mainscrn.jpg", 0, previousState);
      break;
    case 9:
      showScreen(ScreenKind::MissionControl, "MissionControl", "miscon1.jpg", 0, previousState);
      break;
    case 10:
      showScreen(ScreenKind::ModuleShop, "ModuleShop", "ArmingScreen.bmp", 0, previousState);
      break;
    case 11: case 23:
      showScreen(ScreenKind::InventorySelect, "inventoryselect", "options.jpg", 0, previousState);
      break;
    case 12: showScreen(ScreenKind::Load, "load", nullptr, 0, previousState, true); break;
    case 13: {
      // Save returns to the briefing (14) when entered from it, and to the main screen (8) when
      // entered from the death screen or when saveThenMain is set. Otherwise it returns to mission
      // control (9). saveThenMain is never cleared here.
      int32_t back = 9;
      if (previousState == 14) back = 14;
      if (previousState == 34 || saveThenMain) back = 8;
      showScreen(ScreenKind::Save, "save", nullptr, 0, back, true);
      break;
    }
    case 14:
      showScreen(ScreenKind::Briefing, "missionbriefing", "missionbriefing.jpg", 0, previousState);
      break;
    case 17:
      if (Gadget* launch = FindChild("launch")) {
        launch->Show(true);
        launch->EnableTick(true);
        EnterScreen(ScreenKind::Launch, launch, previousState);
      } else if (Gadget* made = CreateScreen(ScreenKind::Launch, "launch", nullptr, 0)) {
        made->SetSize(Width(), Height());
        AddChild(made);
        if (a) a->InvalidateRect(made->AbsRect());
      }
      break;
    case 18:
      // Saved so that state 7 can resume this track after the credits.
      trackBeforeCredits = a ? a->CurrentMusicTrack() : 0;
      showScreen(ScreenKind::Credits, "credits", nullptr, 0, previousState);
      break;
    case 19:
      // Read back when the options screen sends its done memo.
      afterOptionsState = previousState;
      showScreen(ScreenKind::Options, "OptionsScreen", "options.jpg", 0, previousState);
      break;
    case 20:
      logLibraries();
      GoToScreen(21);
      break;
    case 21: showScreen(ScreenKind::Skirmish, "skirmish", "options.jpg", 0, previousState); break;
    case 22: skirmishResults(); break;
    // Writes the skirmish files, then fades the music into state 25, which launches the client and
    // returns to the debriefing (26).
    case 24: WriteRandomSkirmish(); break;
    case 25:
      if (fe) {
        fe->SetReturnScreen(26);
        fe->LaunchSkirmish();
      }
      break;
    case 26:
      showScreen(ScreenKind::Debriefing, "missiondebriefing", "debrief.jpg", 0, previousState);
      break;
    case 27:
      logLibraries();
      // State 27 starts clan 0 at mission 0 and launches its script without hiding the pointer.
      if (campaign) campaign->SetClan(0);
      StartCampaignAt(0);
      launchCampaignScript(false);
      break;
    case 28: case 29:
      logLibraries();
      if (campaign) {
        campaign->ResetSquad();
        // 28 starts clan 0 and 29 clan 2, both at mission 1. Only 29 changes the music, and both
        // then play the intro (state 4).
        campaign->SetClan(newState == 28 ? 0 : 2);
        campaign->SetMission(1);
        campaign->StartMissionInventory();
      }
      if (newState == 29 && a) a->PlayMusicTrack(3, true);
      GoToScreen(4);
      break;
    case 30: case 31:
      logLibraries();
      // loadFileName must already be set through SetLoadFileName. 30 loads for clan 0, 31 for clan
      // 2.
      if (campaign && !campaign->LoadSavedCampaign(loadFileName.c_str(), newState == 30 ? 0 : 2)) {
        // The campaign in memory stays as it was; the player starts again
        // from the main screen.
        const std::string text = "The saved game '" + loadFileName + "' cannot be read.";
        ShowMessageBox(text.c_str(), 8);
        break;
      }
      GoToScreen(9);
      break;
    case 32: launchCampaignScript(true); break;
    case 33:
      if (fe) fe->WriteMpGo();
      break;
    case 34:
      // Clans other than 0 and 2 get no death screen.
      if (clan == 0) {
        showScreen(ScreenKind::Death, "deathscreen", "tadeath.jpg", 0, previousState);
      } else if (clan == 2) {
        showScreen(ScreenKind::Death, "deathscreen", "dideath.jpg", 2, previousState);
      }
      break;
    case 35:
      if (fe) fe->StartClient();
      break;
    case 36: showScreen(ScreenKind::Final, "finalscreen", "final.jpg", 0, previousState); break;
    case 37:
      if (a) a->Quit();
      break;
    // States 15 and 16 do nothing and are not logged as unknown.
    case 15: case 16: break;
    default:
      // The state number has already been changed, and the previous state torn down, before this
      // is logged.
      CampaignTrace("No screen state %d\n", newState);
      break;
  }
}

// After the client exits, the front end returns to state 6, which reads the mission results. If
// writing the loadout fails, the pointer is shown again and the failure report leads to mission
// control (9).
void ScreenSwitcher::launchCampaignScript(bool hidePointer) {
  if (hidePointer) {
    if (GameApp* a = app()) a->SetCursorVisible(false);
  }
  CampaignState* campaign = gCampaign;
  if (campaign && !campaign->WriteClientLoadout()) {
    if (GameApp* a = app()) a->SetCursorVisible(true);
    ReportLaunchFileFailure(ClientLoadoutFileName(campaign->scriptFile), 9);
    return;
  }
  FrontEndApp* fe = GetFrontEnd();
  if (!fe) return;
  fe->SetReturnScreen(6);
  fe->LaunchScript(campaign ? campaign->scriptFile.c_str() : "");
}

void ScreenSwitcher::videoBeforeMission() {
  CampaignState* campaign = gCampaign;
  const int32_t clan = campaign ? campaign->clan : -1;
  const int32_t mission = campaign ? campaign->mission : 0;
  struct Video {
    int32_t clan, mission;
    const char* file;
  };
  // Clan, mission and the video shown before that mission's briefing (14).
  static constexpr Video kVideos[] = {
      {0, 5, "ta1.smk"}, {0, 12, "ta3.smk"}, {0, 17, "ta4.smk"}, {2, 5, "da1.smk"}};
  // Clan 0 mission 0 skips the briefing and launches at once through state 32, which hides the
  // pointer.
  if (clan == 0 && mission == 0) {
    GoToScreen(32);
    return;
  }
  for (const Video& v : kVideos) {
    if (v.clan == clan && v.mission == mission) {
      PlayVideo(v.file, 14);
      return;
    }
  }
  // Clan 2 mission 10 writes a temp save, then plays a video that goes straight to launch (32),
  // skipping the briefing.
  if (clan == 2 && mission == 10) {
    if (!campaign->WriteCampaignSave("tempsave.sav", "Temp save")) {
      ReportLaunchFileFailure("tempsave.sav", 9);
      return;
    }
    PlayVideo("da2.smk", 32);
    return;
  }
  GoToScreen(14);
}

void ScreenSwitcher::missionResults() {
  if (GameApp* a = app()) a->SetCursorVisible(true);
  CampaignState* campaign = gCampaign;
  if (!campaign) {
    GoToScreen(8);
    return;
  }
  readResults(*campaign);
  std::string text;
  if (takeShutdownText(*campaign, text)) {
    // The box leads to the main screen; nothing else happens here.
    ShowMessageBox(text.c_str(), 8);
    return;
  }
  const int32_t outcome = campaign->primaryEndGame;
  const int32_t clan = campaign->clan, mission = campaign->mission;
  // A mission of 0 goes to the main screen without a debriefing.
  if (mission == 0) {
    GoToScreen(8);
    return;
  }
  if (outcome == -1) {
    CampaignTrace("Aborting because we didn't have the GAMESOUT.CFG file loaded!\n");
  } else if (outcome == 1) {
    // For example, clan 0 winning mission 7 plays "ta2.smk" and then shows the debriefing (26).
    if (clan == 0 && mission == 7) return PlayVideo("ta2.smk", 26);
    if (clan == 0 && mission == 21) return PlayVideo("taend.smk", 8);
    // A clan 2 win at mission 10 moves the salvage into storage and advances the mission. Its
    // video then goes to mission control (9), skipping the debriefing.
    if (clan == 2 && mission == 10) {
      campaign->MoveSalvageToStorage();
      campaign->ClearSalvage();
      if (campaign->AdvanceMission()) {
        campaign->ResetSquad();
        campaign->StartMissionInventory();
      }
      return PlayVideo("da3.smk", 9);
    }
    if (clan == 2 && mission == 16) return PlayVideo("da4.smk", 26);
    if (clan == 2 && mission == 23) return PlayVideo("daend.smk", 8);
  }
  // Missing results, losses and every other case go to the debriefing.
  GoToScreen(26);
}

void ScreenSwitcher::skirmishResults() {
  if (CampaignState* campaign = gCampaign) {
    // The squad is reset before the results are read. Both paths still end with GoToScreen(8),
    // even after a message box.
    campaign->ResetSquad();
    readResults(*campaign);
    std::string text;
    if (takeShutdownText(*campaign, text)) ShowMessageBox(text.c_str(), 8);
  }
  GoToScreen(8);
}

void ScreenSwitcher::WriteRandomSkirmish() {
  if (CampaignState* campaign = gCampaign) {
    // The death screen's replay and the debriefing read the squad back from
    // here, as a mission reads "tempsave.sav".
    if (!campaign->WriteCampaignSave("skirmsave.sav", "Temp save")) {
      ReportLaunchFileFailure("skirmsave.sav", 9);
      return;
    }
    // The leading :: calls the free function, not this member.
    if (!::WriteRandomSkirmish(*campaign, "skirmish.cfg")) {
      // Not launched after all.
      campaign->DecrementLaunchCount();
      campaign->ClearMissionLaunched();
      ReportLaunchFileFailure("skirmish.cfg", 9);
      return;
    }
  }
  // Reached only when both files were written, or when there is no campaign.
  FadeMusicThen(25);
}

void ScreenSwitcher::StartCampaignAt(int32_t missionIndex) {
  CampaignState* campaign = gCampaign;
  if (!campaign) return;
  // For example, a library number of 3 gives "terall3.inv". The read result is ignored.
  const std::string file =
      "terall" + std::to_string(campaign->LibraryNumber(missionIndex)) + ".inv";
  campaign->ResetSquad();
  campaign->SetMission(missionIndex);
  campaign->ReadCampaignFile(file.c_str(), false);
}
