// uidemo: the front end's widgets on one screen, for tests and people.
// Run in the sample world: `uidemo /W` (add /Q to quit with Escape). Every
// memo the screen receives is printed as one line: class, sender name and
// the numbers it carries ("ClickMemo push 1").
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "client/util/slapi.h"
#include "frontend/ui/button.h"
#include "frontend/ui/command_line.h"
#include "frontend/ui/frame.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/message_box.h"
#include "frontend/ui/static_bitmap.h"
#include "frontend/ui/static_text.h"
#include "platform/os/system.h"

namespace {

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
  }
  line += numbers;
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

class DemoScreen : public StaticBitmap {
 public:
  DemoScreen() : StaticBitmap("demo", "SCREEN.JPG", false) {}
  // The picture may be smaller than the screen; the rest is dark.
  void Draw(const ZVGRect& clip) override {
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

  void Init() override {
    SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
    for (const char* name : {"fonts.slb", "over.slb"}) {
      const std::string path = FindDataFile(name);
      if (path.empty() || SLAPI::LogLib(path) < 0) {
        std::fprintf(stderr, "uidemo: %s not found\n", name);
      }
    }
    SLAPI::LogCurrentDirectory();
    GameApp::Init();
    soundAvailable = 1;
    effectsEnabled = 1;
    StartSound();
    Button::SetDefaultSounds("click2.wav", "click1.wav");
    buildScreen();
  }

  void Update(uint32_t elapsedMs) override {
    GameApp::Update(elapsedMs);
    FlushDestroyedGadgets();
  }

 private:
  static Button* textButton(Gadget* screen, const char* name, const char* text, int32_t x) {
    auto* b = new Button(name, text);
    screen->AddChild(b);
    b->MoveTo(x, 500);
    b->SetSize(120, 30);
    b->SetFontByName("helv15.fnt");
    b->Show(true);
    return b;
  }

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
  }
};

std::unique_ptr<UiDemoApp> gDemo;

int demoMain(int argc, char** argv) {
  gDemo = std::make_unique<UiDemoApp>();
  const int result = GameApp::Main(*gDemo, argc, argv);
  gDemo.reset();
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  const std::string line = GF_joinArguments(words);
  const int result = GF_parseCommandLine(argc > 0 ? argv[0] : "uidemo", line, demoMain);
  platform::exitProcess(result);
}
