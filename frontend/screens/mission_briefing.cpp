/*
 * Builds the briefing screen from fixed tables of buttons and lamps, loads the mission's event
 * script and plays it back. Tick advances a playback counter only while the tape state is 2
 * (playing), runs the commands of each due event through ApplyEvent, and so adds, moves and
 * removes symbol containers on the zoom/pan map and turns text pages. Beginning sets state 5,
 * which lights its lamp and schedules play 500 ms later. Pause sets state 1; SetState switches the
 * lamps for every change. The spoken sound is started, stopped at a remembered position and
 * resumed along with the tape. A briefing entered from one of the lead-in states waits for a
 * steady frame rate and then starts by itself.
 */
#include "frontend/screens/mission_briefing.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "frontend/screens/briefing/map_symbol.h"
#include "frontend/screens/briefing/symbol_container.h"
#include "frontend/screens/briefing/zoom_pan_bitmap.h"
#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/event_script.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/screens/launch_files.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/sound_player.h"
#include "frontend/ui/static_text.h"
#include "platform/os/path.h"
#include "platform/os/system.h"

namespace {

// A button uses its picture pair when the normal picture exists, falling back to the normal one
// when the pressed picture is missing. Otherwise it is a 60 by 40 text button with this label.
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
    {"load", "loadn.bmp", "loadp.bmp", 450, 13, "Load"},
    {"save", "saven.bmp", "savep.bmp", 524, 13, "Save"},
    {"options", "optionsn.bmp", "optionsp.bmp", 598, 13, "Options"},
    {"exit", "exitn.bmp", "exitp.bmp", 672, 13, "Exit"},
    {"launch", "launchn.jpg", "launchp.jpg", 451, 496, "Launch"},
    {"arm", "armn.jpg", "armp.jpg", 451, 436, "Arm"},
};

struct LampPlace {
  const char* name;
  const char* image;
  int32_t x, y;
};
// All three lamps are created hidden; SetState and the play lamp's blink in Tick show them,
// finding them by name.
constexpr LampPlace kLamps[] = {
    {"ledbeg", "ledhome.jpg", 122, 546},
    {"ledstop", "ledpause.jpg", 196, 546},
    {"ledplay", "ledplay.jpg", 265, 546},
};

// The hook is a function-local static, so it exists on first use; while it is empty the system
// tick count is used.
std::function<uint32_t()>& clockHook() {
  static std::function<uint32_t()> hook;
  return hook;
}

// Only the sound position is timed with this clock; the tape itself runs on clockMs, which is
// summed from Tick.
uint32_t timeGetTime() {
  return clockHook() ? clockHook()() : platform::tickCountMs();
}

// The states the player arrives from on the way into a mission.
bool autoStartsFrom(int32_t state) {
  // LoadMapEvents uses this to choose between waiting for a steady frame rate and going straight
  // to pause.
  switch (state) {
    case 5: case 9: case 12: case 17: case 30: case 31: return true;
    default: return false;
  }
}

bool is(const std::string& word, const char* what) {
  return platform::equalsIgnoreCase(word.c_str(), what);
}

// |v| of a file's number, without the one value that has none.
int32_t magnitude(int32_t v) {
  // std::abs(INT32_MIN) has no int32_t result, so that value maps to INT32_MAX; for example, -120
  // gives 120.
  return v == INT32_MIN ? INT32_MAX : std::abs(v);
}

// The icon name is matched without regard to case. Only pods, tanks and aircraft take the heading,
// which comes from c.d in degrees. An unknown icon gives null, and addContainer still makes a
// container that holds no symbol.
std::unique_ptr<MapSymbol> makeSymbol(const EventCommand& c) {
  const int32_t x = magnitude(c.a), y = magnitude(c.b);
  const double heading = DegreesToRadians(c.d);
  const uint8_t r = c.red, g = c.green, b = c.blue;
  if (is(c.icon, "VORANPOD")) return std::make_unique<PodSymbol>(x, y, heading, r, g, b);
  if (is(c.icon, "HOVERTANK")) return std::make_unique<TankSymbol>(x, y, heading, r, g, b);
  if (is(c.icon, "AIRCRAFT")) return std::make_unique<AircraftSymbol>(x, y, heading, r, g, b);
  if (is(c.icon, "TOWER")) return std::make_unique<TowerSymbol>(x, y, r, g, b);
  if (is(c.icon, "DEFENSE")) return std::make_unique<DefenseSymbol>(x, y, r, g, b);
  if (is(c.icon, "MISSIONOBJECTIVE")) return std::make_unique<ObjectiveSymbol>(x, y, r, g, b);
  if (is(c.icon, "WAYPOINT")) {
    return std::make_unique<WaypointSymbol>(x, y, c.text.c_str(), r, g, b);
  }
  if (is(c.icon, "TEXT")) return std::make_unique<TextSymbol>(x, y, r, g, b, c.text.c_str());
  return nullptr;
}

}  // namespace

const char* const MISSIONBRIEFING::kClassName = "MISSIONBRIEFING";

void MISSIONBRIEFING::SetClock(std::function<uint32_t()> clock) { clockHook() = std::move(clock); }

MISSIONBRIEFING::MISSIONBRIEFING(const char* name, const char* image, int32_t flag)
    : StaticBitmap(name) {
  (void)flag;
  // Without its picture the screen still takes the full 800 by 600 area.
  if (image && DataFileExists(image)) SetImage(image, false);
  MoveTo(0, 0);
  SetSize(800, 600);
  for (const ButtonPlace& b : kButtons) {
    Button* button;
    if (DataFileExists(b.normal)) {
      const char* pressed = DataFileExists(b.pressed) ? b.pressed : b.normal;
      button = new Button(b.name, nullptr, b.normal, pressed, b.normal, b.normal);
      button->AutoSize();
    } else {
      button = new Button(b.name, b.label);
      button->SetSize(60, 40);
    }
    button->MoveTo(b.x, b.y);
    button->Show(true);
    AddChild(button);
  }
  text = new PagingText("missbrief", 1);
  text->SetFontByName("helv22b.fnt");
  text->SetColorRGB(0, 255, 0);
  text->MoveTo(31, 69);
  text->SetSize(369, 399);
  text->Show(true);
  AddChild(text);
  // Without this map picture the map starts with none; LoadMapEvents sets the mission's own map
  // when the script names one that exists.
  map = new ZoomPanBitmap("map", DataFileExists("rukara.bmp") ? "rukara.bmp" : nullptr);
  map->MoveTo(437, 69);
  map->SetSize(321, 296);
  map->Show(true);
  AddChild(map);
  for (const LampPlace& l : kLamps) {
    auto* lampBitmap = new StaticBitmap(l.name);
    if (DataFileExists(l.image)) {
      lampBitmap->SetImage(l.image, false);
      lampBitmap->SizeToImage();
    } else {
      lampBitmap->SetSize(12, 12);
    }
    lampBitmap->MoveTo(l.x, l.y);
    AddChild(lampBitmap);
    // Hidden until SetState lights it.
    lampBitmap->Show(false);
  }
  Show(true);
}

MISSIONBRIEFING::~MISSIONBRIEFING() {
  // The voice must not outlive the screen; the music is the application's.
  if (soundPlaying()) SoundPlayer::Stop(soundHandle);
}

bool MISSIONBRIEFING::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* MISSIONBRIEFING::ClassName() const { return kClassName; }

// Every load starts from a fresh script with playback reset, so no events of an earlier mission
// remain. With no Events file name the script stays empty, and Beginning then stops with a fatal
// error.
void MISSIONBRIEFING::LoadMapEvents(int32_t previous) {
  measured = false;
  playbackMs = 0;
  nextEvent = nullptr;
  script = std::make_unique<EventScript>();
  CampaignState* c = gCampaign;
  // A mission without an Events file briefs with an empty one.
  if (c && !c->eventsFile.empty() && !script->Open(c->eventsFile.c_str())) {
    FatalError("Error reading MapEvents file!");
  }
  if (!script->mapFile.empty() && DataFileExists(script->mapFile.c_str())) {
    map->SetImage(script->mapFile.c_str());
  }
  // A script without a sound keeps whatever soundFile already held.
  if (!script->soundFile.empty()) soundFile = script->soundFile;
  const size_t pages = script->briefingPages.size();
  // One page fewer than the total is reserved before the pages are added; for example, 4 pages
  // reserve 3 and then add 4.
  if (pages > 1) text->ReservePages(int32_t(pages - 1));
  for (const std::string& page : script->briefingPages) text->AddPage(page.c_str());
  // Arriving from a lead-in state, Tick first measures frame times; from any other state the tape
  // stands paused, with the pause lamp lit.
  if (autoStartsFrom(previous)) {
    waitSteady = true;
  } else {
    waitSteady = false;
    SetState(1);
  }
}

void MISSIONBRIEFING::lamp(const char* name, bool shown) {
  if (Gadget* g = FindChild(name)) g->Show(shown);
}

// Returning early on the same state keeps the lamps from toggling and keeps previousState as the
// last real change. The old state's lamp goes out before the new one lights. For example, the
// scheduled change from 5 to 2 turns ledbeg off, turns ledplay on and sets lit.
void MISSIONBRIEFING::SetState(int32_t newState) {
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
    // If clockMs is 4294967000, adding 500 wraps to 204; Tick compares by signed difference, so
    // the change still fires 500 ms later.
    scheduledAt = clockMs + 500;
    // 0 means no change is due.
    if (scheduledAt == 0) scheduledAt = 1;
    scheduledState = 2;
  }
  // Any state other than play clears the blink timer, so the next play begins with a full lit
  // phase.
  if (newState != 2) blinkMs = 0;
  previousState = state;
  state = newState;
}

bool MISSIONBRIEFING::soundPlaying() const {
  // Handle 0 stands for no sound.
  return soundHandle != 0 && SoundPlayer::IsPlaying(soundHandle);
}

// The first play (soundLength 0) starts at the top and reads the length; a later play resumes at
// soundPosition while that is short of the end. For example, with a length of 30000 and a pause
// after 12000, the sound resumes at 12000. The music is ducked before each start, and stopSound
// restores it.
void MISSIONBRIEFING::startSound() {
  GameApp* app = GetFrontEndApp();
  // Without a voice, soundVoiced is false, so an auto-started briefing ends after its last event
  // instead.
  if (!app || soundFile.empty()) {
    soundVoiced = false;
    return;
  }
  if (soundLength == 0) {
    app->DuckMusic();
    soundHandle = app->PlaySoundEffect(soundFile.c_str());
    soundPosition = 0;
    soundStartedAt = timeGetTime();
    const int32_t length = SoundPlayer::LengthMs(soundHandle);
    // An unknown or non-positive length is kept as 0, so the next play starts from the top again.
    soundLength = length > 0 ? uint32_t(length) : 0;
  } else if (soundPosition < soundLength) {
    app->DuckMusic();
    soundHandle = app->PlaySoundEffect(soundFile.c_str(), false, int32_t(soundPosition));
    soundStartedAt = timeGetTime();
  }
  soundVoiced = soundHandle != 0 && soundLength > 0;
}

void MISSIONBRIEFING::stopSound() {
  if (soundPlaying()) {
    SoundPlayer::Stop(soundHandle);
    // Unsigned: a wrap of the clock still gives the time played.
    soundPosition += timeGetTime() - soundStartedAt;
  }
  // The music volume is restored even when no sound was playing.
  if (GameApp* app = GetFrontEndApp()) app->RestoreMusicVolume();
}

void MISSIONBRIEFING::clearMap() {
  map->DestroyChildren();
  map->StopMotion();
}

// Fatal without events. Otherwise it rewinds to the first page and event, with the map cleared and
// the sound restarted from the top. stopSound runs before soundPosition and soundLength are
// zeroed, because it adds the time played to soundPosition. State 5 then passes to play 500 ms
// later.
void MISSIONBRIEFING::Beginning() {
  if (!script || script->EventCount() == 0) FatalError("Error, no events in MapEvents file!");
  text->FirstPage();
  SetState(5);
  map->Freeze();
  stopSound();
  playbackMs = 0;
  soundLength = 0;
  soundPosition = 0;
  clearMap();
  nextEvent = script->FirstEvent();
  startSound();
  // The same one-second campaign sleep follows each tape button.
  CampaignSleep(1000);
}

void MISSIONBRIEFING::Pause() {
  // A second click on pause does nothing, not even the sleep.
  if (state == 1) return;
  SetState(1);
  map->Freeze();
  stopSound();
  CampaignSleep(1000);
}

void MISSIONBRIEFING::Play() {
  if (state == 2) return;
  // soundPosition 0 means nothing has been played yet, or Tick cleared it when a play ran out; the
  // tape then restarts from the first event. Otherwise the frozen map resumes where it stopped.
  if (soundPosition == 0) {
    clearMap();
    text->FirstPage();
    playbackMs = 0;
    soundLength = 0;
    nextEvent = script ? script->FirstEvent() : nullptr;
  } else {
    map->Thaw();
  }
  SetState(2);
  startSound();
  CampaignSleep(1000);
}

void MISSIONBRIEFING::Tick(uint32_t elapsedMs) {
  StaticBitmap::Tick(elapsedMs);
  clockMs += elapsedMs;
  if (waitSteady && !measured) {
    // A ring of the last five frame times; zero entries are slots not yet filled and are left out.
    // For example, ticks of 400, 250 and 200 average 283, which is under 300, so playback is set
    // to start 1000 ms later.
    ring[ringIndex] = elapsedMs;
    ringIndex = (ringIndex + 1) % 5;
    uint64_t sum = 0;
    uint32_t n = 0;
    for (uint32_t t : ring) {
      if (t) {
        sum += t;
        n++;
      }
    }
    if (n > 0) {
      average = uint32_t(sum / n);
      if (average < 300) {
        pending = measured = true;
        startAt = clockMs + 1000;
      }
    }
  }
  // Signed difference, so a wrap of clockMs does not delay the start.
  if (pending && int32_t(startAt - clockMs) < 0) {
    nextEvent = script ? script->FirstEvent() : nullptr;
    startSound();
    SetState(2);
    playbackMs = 0;
    pending = false;
  }
  // This fires the change Beginning scheduled, from state 5 to 2.
  if (scheduledAt != 0 && int32_t(scheduledAt - clockMs) <= 0) {
    scheduledAt = 0;
    SetState(scheduledState);
  }
  if (state == 2) {
    blinkMs += elapsedMs;
    // While playing, the play lamp stays lit for at least 667 ms and dark for just over 333 ms.
    if (lit && blinkMs >= 667) {
      lamp("ledplay", false);
      blinkMs = 0;
      lit = false;
    } else if (!lit && blinkMs > 333) {
      lamp("ledplay", true);
      blinkMs = 0;
      lit = true;
    }
    // The event timeline advances only in play, so a pause holds the next event back.
    playbackMs += elapsedMs;
  }
  // One event a tick: events of the same time go on consecutive ticks.
  if (nextEvent && nextEvent->start <= playbackMs) {
    MapEvent* event = nextEvent;
    // nextEvent moves on before the commands run; after the last event it is null, and no more
    // events fire.
    nextEvent = script->NextEvent();
    for (const EventCommand* c = event->FirstCommand(); c; c = event->NextCommand()) {
      ApplyEvent(*c, event->duration);
    }
  }
  const bool playing = soundPlaying();
  // A play whose sound is not (or no longer) playing clears length and position, so the next start
  // begins at the top.
  if (state == 2 && !playing) {
    soundLength = 0;
    soundPosition = 0;
  }
  // An auto-started briefing stops at the end of its sound, or without a
  // voice, after its last event.
  if (measured && state == 2 && !playing && (soundVoiced || !nextEvent)) Pause();
}

// The cast relies on FindByPath returning only SymbolContainer gadgets; an empty name finds
// nothing.
SymbolContainer* MISSIONBRIEFING::FindSymbol(const std::string& name) const {
  if (name.empty()) return nullptr;
  return static_cast<SymbolContainer*>(
      map->FindByPath(name.c_str(), SymbolContainer::kClassName));
}

SymbolContainer* MISSIONBRIEFING::addContainer(const std::string& name,
                                               std::unique_ptr<MapSymbol> symbol) {
  // Each container covers the whole map and is given the map's current view.
  auto* container = new SymbolContainer(name.c_str(), std::move(symbol));
  container->MoveTo(0, 0);
  container->SetSize(map->Width(), map->Height());
  map->AddChild(container);
  container->Show(true);
  container->SetView(map->ComputeView(), map->Width(), map->Height());
  return container;
}

// ADD, TRACK, HIGHLIGHT, FOLLOW and BREAKOFF set panFollow; ZOOM clears it.
void MISSIONBRIEFING::ApplyEvent(const EventCommand& c, uint32_t duration) {
  switch (c.kind) {
    case EVENT_ADD: {
      SymbolContainer* added = addContainer(c.name, makeSymbol(c));
      if (!c.target.empty()) {
        // With a target, a negative coordinate means the target names a symbol to follow, never
        // the new one itself. Non-negative coordinates mean the target names a path, run over the
        // event's duration. For example, a = -5 follows the leader, while the symbol itself is
        // still placed at x 5.
        if (c.a < 0 || c.b < 0) {
          SymbolContainer* leader = FindSymbol(c.target);
          if (leader && leader != added && leader->Symbol()) added->SetLeader(leader->Symbol());
        } else if (EventPath* path = script->FindPath(c.target.c_str())) {
          added->BreakOff();
          added->SetPath(*path, duration);
          added->SetPan(c.flag != 0);
        }
      }
      map->panFollow = 1;
      break;
    }
    case EVENT_ZOOM: {
      map->panFollow = 0;
      int32_t px = c.a, py = c.b;
      // The pair -1, -1 aims at the named symbol's position; if that symbol is missing, the
      // command is dropped.
      if (c.a == -1 && c.b == -1) {
        SymbolContainer* s = FindSymbol(c.name);
        if (!s) break;
        std::tie(px, py) = s->GetPosition();
      }
      // No AT keeps the scale there is.
      if (duration == 0) {
        // A duration of 0 jumps at once; otherwise the map pans, and zooms if asked, over the
        // duration.
        map->CentreOn(px, py);
        if (c.parameter != 0) map->SetScale(c.parameter);
      } else {
        map->PanTo(px, py, duration);
        if (c.parameter != 0) map->ZoomTo(c.parameter, duration);
      }
      break;
    }
    // PLAY commands have no effect on the map.
    case EVENT_PLAY: break;
    case EVENT_TRACK:
      if (SymbolContainer* s = FindSymbol(c.name)) {
        s->BreakOff();
        if (EventPath* path = script->FindPath(c.target.c_str())) s->SetPath(*path, duration);
        s->SetPan(c.flag != 0);
      }
      map->panFollow = 1;
      break;
    case EVENT_HIGHLIGHT: {
      int32_t cx = c.a, cy = c.b;
      if (!c.target.empty()) {
        const SymbolContainer* s = FindSymbol(c.target);
        // A missing target puts the highlight at 0, 0.
        std::tie(cx, cy) = s ? s->GetPosition() : std::pair{0, 0};
      }
      addContainer(c.name, std::make_unique<HighlightSymbol>(cx, cy, c.red, c.green, c.blue, c.c,
                                                             c.d, duration));
      map->panFollow = 1;
      break;
    }
    case EVENT_DELETE:
      if (SymbolContainer* s = FindSymbol(c.name)) s->Delete(c.flag != 0);
      break;
    case EVENT_NEXTPAGE: text->NextPage(); break;
    case EVENT_FOLLOW: {
      SymbolContainer* follower = FindSymbol(c.name);
      SymbolContainer* leader = FindSymbol(c.target);
      if (follower && leader && follower != leader && leader->Symbol()) {
        follower->SetLeader(leader->Symbol());
      }
      map->panFollow = 1;
      break;
    }
    case EVENT_BREAKOFF:
      if (SymbolContainer* s = FindSymbol(c.name)) s->BreakOff();
      map->panFollow = 1;
      break;
    case EVENT_BLINKON:
      if (SymbolContainer* s = FindSymbol(c.name)) {
        // Negative blink times are clamped to 0.
        s->BlinkOn(uint32_t(std::max(c.a, 0)), uint32_t(std::max(c.b, 0)));
      }
      break;
    case EVENT_BLINKOFF:
      if (SymbolContainer* s = FindSymbol(c.name)) s->BlinkOff();
      break;
    case EVENT_SETFONT:
      // Any other font name leaves the size as it is; the size is static and shared by all text
      // symbols.
      if (is(c.target, "SMALL")) {
        TextSymbol::SetTextSize(0);
      } else if (is(c.target, "MEDIUM")) {
        TextSymbol::SetTextSize(1);
      }
      break;
    default: break;
  }
}

void MISSIONBRIEFING::leaveFor(int32_t screenState) {
  // Pausing first stops the voice and restores the music before the screen changes.
  Pause();
  map->Freeze();
  if (ScreenSwitcher* s = GetSwitcher()) s->GoToScreen(screenState);
}

void MISSIONBRIEFING::launch() {
  Pause();
  map->Freeze();
  CampaignState* c = gCampaign;
  if (!c) return;
  // The death screen's replay and the debriefing read the squad back from
  // this save; launching without it would later restore an older one.
  if (!c->WriteCampaignSave("tempsave.sav", "Temp save")) {
    CampaignTrace("Cannot write tempsave.sav\n");
    map->Thaw();
    ReportLaunchFileFailure("tempsave.sav", 0);
    return;
  }
  if (!c->WriteClientLoadout()) {
    map->Thaw();
    ReportLaunchFileFailure(ClientLoadoutFileName(c->scriptFile), 0);
    return;
  }
  if (FrontEndApp* fe = GetFrontEnd()) {
    fe->SetReturnScreen(6);
    fe->LaunchScript(c->scriptFile.c_str());
  }
}

bool MISSIONBRIEFING::OnMemo(GadgetMemo& memo) {
  ScreenSwitcher* switcher = GetSwitcher();
  // Clicks are ignored while the switcher is fading. Names are matched without regard to case, and
  // the memo is never reported as handled.
  if (switcher && switcher->IsFading()) return false;
  if (!memo.IsA(ClickMemo::kClassName) || !memo.sender || !memo.sender->Name()) return false;
  const char* name = memo.sender->Name();
  auto is = [name](const char* what) { return platform::equalsIgnoreCase(name, what); };
  if (is("beg")) {
    Beginning();
  } else if (is("stop")) {
    Pause();
  } else if (is("play")) {
    Play();
  } else if (is("load")) {
    leaveFor(12);
  } else if (is("save")) {
    leaveFor(13);
  } else if (is("options")) {
    leaveFor(19);
  } else if (is("exit")) {
    leaveFor(9);
  } else if (is("arm")) {
    leaveFor(11);
  } else if (is("launch")) {
    launch();
  }
  return false;
}
