/*
 * Builds the skirmish set-up screen and the skirmish.cfg the client reads. Enter picks the screens
 * to return to, fills the report template, reads the previous skirmish.cfg as defaults and then
 * skirmish.dat as drop-down lists, and fixes the clan lists. The combos vector is shared state:
 * its order is the order of blocks in skirmish.dat, the "#n" marks in the report and the lines
 * written to skirmish.cfg. LayoutReport moves each combo into its place in the word-wrapped report
 * on every Draw. OnMemo randomizes, launches or goes back, writing skirmish.cfg first.
 */
#include "frontend/screens/skirmish_screen.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/util/random.h"
#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/text_utils.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/screens/launch_files.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/button.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/mem_text_file.h"
#include "platform/os/file.h"
#include "platform/os/path.h"

namespace {

constexpr uint32_t kGreen = 0x00FF00;
constexpr uint32_t kDarkGreen = 0x007F00;
// The report's fixed combos: the player's clan, the squad size, the enemy.
constexpr size_t kPlayerClan = 2, kSquadSize = 9, kEnemyClan = 14;
// The client reads NAME0 .. NAME6.
constexpr int32_t kMaxSquadNames = 6;

// Keeps the text before the first CR or LF: "END_COMBO\r\n" gives "END_COMBO", and a line with
// neither comes back whole.
std::string cutAtLineEnd(const char* line) {
  return std::string(line, std::strcspn(line, "\r\n"));
}

}  // namespace

const char* const SkirmCombo::kClassName = "SkirmCombo";

bool SkirmCombo::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || ComboBox::IsA(className);
}

const char* SkirmCombo::ClassName() const { return kClassName; }

// Shows what follows the first blank: "03 Heavy" shows as "Heavy", and a key with no blank shows
// whole.
std::string SkirmCombo::DisplayText(const std::string& key) const {
  const size_t blank = key.find(' ');
  return blank == std::string::npos ? key : key.substr(blank + 1);
}

std::string SkirmishItemValue(const std::string& item) {
  // With no blank, find gives npos and substr keeps the whole item; "03 Heavy" gives "03".
  return item.substr(0, item.find(' '));
}

const char* const Skirmish::kClassName = "Skirmish";

Skirmish::Skirmish(const char* name, const char* image, int32_t flag) : StaticBitmap(name) {
  (void)flag;
  // Without the image file the screen has no background picture.
  if (image && DataFileExists(image)) SetImage(image, false);
  MoveTo(0, 0);
  SetSize(800, 600);
  Show(true);
  struct ButtonPlace {
    const char* name;
    const char* text;
    int32_t x;
    Button** slot;
  };
  // Both text buttons sit on the row at y 544, at x 200 and 400; slot stores each one in its
  // member pointer.
  for (const ButtonPlace& s : {ButtonPlace{"randomize", "Randomize", 200, &randomizeButton},
                               ButtonPlace{"launch", "Launch", 400, &launchButton}}) {
    auto* b = new Button(s.name, s.text);
    b->MoveTo(s.x, 544);
    b->SetSize(150, 30);
    b->SetFaceColor(kDarkGreen);
    b->SetLabelColor(kGreen);
    b->SetFontByName("helv17.fnt");
    b->Show(true);
    AddChild(b);
    *s.slot = b;
  }
  if (DataFileExists("optexit_up.jpg")) {
    // The pressed face falls back to the up image when no down image exists.
    const char* pressed = DataFileExists("optexit_dn.jpg") ? "optexit_dn.jpg" : "optexit_up.jpg";
    backButton = new Button("back", nullptr, "optexit_up.jpg", pressed, "optexit_up.jpg",
                            "optexit_up.jpg");
    backButton->AutoSize();
  } else {
    backButton = new Button("back", "Back");
    backButton->SetSize(90, 30);
    backButton->SetFaceColor(kDarkGreen);
    backButton->SetLabelColor(kGreen);
  }
  backButton->MoveTo(690, 544);
  backButton->Show(true);
  AddChild(backButton);
}

bool Skirmish::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* Skirmish::ClassName() const { return kClassName; }

// backState starts as the previous screen. Coming from 8, the screen after launch is 22; from 9 it
// is 26; from 20 both become 8. Any other value keeps the afterState of the last entry, 22 at
// first.
void Skirmish::Enter(int32_t previousState) {
  backState = previousState;
  if (previousState == 8) afterState = 22;
  if (previousState == 9) afterState = 26;
  if (previousState == 20) {
    afterState = 8;
    backState = 8;
  }
  // Words are split on single blanks: "*" starts a new paragraph, and "#n" puts combos[n] at that
  // spot, so "#1 ." is combo 1 followed by a full stop.
  report =
      "Here at #1 . * "
      "I'm piloting a #2 #7 voranpod, in command of a group of pilots. * "
      "In addition to my 'Pod, our squad has #9 #12 voranpod(s). * "
      "Our VoranPods are armed #4 . * "
      "Our power grid in this area is #5 . * "
      "We are supported by #10 , #11 , and #13 #8 turrets. * "
      "We anticipate encountering a #14 force of #6 strength in this area. * "
      "The enemy VoranPods will probably be armed #17 . * "
      "The enemy's power grid in this area is #18 . * "
      "Intelligence also tells us that the enemy forces have the following support units: "
      "#19 , #20 , and #21 #15 turrets. ";
  // Order matters: defaults must be read before the lists so they can preselect items, and the
  // lists must exist before the clan lists are fixed.
  LoadDefaults();
  LoadSkirmishDat();
  SelectCampaignClan();
  UpdateEnemyClans();
}

void Skirmish::LoadDefaults() {
  MemTextFile file(".\\skirmish.cfg");
  LoadDefaults(file);
}

// defaults[i] keeps the second part of line i, so it lines up with combo i written by
// SkirmishCfgText.
void Skirmish::LoadDefaults(MemTextFile& file) {
  defaults.clear();
  // An unopened file leaves defaults empty, and every list item is then logged as having no
  // default.
  if (!file.IsOpen()) return;
  char line[256];
  while (file.ReadLine(line, sizeof line)) defaults.push_back(SplitString(line).second);
}

void Skirmish::LoadSkirmishDat() {
  MemTextFile file("skirmish.dat");
  LoadSkirmishDat(file);
}

void Skirmish::LoadSkirmishDat(MemTextFile& file) {
  // Earlier lists are destroyed so that entering again does not stack a second set.
  for (SkirmCombo* c : combos) c->Destroy();
  combos.clear();
  char line[256];
  SkirmCombo* open = nullptr;
  // Outside a block only a NEW_COMBO line matters; inside one, each non-empty line up to END_COMBO
  // is an item.
  while (file.IsOpen() && file.ReadLine(line, sizeof line)) {
    if (!open) {
      const size_t first = std::strcspn(line, " \r\n");
      // The first word must be exactly NEW_COMBO, and the name is the next word: "NEW_COMBO
      // PLAYER_CLAN\r\n" names the list "PLAYER_CLAN"; with nothing after it the name is empty.
      if (first == 9 && std::strncmp(line, "NEW_COMBO", 9) == 0) {
        const char* rest = line[first] == ' ' ? line + first + 1 : line + first;
        const std::string name(rest, std::strcspn(rest, " \r\n"));
        open = new SkirmCombo(name.c_str());
        AddChild(open);
        open->MoveTo(30, 30);
        open->SetSize(100, 20);
        open->SetBorderWidth(1);
        open->SetTextAlign(1);
        // Hidden until LayoutReport finds its "#n" in the report.
        open->Show(false);
        open->SetLabelColor(kGreen);
        open->SetFaceColor(kDarkGreen);
        open->SetFontByName("helv17.fnt");
      } else if (cutAtLineEnd(line) == "END_COMBO") {
        FatalError("Got comboline without having a combobox to add data to.");
      }
      continue;
    }
    const std::string item = cutAtLineEnd(line);
    if (item == "END_COMBO") {
      open->AutoSize();
      combos.push_back(open);
      open = nullptr;
      continue;
    }
    if (item.empty()) continue;
    open->AddItem(item);
    // The open list joins combos only at END_COMBO, so combos.size() is the index it will have.
    const size_t index = combos.size();
    if (index < defaults.size()) {
      // Only the first two characters are compared: a default of "03" selects "03 Heavy".
      if (defaults[index] == item.substr(0, 2)) open->Select(item, false);
    } else {
      // Logged once for each item line, not once for each list.
      CampaignTrace("Couldn't find Default entry for ComboBox #%d, in skirmish mode.\n",
                    int32_t(index));
    }
  }
  // A block the file never closed is still a list the player can use.
  if (open) {
    open->AutoSize();
    combos.push_back(open);
  }
  CampaignTrace("# of comboboxes loaded: %d", int32_t(combos.size()));
}

void Skirmish::SelectCampaignClan() {
  // Fewer than three lists leaves nothing to fix.
  SkirmCombo* clanCombo = combo(kPlayerClan);
  if (!clanCombo) return;
  clanCombo->SetEnabled(true);
  // With no campaign the clan is -1 and the list stays free. Clans 0 and 2 lock it to one fixed
  // item; any other clan leaves it free with its current choice.
  const int32_t clan = gCampaign ? gCampaign->clan : -1;
  if (clan == 0) {
    clanCombo->Select("00 Zeveru Zezadovi", false);
    clanCombo->SetEnabled(false);
  } else if (clan == 2) {
    clanCombo->Select("01 Davidezed ir Ivuzozuzar", false);
    clanCombo->SetEnabled(false);
  }
}

void Skirmish::UpdateEnemyClans() {
  SkirmCombo* enemy = combo(kEnemyClan);
  SkirmCombo* player = combo(kPlayerClan);
  if (!enemy || !player) return;
  // Everything is enabled again first, so only the player's current clan stays disabled.
  enemy->EnableAllItems();
  enemy->DisableItem(player->GetSelectedText());
}

void Skirmish::Randomize() {
  for (size_t i = 0; i < combos.size(); ++i) {
    // Empty lists are skipped, which also keeps the modulo below from dividing by zero.
    if (i == kPlayerClan || i == kEnemyClan || combos[i]->ItemCount() == 0) continue;
    // A random value of 7 in a list of 3 items gives 7 % 3 = 1, the second item.
    combos[i]->SelectIndex(randomNext() % combos[i]->ItemCount(), true);
  }
}

std::string Skirmish::SkirmishCfgText() {
  std::string out;
  for (SkirmCombo* c : combos) {
    // One "name value" line for each list, in load order, so the next LoadDefaults reads each
    // value back for the same list.
    out += std::string(c->Name() ? c->Name() : "") + " " + SkirmishItemValue(c->GetSelectedText()) +
           "\r\n";
  }
  std::string player = gCampaign ? gCampaign->playerName : "Player";
  // The campaign's "New Player" is written as "Player".
  if (player == "New Player") player = "Player";
  out += "NAME0 " + player + "\r\n";
  const SkirmCombo* squad = combo(kSquadSize);
  // The squad list's value is read as a number: "04 ..." gives 4, and a non-numeric value gives 0.
  int32_t n = squad ? std::atoi(SkirmishItemValue(squad->GetSelectedText()).c_str()) : 0;
  // The count is clamped to 0..6, so a value of 9 writes only NAME1 to NAME6.
  n = std::clamp(n, 0, kMaxSquadNames);
  for (int32_t i = 1; i <= n; ++i) {
    const std::string name = gCampaign ? gCampaign->RandomPilotName() : "Pilot";
    out += "NAME" + std::to_string(i) + " " + name + "\r\n";
  }
  return out;
}

bool Skirmish::WriteSkirmishCfg() {
  return platform::writeFileAtomic("skirmish.cfg", SkirmishCfgText());
}

std::vector<Skirmish::Placed> Skirmish::LayoutReport() {
  std::vector<Placed> placed;
  Gfx::UseFontNamed("helv22.fnt");
  const int32_t height = Gfx::TextHeight();
  // Leaves a 30-pixel margin on each side: an 800-pixel-wide screen wraps at 740.
  const int32_t limit = Width() - 60;
  const int32_t blank = Gfx::TextWidth(" ");
  int32_t x = 30, y = 30;
  size_t at = 0;
  while (at < report.size()) {
    // With no further blank, find gives npos and the word runs to the end; at then moves past the
    // end and the loop stops. Doubled blanks give empty words, which are skipped.
    const size_t end = std::min(report.find(' ', at), report.size());
    const std::string word = report.substr(at, end - at);
    at = end + 1;
    if (word.empty()) continue;
    if (word == "*") {
      x = 30;
      // A paragraph break adds 15 pixels under the line, and a wrap only 5.
      y += height + 15;
      continue;
    }
    if (word[0] == '#') {
      // "#12" gives 12; a number with no list of that index is left out of the layout.
      const long n = std::strtol(word.c_str() + 1, nullptr, 10);
      SkirmCombo* c = n >= 0 ? combo(size_t(n)) : nullptr;
      if (!c) continue;
      // A list that does not fit wraps like a word, then sits 3 pixels above the text line.
      if (x + c->Width() > limit) {
        x = 30;
        y += height + 5;
      }
      // Moved only when its place changed, since this runs on every Draw.
      if (c->GetX() != x || c->GetY() != y - 3) c->MoveTo(x, y - 3);
      if (!c->IsShown()) c->Show(true);
      placed.push_back({word, x, y - 3});
      // No blank is added after a list, so a following "." sits right against it.
      x += c->Width();
      continue;
    }
    // A word at x 700 that is 50 wide ends at 750, past 740, so it starts the next line at x 30.
    const int32_t width = Gfx::TextWidth(word.c_str());
    if (x + width > limit) {
      x = 30;
      y += height + 5;
    }
    placed.push_back({word, x, y});
    x += width + blank;
  }
  return placed;
}

void Skirmish::Draw(const ZVGRect& clip) {
  StaticBitmap::Draw(clip);
  Gfx::SetColor(0, 255, 0);
  for (const Placed& p : LayoutReport()) {
    // The lists draw themselves as children; only plain words are drawn here.
    if (p.word[0] != '#') Gfx::DrawText(p.x, p.y, p.word.c_str());
  }
}

void Skirmish::Tick(uint32_t elapsedMs) {
  StaticBitmap::Tick(elapsedMs);
  // The sum wraps in unsigned arithmetic rather than overflowing a signed value.
  clockMs = int32_t(uint32_t(clockMs) + elapsedMs);
}

bool Skirmish::OnMemo(GadgetMemo& memo) {
  ScreenSwitcher* switcher = GetSwitcher();
  // Input is ignored while the switcher is fading.
  if (switcher && switcher->IsFading()) return false;
  if (!memo.sender || !memo.sender->Name()) return false;
  const char* name = memo.sender->Name();
  auto is = [name](const char* what) { return platform::equalsIgnoreCase(name, what); };
  // Clan names are matched ignoring case; choosing in either clan list refreshes the enemy list.
  if (memo.IsA(ComboSelectMemo::kClassName)) {
    if (is("PLAYER_CLAN") || is("ENEMY_CLAN")) UpdateEnemyClans();
    return false;
  }
  if (!memo.IsA(ClickMemo::kClassName)) return false;
  if (is("randomize")) {
    Randomize();
    // The result of the write is not checked here.
    WriteSkirmishCfg();
  } else if (is("launch")) {
    // The client is launched only after skirmish.cfg is fully written; on failure the screen
    // stays.
    if (!WriteSkirmishCfg()) {
      ReportLaunchFileFailure("skirmish.cfg", 0);
      return false;
    }
    if (FrontEndApp* fe = GetFrontEnd()) {
      // The return screen is set before the launch starts.
      fe->SetReturnScreen(afterState);
      fe->LaunchSkirmish();
    }
  } else if (is("PLAYER_CLAN") || is("ENEMY_CLAN")) {
    UpdateEnemyClans();
  } else if (is("back")) {
    // Returns to the screen picked in Enter.
    if (switcher) switcher->GoToScreen(backState);
  }
  return false;
}
