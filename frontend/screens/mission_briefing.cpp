#include "frontend/screens/mission_briefing.h"

#include <string>

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/event_script.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/static_text.h"
#include "platform/os/path.h"

namespace {

struct ButtonSpec {
  const char* name;
  const char* normal;
  const char* pressed;
  int32_t x, y;
  const char* label;  // when the world has no picture
};
constexpr ButtonSpec kButtons[] = {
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

struct LampSpec {
  const char* name;
  const char* image;
  int32_t x, y;
};
constexpr LampSpec kLamps[] = {
    {"ledbeg", "ledhome.jpg", 122, 546},
    {"ledstop", "ledpause.jpg", 196, 546},
    {"ledplay", "ledplay.jpg", 265, 546},
};

}  // namespace

const char* const MISSIONBRIEFING::kClassName = "MISSIONBRIEFING";

MISSIONBRIEFING::MISSIONBRIEFING(const char* name, const char* image, int32_t flag)
    : StaticBitmap(name) {
  (void)flag;
  if (image && DataFileExists(image)) SetImage(image, false);
  MoveTo(0, 0);
  SetSize(800, 600);
  for (const ButtonSpec& b : kButtons) {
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
  map = new StaticBitmap("map");
  if (DataFileExists("rukara.bmp")) map->SetImage("rukara.bmp", false);
  map->MoveTo(437, 69);
  map->SetSize(321, 296);
  map->Show(true);
  AddChild(map);
  for (const LampSpec& l : kLamps) {
    auto* lampBitmap = new StaticBitmap(l.name);
    if (DataFileExists(l.image)) {
      lampBitmap->SetImage(l.image, false);
      lampBitmap->SizeToImage();
    } else {
      lampBitmap->SetSize(12, 12);
    }
    lampBitmap->MoveTo(l.x, l.y);
    AddChild(lampBitmap);
    lampBitmap->Show(false);
  }
  Show(true);
}

MISSIONBRIEFING::~MISSIONBRIEFING() = default;

bool MISSIONBRIEFING::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* MISSIONBRIEFING::ClassName() const { return kClassName; }

void MISSIONBRIEFING::LoadMapEvents(int32_t previousState) {
  (void)previousState;
  playbackMs = 0;
  script = std::make_unique<EventScript>();
  CampaignState* c = gCampaign;
  // A mission without an Events file briefs with an empty one.
  if (c && !c->eventsFile.empty()) script->Open(c->eventsFile.c_str());
  if (!script->mapFile.empty() && DataFileExists(script->mapFile.c_str())) {
    map->SetImage(script->mapFile.c_str(), false);
    map->SetSize(321, 296);
  }
  const size_t pages = script->briefingPages.size();
  if (pages > 1) text->ReservePages(int32_t(pages - 1));
  for (const std::string& page : script->briefingPages) text->AddPage(page.c_str());
  SetState(1);
}

void MISSIONBRIEFING::lamp(const char* name, bool shown) {
  if (Gadget* g = FindChild(name)) g->Show(shown);
}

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
    scheduledAt = clockMs + 500;
    scheduledState = 2;
  }
  if (newState != 2) blinkMs = 0;
  state = newState;
}

void MISSIONBRIEFING::Beginning() {
  text->FirstPage();
  SetState(5);
  playbackMs = 0;
}

void MISSIONBRIEFING::Pause() {
  if (state != 1) SetState(1);
}

void MISSIONBRIEFING::Play() {
  if (state != 2) SetState(2);
}

void MISSIONBRIEFING::Tick(uint32_t elapsedMs) {
  StaticBitmap::Tick(elapsedMs);
  clockMs = int32_t(uint32_t(clockMs) + elapsedMs);
  if (scheduledAt != 0 && scheduledAt <= clockMs) {
    scheduledAt = 0;
    SetState(scheduledState);
  }
  if (state == 2) {
    blinkMs += int32_t(elapsedMs);
    if (lit && blinkMs >= 667) {
      lamp("ledplay", false);
      blinkMs = 0;
      lit = false;
    } else if (!lit && blinkMs > 333) {
      lamp("ledplay", true);
      blinkMs = 0;
      lit = true;
    }
    playbackMs += int32_t(elapsedMs);
  }
}

void MISSIONBRIEFING::leaveFor(int32_t screenState) {
  Pause();
  if (ScreenSwitcher* s = GetSwitcher()) s->GoToScreen(screenState);
}

void MISSIONBRIEFING::launch() {
  Pause();
  CampaignState* c = gCampaign;
  if (!c) return;
  if (!c->WriteCampaignSave("tempsave.sav", "Temp save")) {
    CampaignTrace("Cannot write tempsave.sav\n");
  }
  c->WriteClientLoadout();
  if (FrontEndApp* fe = GetFrontEnd()) {
    fe->SetReturnScreen(6);
    fe->LaunchScript(c->scriptFile.c_str());
  }
}

bool MISSIONBRIEFING::OnMemo(GadgetMemo& memo) {
  ScreenSwitcher* switcher = GetSwitcher();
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
