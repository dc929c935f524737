/*
 * Builds the load and save screens, which use thirteen slot buttons per clan. Each button is named
 * by its prefix and index and labelled with the description inside its .sav file under SaveGames.
 * The load screen shows both clans' columns; on a click it checks the file and the disc that holds
 * that clan's data, asking for the disc through RequestCDDialog when its marker is missing. The
 * save screen shows only the current clan's slots. A click there goes through an overwrite
 * question when the file exists, then a SlotNameInput over the slot, and the text typed there
 * becomes the description DoSave writes.
 */
#include "frontend/screens/save_screens.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/screens/message_boxes.h"
#include "frontend/screens/request_cd_dialog.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/mem_text_file.h"
#include "frontend/ui/static_text.h"
#include "frontend/ui/text_input.h"
#include "platform/os/file.h"
#include "platform/os/path.h"

namespace {

constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kDarkGreen = 0x007F00;
constexpr int32_t kSlots = 13;

StaticText* addLabel(Gadget* parent, const char* name, const char* text, const char* font,
                     int32_t x, int32_t y, int32_t w, int32_t h) {
  auto* t = new StaticText(name, text);
  t->SetFontByName(font);
  t->SetColor(kGreen);
  t->MoveTo(x, y);
  t->SetSize(w, h);
  t->Show(true);
  parent->AddChild(t);
  return t;
}

// The name field opens on the slot's label ("Empty", or the description of
// the save it replaces). The label is not part of the new name: the first
// character typed replaces it, and Backspace or Delete clear it. A caret
// move takes it as text to edit; Return keeps it as it is.
class SlotNameInput : public TextInput {
 public:
  using TextInput::TextInput;
  // Once the label has been dropped, keys go straight to TextInput.
  void OnKeyDown(const KeyEvent& key) override {
    if (labelShown) {
      const uint32_t ch = key.character;
      // Only printable characters below 256 count as typing; Return and all other keys leave the
      // label shown and reach TextInput with it.
      const bool typed = ch < 256 && std::isprint(int(ch));
      const bool erase = key.virtualKey == kVkBack || key.virtualKey == kVkDelete;
      const bool move = key.virtualKey >= kVkEnd && key.virtualKey <= kVkDown;
      if (typed || erase) {
        labelShown = false;
        caret = 0;
        // The caret goes to 0 along with the emptied text, so a typed key that is then passed on
        // lands at the start of an empty field.
        SetText("");
        // An erase key is consumed here, so Backspace or Delete on the label only clears it.
        if (erase) return;
      } else if (move) {
        labelShown = false;
      }
    }
    TextInput::OnKeyDown(key);
  }

 private:
  enum : uint32_t {
    kVkBack = 0x08,
    kVkEnd = 0x23,  // End, Home, the arrows: 0x23 .. 0x28
    kVkDown = 0x28,
    kVkDelete = 0x2E,
  };
  // Only construction sets this, so once cleared it stays cleared for the life of the field.
  bool labelShown = true;
};

std::string slotLabel(const std::string& slotName) {
  const std::string file = SaveSlotPath(slotName.c_str());
  // A slot whose file exists but has no FDESCNAME line gets an empty label.
  return platform::fileExists(file) ? ReadSaveDescription(file.c_str()) : "Empty";
}

Button* addSlot(Gadget* parent, const std::string& slotName, int32_t x, int32_t y) {
  const std::string label = slotLabel(slotName);
  auto* b = new Button(slotName.c_str(), label.c_str());
  b->SetFontByName("helv17.fnt");
  b->SetFaceColor(kDarkGreen);
  b->SetLabelColor(kGreen);
  b->MoveTo(x, y);
  b->SetSize(340, 25);
  b->Show(true);
  parent->AddChild(b);
  return b;
}

void addBack(Gadget* parent) {
  Button* back;
  if (DataFileExists("optexit_up.jpg")) {
    // Without a pressed image, the up image serves for every state.
    const char* pressed = DataFileExists("optexit_dn.jpg") ? "optexit_dn.jpg" : "optexit_up.jpg";
    back = new Button("back", nullptr, "optexit_up.jpg", pressed, "optexit_up.jpg",
                      "optexit_up.jpg");
    back->AutoSize();
  } else {
    back = new Button("back", "Back");
    back->SetSize(90, 30);
    back->SetFaceColor(kDarkGreen);
    back->SetLabelColor(kGreen);
  }
  back->MoveTo(690, 544);
  back->Show(true);
  parent->AddChild(back);
}

void setUpScreen(StaticBitmap* screen, const char* image) {
  if (image && DataFileExists(image)) screen->SetImage(image, false);
  screen->MoveTo(0, 0);
  screen->SetSize(800, 600);
  screen->Show(true);
  // The SaveGames directory is created each time either screen is built.
  platform::createDirectory("SaveGames");
}

void go(int32_t state) {
  if (ScreenSwitcher* s = GetSwitcher()) s->GoToScreen(state);
}

bool nameHas(const char* name, const char* part) {
  return name && std::strstr(name, part) != nullptr;
}

}  // namespace

std::string SaveSlotPath(const char* slotName) {
  // Example: "disc3" gives ".\SaveGames\disc3.sav", and a null name gives ".\SaveGames\.sav".
  return std::string(".\\SaveGames\\") + (slotName ? slotName : "") + ".sav";
}

std::string ReadSaveDescription(const char* path) {
  MemTextFile file(path);
  if (!file.IsOpen()) return {};
  char line[257];
  while (file.ReadLine(line, sizeof line)) {
    // The first FDESCNAME line with an '=' and non-empty text after it wins; that text runs to the
    // end of the line, stopping before any CR or LF.
    if (!std::strstr(line, "FDESCNAME")) continue;
    const char* equals = std::strchr(line, '=');
    if (!equals) continue;
    const std::string text(equals + 1, std::strcspn(equals + 1, "\r\n"));
    if (!text.empty()) return text;
  }
  return {};
}

// --- load

const char* const LoadScreen::kClassName = "LoadScreen";

LoadScreen::LoadScreen(const char* name, const char* image, int32_t flag) : StaticBitmap(name) {
  (void)flag;
  setUpScreen(this, image);
  addLabel(this, "label1", "Load Game", "helv29.fnt", 20, 25, 760, 30);
  addLabel(this, "label2", "Zeveru Zezadovi", "helv17.fnt", 20, 55, 380, 30);
  addLabel(this, "label2", "Davidezed ir Ivuzozuzar", "helv17.fnt", 400, 55, 380, 30);
  // Both clans' columns are shown: terall slots at x 40 and disc slots at x 420, with rows 35
  // pixels apart and the last at y 495.
  for (int32_t i = 0; i < kSlots; ++i) {
    addSlot(this, "terall" + std::to_string(i), 40, 75 + 35 * i);
    addSlot(this, "disc" + std::to_string(i), 420, 75 + 35 * i);
  }
  addBack(this);
}

bool LoadScreen::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* LoadScreen::ClassName() const { return kClassName; }

bool LoadScreen::OnMemo(GadgetMemo& memo) {
  if (!memo.IsA(ClickMemo::kClassName) || !memo.sender || !memo.sender->Name()) return false;
  const char* name = memo.sender->Name();
  // The path is built before the back test; for "back" it goes unused.
  path = SaveSlotPath(name);
  if (platform::equalsIgnoreCase(name, "back")) {
    go(cameFrom);
    return false;
  }
  // A slot labelled Empty has no file, so clicking it does nothing.
  if (!platform::fileExists(path)) return false;
  if (!platform::readWholeFile(path)) {
    const std::string text = "The saved game '" + path + "' cannot be read.";
    ShowMessageBox(text.c_str(), 0);
    return false;
  }
  // The prefix picks the disc: terall slots need disc 1 and disc slots need disc 2.
  if (nameHas(name, "terall")) {
    LoadFromDisc(1);
  } else if (nameHas(name, "disc")) {
    LoadFromDisc(2);
  }
  return false;
}

void LoadScreen::LoadFromDisc(int32_t disc) {
  const char* marker = disc == 1 ? "terran.dat" : "disc.dat";
  const char* label = disc == 1 ? "Disc #1" : "Disc #2";
  const int32_t next = disc == 1 ? 30 : 31;
  ScreenSwitcher* switcher = GetSwitcher();
  // The load file name is set before the disc check, so it is in place both for the direct switch
  // and for the later switch made by the dialog.
  if (switcher) switcher->SetLoadFileName(path.c_str());
  if (!FindDataFile(marker).empty()) {
    if (switcher) switcher->SetDiscNumber(disc);
    go(next);
    return;
  }
  GameApp* app = GetFrontEndApp();
  if (!app || !app->root) return;
  auto* dialog = new RequestCDDialog("requestcd");
  // The dialog goes to the front of the root so it covers this screen; SetDisc is called only
  // after it has been added.
  app->root->AddChildFront(dialog);
  dialog->SetDisc(label, marker, next, disc);
}

// --- save

const char* const SaveScreen::kClassName = "SaveScreen";

SaveScreen::SaveScreen(const char* name, const char* image, int32_t flag) : StaticBitmap(name) {
  (void)flag;
  setUpScreen(this, image);
  const int32_t clan = gCampaign ? gCampaign->clan : 0;
  addLabel(this, "label1", "Save Game", "helv29.fnt", 20, 25, 760, 30);
  addLabel(this, "label2", clan == 0 ? "Zeveru Zezadovi" : "Davidezed ir Ivuzozuzar",
           "helv17.fnt", 20, 55, 760, 30);
  // The slots follow the campaign's clan: clan 0, or no campaign at all, uses the terall names,
  // and any other clan uses the disc names, in one column at x 230.
  const std::string prefix = clan == 0 ? "terall" : "disc";
  for (int32_t i = 0; i < kSlots; ++i) {
    slots.push_back(addSlot(this, prefix + std::to_string(i), 230, 75 + 35 * i));
  }
  prompt = addLabel(this, "label2", "", "helv17.fnt", 230, 530, 340, 30);
  addBack(this);
}

bool SaveScreen::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* SaveScreen::ClassName() const { return kClassName; }

bool SaveScreen::OnMemo(GadgetMemo& memo) {
  if (memo.IsA(YesNoMemo::kClassName)) {
    // A No answer changes nothing, and the slots stay enabled for another choice.
    if (static_cast<YesNoMemo&>(memo).answer == "Yes") BeginNameInput();
    return false;
  }
  if (memo.IsA(TextChangedMemo::kClassName) && input && memo.sender == input) {
    const std::string& typed = static_cast<TextChangedMemo&>(memo).text;
    // An empty text is ignored, so submitting an emptied field leaves the input open.
    if (typed.empty()) return false;
    description = typed;
    // A description stays on its one line in the save.
    std::erase_if(description, [](char c) { return c == '\r' || c == '\n'; });
    // The input is destroyed before saving, so clicks are handled again whether DoSave succeeds or
    // fails.
    input->Destroy();
    input = nullptr;
    DoSave();
    return false;
  }
  if (!memo.IsA(ClickMemo::kClassName) || !memo.sender || !memo.sender->Name()) return false;
  // While a name is being typed, every click is ignored, Back included.
  if (input) return false;  // a name is being typed
  const char* name = memo.sender->Name();
  if (platform::equalsIgnoreCase(name, "back")) {
    go(cameFrom);
    return false;
  }
  if (nameHas(name, "terall") || nameHas(name, "disc")) {
    path = SaveSlotPath(name);
    slotName = name;
    const auto* button = static_cast<const Button*>(memo.sender);
    // The button's label becomes the text the name field opens on.
    slotText = button->GetText() ? button->GetText() : "";
    AskOverwrite();
  }
  return false;
}

void SaveScreen::AskOverwrite() {
  // A slot with no file skips the question and goes straight to naming.
  if (!platform::fileExists(path)) {
    BeginNameInput();
    return;
  }
  GameApp* app = GetFrontEndApp();
  if (!app || !app->root) return;
  auto* question = new YesNoQuestion("yesnoquest", this);
  app->root->AddChildFront(question);
  question->SetText("Overwrite existing saved game?");
}

void SaveScreen::BeginNameInput() {
  const size_t digit = slotName.find_first_of("0123456789");
  // Example: "terall12" gives 12, which places the field at y 498, 3 pixels below the slot button
  // at 75 + 35 × 12 = 495 and 4 pixels in from its left edge.
  const int32_t n = digit == std::string::npos ? 0 : std::atoi(slotName.c_str() + digit);
  for (Button* b : slots) {
    // Every slot but the chosen one is disabled, and only a failed save enables them again.
    if (!b->Name() || slotName != b->Name()) b->SetEnabled(false);
  }
  prompt->SetText("Press RETURN to save.");
  if (input) input->Destroy();
  input = new SlotNameInput("input", "helv17.fnt", 256);
  input->MoveTo(234, 78 + 35 * n);
  input->SetSize(332, 20);
  input->SetTextColor(kGreen);
  input->SetBackColor(kDarkGreen);
  input->SetMargin(0);
  input->SetText(slotText);
  // The caret starts after the label, so a caret key edits the label from its end.
  input->caret = int32_t(input->GetText().size());
  input->Show(true);
  // In front of the slot it names.
  AddChildFront(input);
  input->SetFocus();
}

bool SaveScreen::DoSave() {
  CampaignState* campaign = gCampaign;
  if (!campaign || !campaign->WriteCampaignSave(path.c_str(), description.c_str())) {
    CampaignTrace("Cannot write the saved game %s\n", path.c_str());
    const std::string text = "The game could not be saved to '" + path + "'.";
    ShowMessageBox(text.c_str(), 0);
    // On failure, the screen goes back to choosing a slot: all slots are enabled and the prompt is
    // cleared.
    for (Button* b : slots) b->SetEnabled(true);
    prompt->SetText("");
    return false;
  }
  // The saved flag is set only after the write succeeds, just before returning to the screen named
  // by cameFrom.
  campaign->SetSavedFlag(true);
  go(cameFrom);
  return true;
}
