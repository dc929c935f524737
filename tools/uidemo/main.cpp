// uidemo: the front end's widgets on one screen, for tests and people.
// Run in the sample world: `uidemo /W` (add /Q to quit with Escape). Every
// memo the screen receives is printed as one line: class, sender name and
// what it carries ("ClickMemo push 1", "ComboSelectMemo combo -5"), or the
// sender's position where it has one ("ScrollMemo scroll 3").
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "client/util/slapi.h"
#include "frontend/ui/button.h"
#include "frontend/ui/combo_box.h"
#include "frontend/ui/command_line.h"
#include "frontend/ui/frame.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/list_box.h"
#include "frontend/ui/message_box.h"
#include "frontend/ui/scroll_bar.h"
#include "frontend/ui/static_bitmap.h"
#include "frontend/ui/static_text.h"
#include "frontend/ui/tab_bar.h"
#include "frontend/ui/text_input.h"
#include "frontend/ui/two_state_button.h"
#include "platform/gdi/gdi.h"
#include "platform/gl/gl.h"
#include "platform/os/path.h"
#include "platform/os/system.h"

namespace {

// Shows the front end's gadgets on one screen and prints every memo that reaches it. printMemo
// builds each line from the memo's class and sender name, then adds what that class carries:
// buttons, pointer position, selected text, tab, or scroll position. UiDemoApp starts the resource
// manager with fonts.slb, over.slb and the current directory, and lets GameApp::Init set up the
// mode. It then builds a DemoScreen that fills the window and parents every widget. DemoScreen
// prints each memo passed to its OnMemo, and opens a message box when the sender named "msg" is
// clicked.
void printMemo(const GadgetMemo& memo) {
  std::string line = memo.ClassName();
  line += ' ';
  line += memo.sender && memo.sender->Name() ? memo.sender->Name() : "";
  char numbers[64] = "";
  if (memo.IsA(ClickMemo::kClassName) || memo.IsA(DblClickMemo::kClassName)) {
    std::snprintf(numbers, sizeof numbers, " %d", static_cast<const ButtonsMemo&>(memo).buttons);
  } else if (memo.IsA(MouseDownMemo::kClassName) || memo.IsA(MouseUpMemo::kClassName) ||
             memo.IsA(MouseMoveMemo::kClassName)) {
    const auto& p = static_cast<const PointerMemo&>(memo);
    std::snprintf(numbers, sizeof numbers, " %d %d %d", p.buttons, p.x, p.y);
  } else if (memo.IsA(ComboSelectMemo::kClassName)) {
    line += " " + static_cast<const ComboSelectMemo&>(memo).GetText();
  } else if (memo.IsA(TextChangedMemo::kClassName)) {
    const auto& t = static_cast<const TextChangedMemo&>(memo);
    line += " " + t.text;
    std::snprintf(numbers, sizeof numbers, " %d", t.tab);
  } else if (memo.IsA(TabSelectMemo::kClassName)) {
    const auto& t = static_cast<const TabSelectMemo&>(memo);
    std::snprintf(numbers, sizeof numbers, " %d ", t.GetTabIndex());
    line += numbers;
    line += t.GetTabName() ? t.GetTabName() : "";
    // The tab index is written into the line ahead of the tab name, then numbers is cleared so it
    // is not appended a second time.
    numbers[0] = 0;
  } else if (memo.IsA(ScrollMemo::kClassName) && memo.sender &&
             memo.sender->IsA(ScrollBar::kClassName)) {
    std::snprintf(numbers, sizeof numbers, " %d",
                  static_cast<const ScrollBar*>(memo.sender)->GetPosition());
  }
  line += numbers;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

// The background picture and parent of every widget in the demo. Each memo handed to its OnMemo is
// printed, and false is returned for all of them.
class DemoScreen : public StaticBitmap {
 public:
  DemoScreen() : StaticBitmap("demo", "SCREEN.JPG", false) {}
  // The picture may be smaller than the screen; the rest is dark.
  void Draw(const ZVGRect& clip) override {
    // The whole clip is filled with a dark colour first, so the bitmap drawn after it covers only
    // its own area.
    Gfx::SetColor(16, 20, 28);
    Gfx::FillRect(clip.left, clip.top, clip.right, clip.bottom);
    StaticBitmap::Draw(clip);
  }
  bool OnMemo(GadgetMemo& memo) override {
    printMemo(memo);
    if (memo.IsA(ClickMemo::kClassName) && memo.sender && memo.sender->Name() &&
        std::string(memo.sender->Name()) == "msg") {
      openMessage();
    }
    return false;
  }

 private:
  // Each click creates another box, added to the root rather than to the screen.
  void openMessage() {
    Gadget* root = GetRootGadget();
    if (!root) return;
    auto* box = new GadgetMessageBox("msgbox", "dialog.jpg", false);
    root->AddChildFront(box);
    box->SetText("A message box over the screen. Its OK button closes it.");
  }
};

class UiDemoApp : public GameApp {
 public:
  // The defaults are 800x600 at 16 bits, full screen; /OPENGL replaces all four.
  UiDemoApp() : GameApp("uidemo") {
    width = 800;
    height = 600;
    bitsPerPixel = 16;
    windowed = 0;
  }
  ~UiDemoApp() override {
    StopSound();
    SLAPI::Shutdown();
  }

  // "/OPENGL": the OpenGL drivers and OpenGL windows, in a window of a size
  // that no full-screen OpenGL mode has (so the framework opens one of the
  // mode list's OpenGL windowed entries).
  void HandleOption(const char* name, const char* value) override {
    if (!platform::equalsIgnoreCase(name, "/OPENGL")) return GameApp::HandleOption(name, value);
    platform::gl::registerGlLibraries();
    frameworkOptions.words[8] = 1;
    frameworkOptions.words[10] = 0xF | GF_REQUIRE_800 | GF_WINDOWED_ENTRIES;
    // The window is 400x300 at the desktop's current colour depth, read from the screen's device
    // context.
    width = 400;
    height = 300;
    platform::Dc screen = platform::getDc(nullptr);
    bitsPerPixel = platform::getDeviceCaps(screen, platform::BITSPIXEL);
    platform::releaseDc(nullptr, screen);
    windowed = 1;
  }

  void Init() override {
    // The manager must exist before the libraries are logged. A missing library is reported, but
    // the demo still starts.
    SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
    for (const char* name : {"fonts.slb", "over.slb"}) {
      const std::string path = FindDataFile(name);
      if (path.empty() || SLAPI::LogLib(path) < 0) {
        std::fprintf(stderr, "uidemo: %s not found\n", name);
      }
    }
    // Loose files in the current directory are logged after both libraries.
    SLAPI::LogCurrentDirectory();
    // GameApp::Init runs once the data is logged, and the mode line printed next reads what it
    // set.
    GameApp::Init();
    std::printf("mode %s %dx%dx%d flags 0x%x\n", mode.name, mode.xRes, mode.yRes, mode.bits,
                unsigned(mode.flags));
    std::fflush(stdout);
    soundAvailable = 1;
    effectsEnabled = 1;
    StartSound();
    Button::SetDefaultSounds("click2.wav", "click1.wav");
    // The screen is built last, after GameApp::Init, because buildScreen adds to root and loads
    // fonts by name.
    buildScreen();
  }

  void Update(uint32_t elapsedMs) override {
    GameApp::Update(elapsedMs);
    FlushDestroyedGadgets();
  }

 private:
  // Every text button sits at y 500 and is 120 wide, so the x values 40, 180, 320 and 460 leave
  // 20-pixel gaps.
  static Button* textButton(Gadget* screen, const char* name, const char* text, int32_t x) {
    auto* b = new Button(name, text);
    screen->AddChild(b);
    b->MoveTo(x, 500);
    b->SetSize(120, 30);
    b->SetFontByName("helv15.fnt");
    b->Show(true);
    return b;
  }

  // The screen takes the window's size, but the widgets keep fixed positions laid out for 800x600.
  void buildScreen() {
    auto* screen = new DemoScreen;
    root->AddChild(screen);
    screen->MoveTo(0, 0);
    screen->SetSize(width, height);
    screen->Show(true);

    textButton(screen, "push", "Push", 40);
    textButton(screen, "repeat", "Repeat", 180)->SetRepeatInterval(100);
    textButton(screen, "help", "Help", 320)->SetHelpText("Help tag");
    textButton(screen, "msg", "Message", 460);

    auto* label =
        new StaticText("label",
                       "Widgets of the front end, drawn from the fonts of the sample world.\n"
                       "A second paragraph after a line feed.");
    screen->AddChild(label);
    label->MoveTo(660, 20);
    label->SetSize(130, 200);
    label->SetBackColor(0x400000);
    label->Show(true);

    auto* frame = new Frame("frame");
    screen->AddChild(frame);
    frame->MoveTo(660, 240);
    frame->SetSize(130, 100);
    frame->SetFillColor(0x402010);
    frame->SetBorderVisible(true);
    frame->Show(true);

    buildLists(screen);
    buildInputs(screen);
  }

  // Adds, moves and shows a gadget, then returns it as its own type so further calls can chain.
  template <typename T>
  static T* place(Gadget* screen, T* g, int32_t x, int32_t y) {
    screen->AddChild(g);
    g->MoveTo(x, y);
    g->Show(true);
    return g;
  }

  static void buildLists(Gadget* screen) {
    auto* combo = new ComboBox("combo");
    combo->SetSize(200, 20);
    combo->SetLabelColor(0xFFFFFF);
    combo->SetFaceColor(0x604020);
    place(screen, combo, 40, 40);
    // The keys mix plain numbers, numbers followed by text, a leading zero, a negative number and
    // letters. Selecting "-5" prints "ComboSelectMemo combo -5".
    for (const char* key : {"10 x", "9 x", "007", "7", "-5", "abc"}) combo->AddItem(key);

    auto* list = place(screen, new ListBox("list", 200, 150), 260, 40);
    list->SetItemHeight(10);
    // Each row is first sized to its text, then widened to 180 while keeping that height.
    for (int i = 1; i <= 30; i++) {
      const std::string name = "row" + std::to_string(i), text = "Row " + std::to_string(i);
      auto* row = new Button(name.c_str(), text.c_str());
      row->SetBorderWidth(0);
      row->SetFaceColor(0x302010);
      row->SetLabelColor(0xE0E0E0);
      row->SetTextAlign(0);
      row->AutoSize();
      row->SetSize(180, row->Height());
      list->AddItem(row, nullptr);
    }
  }

  static void buildInputs(Gadget* screen) {
    auto* input = new TextInput("input", "helv15.fnt", 16);
    input->maxHistory = 4;
    input->SetBackColor(0x202020);
    input->SetSize(300, 22);
    place(screen, input, 40, 220);

    auto* tabs = new TabBar("tabs");
    tabs->SetSize(300, 20);
    place(screen, tabs, 40, 260);
    for (const char* name : {"One", "Two", "Three"}) tabs->AddTab(name);
    tabs->FitToTabs();

    auto* check = place(screen, new CheckBox("check", "Check me"), 40, 300);
    check->AutoSize();
    // Both radio boxes give "demo" as their group.
    place(screen, new RadioBox("radio1", "demo", "First choice"), 40, 330)->AutoSize();
    place(screen, new RadioBox("radio2", "demo", "Second choice"), 40, 360)->AutoSize();

    auto* bar = place(screen, new ScrollBar("scroll", 300, 15, true), 40, 420);
    // The bar's range is 0 to 10, and it starts at 0.
    bar->minimum = 0;
    bar->maximum = 10;
    bar->SetPosition(0);
  }
};

// A global holds the app while GameApp::Main runs. It is reset before exitProcess so that its
// destructor, which stops sound and shuts the manager down, has run by then.
std::unique_ptr<UiDemoApp> gDemo;

int demoMain(int argc, char** argv) {
  gDemo = std::make_unique<UiDemoApp>();
  const int result = GameApp::Main(*gDemo, argc, argv);
  gDemo.reset();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  // The arguments are joined into one line and parsed by GF_parseCommandLine, which calls
  // demoMain. Its result becomes the process exit code.
  std::vector<std::string> words(argv + 1, argv + argc);
  const std::string line = GF_joinArguments(words);
  const int result = GF_parseCommandLine(argc > 0 ? argv[0] : "uidemo", line, demoMain);
  platform::exitProcess(result);
}
