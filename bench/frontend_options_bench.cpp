// A visit to the options screen: built with its video page over a 20-card
// database and painted whole into a memory DC, its picture decoded afresh,
// beside libjpeg-turbo decoding the same 800 x 600 picture. And a switch to
// each of its five pages (the old page destroyed, the new one built and
// filled from the record, then painted) beside one repaint of the screen.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/jpeg_reference.h"
#include "bench/pairs.h"
#include "client/util/slapi.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/startup.h"
#include "frontend/options/display_devices.h"
#include "frontend/options/options_screen.h"
#include "frontend/ui/bitmap_cache.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/game_framework.h"
#include "frontend/ui/tab_bar.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"
#include "tools/slb/slb_writer.h"

namespace {

const bench::Pairs kPairs("Ours", "Libjpeg Repaint");

constexpr int32_t kW = 800;
constexpr int32_t kH = 600;

class BenchApp : public GameApp {
 public:
  BenchApp() : GameApp("bench") {}
  void UseFramework(GFState* state) { framework = state; }
};

std::string twentyCards() {
  std::string text;
  for (int i = 0; i < 20; i++) {
    text += "NEW_CARD\r\nNAME " + std::string(i == 0 ? "3Dfx Reference Card" : "Card ") +
            (i ? std::to_string(i) : "") + "\r\nENUM " + std::to_string(i) +
            "\r\nDEFAULT_HIRESTEXTURES " + std::to_string(i % 2) + "\r\nDISABLE_FOG " +
            std::to_string(i % 3 == 0) + "\r\nEND_CARD\r\n";
  }
  return text;
}

// A library of the screen's fonts, pictures and cards, an application whose
// root covers a 16-bit memory DC, and one display with its modes.
struct World {
  World() {
    dir = std::filesystem::temp_directory_path() / "vorantis_options_bench";
    std::filesystem::create_directories(dir);
    const gfxfix::Bytes font = gfxfix::windowsFont(gfxfix::FontSpec{});
    jpeg = gfxfix::jpegFile(kW, kH, 3, gfxfix::testPictureRGB(kW, kH), 85);
    const gfxfix::Bytes button = gfxfix::jpegFile(100, 40, 3, gfxfix::testPictureRGB(100, 40), 85);
    const gfxfix::Bytes joystick =
        gfxfix::jpegFile(300, 400, 3, gfxfix::testPictureRGB(300, 400), 85);
    const std::string cards = twentyCards();
    slb_writer::writeLibrary((dir / "bench.slb").string(),
                             {{"helv15.fnt", font},
                              {"helv17.fnt", font},
                              {"helv22b.fnt", font},
                              {"helv13.fnt", font},
                              {"fix7x13.fnt", font},
                              {"joy4.jpg", joystick},
                              {"options.jpg", jpeg},
                              {"optexit_up.jpg", button},
                              {"optexit_dn.jpg", button},
                              {"vidcards.dat", gfxfix::Bytes(cards.begin(), cards.end())}});
    SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
    SLAPI::LogLib((dir / "bench.slb").string());
    std::filesystem::current_path(dir);
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
    target = ZVG_createMemoryDC(kW, kH, 16, nullptr);
    ZVG_makeCurrentDC(target);
    app.appFlags |= APP_ACTIVE;
    app.width = kW;
    app.height = kH;
    GF_state().displayDC = GF_state().drawDC = target;
    GF_state().backDC = nullptr;
    app.UseFramework(&GF_state());
    app.root = app.CreateRootGadget();
    app.root->SetRect({0, 0, kW, kH});
    app.root->Show(true);
    DisplayDevice primary;
    primary.Description = "Primary Display Driver";
    primary.Has3D = true;
    for (auto [w, h] : {std::pair{640, 480}, std::pair{800, 600}, std::pair{1024, 768}}) {
      primary.Modes.push_back({w, h, 16, std::to_string(w) + "x" + std::to_string(h) +
                                             " 16bit color"});
    }
    DisplayDevices().push_back(primary);
  }
  std::filesystem::path dir;
  gfxfix::Bytes jpeg;
  ZVGDC* target = nullptr;
  BenchApp app;
};

// Made by the first benchmark and taken down at the end of main, while the
// statics its gadgets use (the radio groups of the pages among them, made
// only once a page is built) are still there.
std::unique_ptr<World> gWorld;

World& world() {
  if (!gWorld) gWorld = std::make_unique<World>();
  return *gWorld;
}

// Each benchmark starts from the same state, whatever ran before it: the
// root holds no screen and no picture is cached.
void leaveNothingBehind() {
  FlushDestroyedGadgets();
  BitmapCache::FlushAll();
}

void BM_OptionsVisit_Ours(benchmark::State& state) {
  World& w = world();
  leaveNothingBehind();
  for (auto _ : state) {
    auto* screen = new OptionsScreen("OptionsScreen", "options.jpg");
    w.app.root->AddChild(screen);
    ZVG_makeCurrentDC(w.target);
    w.app.PaintRegion({0, 0, kW, kH});
    screen->Destroy();
    FlushDestroyedGadgets();
    BitmapCache::FlushAll();
    benchmark::ClobberMemory();
  }
}

void BM_OptionsVisit_Libjpeg(benchmark::State& state) {
  World& w = world();
  std::vector<uint8_t> row(size_t(kW) * 3);
  for (auto _ : state) {
    bench::decodeJpegRows(w.jpeg, row);
    benchmark::DoNotOptimize(row.data());
  }
}

constexpr const char* kTabs[] = {"Video", "Game", "Joystick", "Keyboard/Mouse", "Sound"};

// A screen of the benchmark's own, alone on the root, taken down with its
// pictures when the benchmark ends.
class ShownScreen {
 public:
  explicit ShownScreen(World& w) {
    leaveNothingBehind();
    screen_ = new OptionsScreen("OptionsScreen", "options.jpg");
    w.app.root->AddChild(screen_);
  }
  ~ShownScreen() {
    screen_->Destroy();
    leaveNothingBehind();
  }
  ShownScreen(const ShownScreen&) = delete;
  ShownScreen& operator=(const ShownScreen&) = delete;
  OptionsScreen& operator*() const { return *screen_; }

 private:
  OptionsScreen* screen_ = nullptr;
};

void BM_TabSwitch_Ours(benchmark::State& state) {
  World& w = world();
  ShownScreen shown(w);
  OptionsScreen& screen = *shown;
  const char* name = kTabs[state.range(0)];
  ZVG_makeCurrentDC(w.target);
  for (auto _ : state) {
    TabSelectMemo memo(screen.Tabs, int32_t(state.range(0)), name);
    screen.OnMemo(memo);
    FlushDestroyedGadgets();
    w.app.PaintRegion({20, 45, 776, 549});
    benchmark::ClobberMemory();
  }
  state.SetLabel(name);
}

// The whole screen painted again with the same page shown.
void BM_TabSwitch_Repaint(benchmark::State& state) {
  World& w = world();
  ShownScreen shown(w);
  OptionsScreen& screen = *shown;
  TabSelectMemo memo(screen.Tabs, int32_t(state.range(0)), kTabs[state.range(0)]);
  screen.OnMemo(memo);
  FlushDestroyedGadgets();
  ZVG_makeCurrentDC(w.target);
  for (auto _ : state) {
    w.app.PaintRegion({0, 0, kW, kH});
    benchmark::ClobberMemory();
  }
  state.SetLabel(kTabs[state.range(0)]);
}

BENCHMARK(BM_OptionsVisit_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OptionsVisit_Libjpeg)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TabSwitch_Ours)->ArgName("page")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TabSwitch_Repaint)->ArgName("page")->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  gWorld.reset();
  return 0;
}
