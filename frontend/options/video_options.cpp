/*
 * Builds the video page: combos for the video card, the 3D display device, the resolution and the
 * jungle canopy density, beside texture radio pairs and effect switches. SetConfig reloads the
 * card database, fills the combos under the filling guard and copies the GameConfig into the
 * controls; OnMemo writes the player's changes back. Choosing a card shows its recommended
 * settings and greys out what it disables, while a click on the card list copies those
 * recommendations into the config. Choosing a device sets Direct3D and rebuilds the resolutions
 * from either the Glide list built by the constructor or the device's own modes. Mode indexes 0 to
 * 3 are the entries of kResolutions.
 */
#include "frontend/options/video_options.h"

#include <strings.h>

#include <initializer_list>

#include "frontend/options/game_config.h"
#include "frontend/options/option_combo.h"
#include "frontend/options/option_page_kit.h"
#include "frontend/ui/combo_box.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/static_text.h"
#include "frontend/ui/two_state_button.h"

const char* const VideoOptions::kClassName = "VideoOptions";

namespace {

constexpr const char* kFont = "helv17.fnt";
constexpr const char* kDefaultCard = "3Dfx Reference Card";
constexpr uint32_t kLabelGreen = 0x00FF00;  // 0, 255, 0 (red in the low byte)
constexpr uint32_t kComboFace = 0x007F00;   // 0, 127, 0
constexpr uint32_t kSwitchFace = 0x05190C;  // 12, 25, 5
// Combos and labels fill the left column at x 20, switches the right column at x 300, both
// starting at y 45.
constexpr int32_t kLeft = 20, kRight = 300, kTop = 45, kColumnWidth = 250, kRowHeight = 20;

struct Resolution {
  int32_t width, height;
};
// The order defines mode indexes 0 to 3; index 2, 640 by 480, is the fallback of ModeIndex and
// ModeIndexForName.
constexpr Resolution kResolutions[] = {{512, 384}, {640, 400}, {640, 480}, {800, 600}};

// Case-insensitive; false for a null gadget or a gadget without a name.
bool named(const Gadget* g, const char* name) {
  return g && g->Name() && strcasecmp(g->Name(), name) == 0;
}

// Sets a flag for the life of the scope, then puts the old value back.
class Guard {
 public:
  // The old value is restored rather than false, so a nested guard leaves an outer one's flag set.
  explicit Guard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~Guard() { flag_ = old_; }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  bool& flag_;
  bool old_;
};

}  // namespace

// One list shared by every VideoOptions and kept for the program's life.
std::vector<DisplayMode>& GlideModes() {
  static std::vector<DisplayMode> modes;
  return modes;
}

VideoOptions::VideoOptions(const char* name) : Frame(name) {
  // Cleared first so building the page again does not repeat entries; each is 16-bit and named
  // like "640x480 16bit color".
  GlideModes().clear();
  for (const Resolution& r : kResolutions) {
    GlideModes().push_back(
        {r.width, r.height, 16,
         std::to_string(r.width) + "x" + std::to_string(r.height) + " 16bit color"});
  }

  int32_t y = kTop;
  // The gap goes above the label and each label or combo takes one row: labels land at 45, 90, 135
  // and 190, and the combos just under them at 65, 110, 155 and 210.
  auto label = [&](const char* text, int32_t gap) {
    auto* l = new StaticText("label1", text);
    AddChild(l);
    y += gap;
    l->MoveTo(kLeft, y);
    l->SetSize(kColumnWidth, kRowHeight);
    l->SetFontByName(kFont);
    l->SetColor(kLabelGreen);
    l->Show(true);
    y += kRowHeight;
  };
  auto combo = [&](ComboBox* c) {
    AddChild(c);
    c->MoveTo(kLeft, y);
    c->SetSize(kColumnWidth, kRowHeight);
    c->SetFaceColor(kComboFace);
    c->SetLabelColor(kLabelGreen);
    c->SetTextAlign(0);
    c->SetFontByName(kFont);
    c->Show(true);
    y += kRowHeight;
    return c;
  };
  label("3D Video Cards", 0);
  videoCards = combo(new ComboBox("videocards"));
  label("3D Card Drivers", 5);
  devices = combo(new ComboBox("3dcards"));
  label("Card Resolutions", 5);
  resolutions = combo(new ComboBox("cardresolutions"));
  label("Jungle Canopy Density", 15);
  canopy = static_cast<OptionCombo*>(combo(new OptionCombo("junglecanopy")));

  y = kTop;
  bool first = true;
  // The first switch sits at y 45 with no gap; each later one adds its gap, and every switch is
  // auto-sized first so its height sets the next position.
  auto place = [&](CheckBox* b, int32_t gap) {
    AddChild(b);
    b->SetFontByName(kFont);
    b->SetFaceColor(kSwitchFace);
    b->SetLabelColor(kLabelGreen);
    b->AutoSize();
    if (!first) y += gap;
    first = false;
    b->MoveTo(kRight, y);
    b->Show(true);
    y += b->Height();
    return b;
  };
  // Radio boxes sharing a group name ("texture", "texturepixeldepth") form one choice of two.
  hires = static_cast<RadioBox*>(place(
      new RadioBox("hirestextures", "texture", "Use High Resolution Textures (Better textures)"),
      0));
  lores = static_cast<RadioBox*>(place(
      new RadioBox("lorestextures", "texture", "Use Low Resolution Textures (Higher frame rate)"),
      5));
  eightBit = static_cast<RadioBox*>(
      place(new RadioBox("8bittextures", "texturepixeldepth", "Use 8 Bit Textures"), 15));
  sixteenBit = static_cast<RadioBox*>(
      place(new RadioBox("16bittextures", "texturepixeldepth", "Use 16 Bit Textures"), 5));
  fog = place(new CheckBox("fog", "Fog"), 15);
  dynamicLighting = place(new CheckBox("dynamiclighting", "Dynamic Lighting"), 5);
  skyDome = place(new CheckBox("skydome", "Background Sky"), 5);
  filter = place(new CheckBox("filter", "Texture Filtering"), 5);
  glow = place(new CheckBox("glow", "Glow Effects"), 5);
  detailMap = place(new CheckBox("detailmap", "Detail Mapping"), 5);
  infoBox = place(new CheckBox("infobox", "VoranPod Info Box"), 5);
}

bool VideoOptions::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Frame::IsA(className);
}

const char* VideoOptions::ClassName() const {
  return kClassName;
}

// ---- filling from the record ----

void VideoOptions::SetConfig(GameConfig* cfg) {
  config = cfg;
  if (!config) return;
  // The database is replaced by a fresh one each time, and failing to load it is fatal.
  database = VideoCardDatabase();
  if (!database.Load()) FatalError("Failed to load Videocard Database");
  // Resolutions are not filled here; FillResolutionsCombo runs only when a device is chosen. The
  // Select calls in these fills come after their guards end, so any selection memo they cause is
  // handled as a choice.
  FillVideoCards();
  Fill3DCards();
  FillCanopy();
  SetHiresTextures(config->HiresTextures);
  SetSwitch(fog, config->Fog);
  SetEightBitTextures(config->EightBitTextures);
  SetSwitch(dynamicLighting, config->DynamicLighting);
  SetSwitch(skyDome, config->SkyDome);
  SetSwitch(filter, config->Filter);
  SetSwitch(glow, config->Glow);
  SetSwitch(detailMap, config->DetailMap);
  SetSwitch(infoBox, config->InfoBox);
}

void VideoOptions::FillVideoCards() {
  // With no stored card the default card is wanted.
  const std::string wanted = config->VideoCard.empty() ? kDefaultCard : config->VideoCard;
  bool found = false;
  {
    Guard guard(filling);
    videoCards->Clear();
    // The loop ends at the first card named as the end marker, so a listed card of that name would
    // cut the list short.
    for (VideoCardInfo c = database.First(); c.GetName() != kEndCardName; c = database.Next()) {
      videoCards->AddItem(c.GetName());
      found = found || c.GetName() == wanted;
    }
  }
  if (found) {
    videoCards->Select(wanted, true);
  } else if (!config->VideoCard.empty()) {
    // A card the database does not list stays the player's choice.
    videoCards->ShowValue(config->VideoCard, false);
  }
}

void VideoOptions::Fill3DCards() {
  const std::string wanted = DeviceNameForIndex(config->Device);
  bool found = false;
  {
    Guard guard(filling);
    devices->Clear();
    for (const DisplayDevice& d : DisplayDevices()) {
      // Only devices with 3D are listed, yet the stored Device is an index into the full device
      // list, not into this combo.
      if (!d.Has3D) continue;
      devices->AddItem(d.Description);
      found = found || d.Description == wanted;
    }
  }
  if (found) {
    devices->Select(wanted, true);
  } else {
    // A stored device that is missing or has no 3D is not passed off as the
    // list's first device: the box shows the stored name, or nothing.
    devices->ShowValue(wanted, false);
  }
}

void VideoOptions::FillCanopy() {
  static const char* const kItems[] = {"00 No Canopy", "01 Light Canopy", "02 Medium Canopy",
                                       "03 Heavy Canopy"};
  {
    Guard guard(filling);
    for (const char* item : kItems) canopy->AddItem(item);
  }
  // Levels 0 to 3 select their item; any other stored level is shown as its code without being
  // selected.
  if (config->JungleCanopy >= 0 && config->JungleCanopy <= 3) {
    canopy->Select(kItems[config->JungleCanopy], true);
  } else {
    canopy->ShowValue(optionkit::ListCode(config->JungleCanopy), false);
  }
}

bool VideoOptions::useGlide(const std::string& deviceName) const {
  const DisplayDevice* d = FindDeviceByName(deviceName);
  return d && d->IsGlide;
}

void VideoOptions::FillResolutionsCombo(const std::string& deviceName) {
  // The wanted name comes from modeSource, which reads the config, so OnMemo sets Direct3D and
  // Device before calling this.
  const std::string wanted = ModeNameForIndex(config->Mode);
  const std::vector<DisplayMode>* source = &GlideModes();
  if (config->Direct3D) {
    const DisplayDevice* d = FindDeviceByName(deviceName);
    if (!d) FatalError("Couldn't find default device.");
    source = &d->Modes;
  }
  const DisplayMode* remembered = nullptr;
  {
    Guard guard(filling);
    resolutions->Clear();
    for (const DisplayMode& m : *source) {
      // Only 16-bit modes whose size is one of kResolutions are listed.
      if (m.BitsPerPixel != 16) continue;
      bool supported = false;
      for (const Resolution& r : kResolutions) {
        supported = supported || (m.Width == r.width && m.Height == r.height);
      }
      if (!supported) continue;
      resolutions->AddItem(m.Name);
      if (m.Name == wanted) remembered = &m;
    }
  }
  // Without the remembered mode the first entry of the source is used; with an empty source
  // ResolutionName keeps its old value.
  if (remembered) {
    config->ResolutionName = remembered->Name;
  } else if (!source->empty()) {
    config->ResolutionName = source->front().Name;
  }
  resolutions->Select(config->ResolutionName, true);
}

// ---- devices and modes ----

std::string VideoOptions::DeviceNameForIndex(int32_t index) const {
  const std::vector<DisplayDevice>& list = DisplayDevices();
  const size_t n = list.size();
  // A non-negative index names that device directly, or nothing when out of range.
  if (index >= 0) return size_t(index) < n ? list[size_t(index)].Description : std::string();
  // A negative index other than -1 names nothing; -1 below picks by device count.
  if (index != -1) return {};
  // One device: it. Two: the first if it is Glide with 3D, else the second if it has 3D. Three:
  // the second. Any other count: nothing.
  switch (n) {
    case 1:
      return list[0].Description;
    case 2:
      if (list[0].IsGlide && list[0].Has3D) return list[0].Description;
      return list[1].Has3D ? list[1].Description : std::string();
    case 3:
      return list[1].Description;
    default:
      return {};
  }
}

int32_t VideoOptions::DeviceIndexByName(const std::string& name) const {
  const std::vector<DisplayDevice>& list = DisplayDevices();
  for (size_t i = 0; i < list.size(); i++) {
    if (list[i].Description == name) return int32_t(i);
  }
  // An unknown name gives 0, the same as the first device.
  return 0;
}

const DisplayDevice* VideoOptions::FindDeviceByName(const std::string& name) const {
  for (const DisplayDevice& d : DisplayDevices()) {
    if (d.Description == name) return &d;
  }
  return nullptr;
}

const std::vector<DisplayMode>* VideoOptions::modeSource() const {
  // Without a config or without Direct3D the Glide list is used; with Direct3D, the stored
  // device's modes, or null when that device is not found.
  if (!config || !config->Direct3D) return &GlideModes();
  const DisplayDevice* d = FindDeviceByName(DeviceNameForIndex(config->Device));
  return d ? &d->Modes : nullptr;
}

std::string VideoOptions::ModeNameForIndex(int32_t index) const {
  // Only indexes 0 to 3 name a mode.
  if (index < 0 || index > 3) return {};
  const std::vector<DisplayMode>* source = modeSource();
  if (!source) return {};
  const Resolution& r = kResolutions[index];
  for (const DisplayMode& m : *source) {
    if (m.Width == r.width && m.Height == r.height && m.BitsPerPixel == 16) return m.Name;
  }
  return {};
}

int32_t VideoOptions::ModeIndexForName(const std::string& name) const {
  if (const std::vector<DisplayMode>* source = modeSource()) {
    for (const DisplayMode& m : *source) {
      if (m.Name == name) return ModeIndex(m);
    }
  }
  // An unknown name, or no mode source, gives index 2.
  return 2;
}

// For example 800 by 600 at 16 bits gives 3, while any size not listed gives 2.
int32_t VideoOptions::ModeIndex(const DisplayMode& mode) {
  for (int32_t i = 0; i < 4; i++) {
    if (mode.Width == kResolutions[i].width && mode.Height == kResolutions[i].height &&
        mode.BitsPerPixel == 16) {
      return i;
    }
  }
  return 2;
}

// ---- the card ----

void VideoOptions::ApplyCardDefaults(const VideoCardInfo& card) {
  // Only the recommended flags are copied; the info box and the chosen card, device and mode stay
  // as they were.
  config->HiresTextures = card.GetDefaultHiresTextures();
  config->EightBitTextures = card.GetDefault8BitTextures();
  config->Fog = card.GetDefaultFog();
  config->DynamicLighting = card.GetDefaultDynamicLighting();
  config->SkyDome = card.GetDefaultSkyDome();
  config->Filter = card.GetDefaultFilter();
  config->Glow = card.GetDefaultGlow();
  config->DetailMap = card.GetDefaultDetailMap();
}

// The controls change but the config does not: a card's recommendations reach the config only
// through ApplyCardDefaults.
void VideoOptions::ShowCard(const VideoCardInfo& card) {
  SetHiresTextures(card.GetDefaultHiresTextures());
  hires->SetEnabled(!card.GetDisableHiresTextures());
  lores->SetEnabled(!card.GetDisableLoresTextures());
  SetEightBitTextures(card.GetDefault8BitTextures());
  eightBit->SetEnabled(!card.GetDisable8BitTextures());
  sixteenBit->SetEnabled(!card.GetDisable16BitTextures());
  // The info box is not in this table, so no card sets or disables it.
  const struct {
    CheckBox* box;
    bool on, off;
  } switches[] = {
      {fog, card.GetDefaultFog(), card.GetDisableFog()},
      {dynamicLighting, card.GetDefaultDynamicLighting(), card.GetDisableDynamicLighting()},
      {skyDome, card.GetDefaultSkyDome(), card.GetDisableSkyDome()},
      {filter, card.GetDefaultFilter(), card.GetDisableFilter()},
      {glow, card.GetDefaultGlow(), card.GetDisableGlow()},
      {detailMap, card.GetDefaultDetailMap(), card.GetDisableDetailMap()},
  };
  for (const auto& s : switches) {
    SetSwitch(s.box, s.on);
    s.box->SetEnabled(!s.off);
  }
}

void VideoOptions::SetHiresTextures(bool on) {
  (on ? hires : lores)->Select();
}

void VideoOptions::SetEightBitTextures(bool on) {
  (on ? eightBit : sixteenBit)->Select();
}

void VideoOptions::SetSwitch(CheckBox* box, bool on) {
  box->SetState(on);
  box->InvalidateOnce(true);
}

// ---- the player's choices ----

bool VideoOptions::OnMemo(GadgetMemo& memo) {
  if (!config || !memo.sender) return false;
  Gadget* sender = memo.sender;
  if (memo.IsA(ComboSelectMemo::kClassName)) {
    // While filling, selection memos from the four combos are claimed but ignored; from any other
    // sender they stay unhandled.
    if (filling)
      return named(sender, "videocards") || named(sender, "3dcards") ||
             named(sender, "cardresolutions") || named(sender, "junglecanopy");
    const std::string text = static_cast<ComboSelectMemo&>(memo).GetText();
    if (named(sender, "videocards")) {
      config->VideoCard = text;
      // A name the database lacks gives a fresh card, so ChipSet becomes -1 and every control is
      // enabled.
      CurrentCard = database.GetCardByName(text);
      config->ChipSet = CurrentCard.GetChipSet();
      ShowCard(CurrentCard);
    } else if (named(sender, "3dcards")) {
      config->Direct3D = !useGlide(text);
      // Direct3D and Device are set first because FillResolutionsCombo picks its mode list from
      // them.
      config->Device = DeviceIndexByName(text);
      FillResolutionsCombo(text);
    } else if (named(sender, "cardresolutions")) {
      config->Mode = ModeIndexForName(text);
    } else if (named(sender, "junglecanopy")) {
      // The level is read from the first two characters, for example "02" from "02 Medium Canopy".
      config->JungleCanopy = LeadingInteger(std::string_view(text).substr(0, 2));
    } else {
      return false;
    }
    return true;
  }
  if (!memo.IsA(ClickMemo::kClassName)) return false;
  if (named(sender, "hirestextures") || named(sender, "lorestextures")) {
    // Which radio box of the pair was clicked sets the single flag.
    config->HiresTextures = named(sender, "hirestextures");
    SetHiresTextures(config->HiresTextures);
    return true;
  }
  if (named(sender, "8bittextures") || named(sender, "16bittextures")) {
    config->EightBitTextures = named(sender, "8bittextures");
    SetEightBitTextures(config->EightBitTextures);
    return true;
  }
  const struct {
    const char* name;
    bool GameConfig::*field;
  } switches[] = {
      {"fog", &GameConfig::Fog},         {"dynamiclighting", &GameConfig::DynamicLighting},
      {"skydome", &GameConfig::SkyDome}, {"filter", &GameConfig::Filter},
      {"glow", &GameConfig::Glow},       {"detailmap", &GameConfig::DetailMap},
      {"infobox", &GameConfig::InfoBox},
  };
  for (const auto& s : switches) {
    // The sender must also be a CheckBox; its state after the click becomes the setting.
    if (!named(sender, s.name) || !sender->IsA(CheckBox::kClassName)) continue;
    config->*s.field = static_cast<CheckBox*>(sender)->GetState();
    sender->InvalidateOnce(true);
    return true;
  }
  // A click on the device list re-derives Direct3D from its selected text, and one on the card
  // list applies the current card's recommendations to both config and controls; either way the
  // click is returned unhandled.
  if (named(sender, "3dcards")) {
    config->Direct3D = !useGlide(static_cast<ComboBox*>(sender)->GetSelectedText());
  } else if (named(sender, "videocards")) {
    ApplyCardDefaults(CurrentCard);
    ShowCard(CurrentCard);
  }
  return false;
}
