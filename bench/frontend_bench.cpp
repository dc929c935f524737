// The front end's own program: one idle frame of the main screen (the
// version label repainted, the dirty rectangles presented) beside a whole
// 800 x 600 redraw composited with pixman; starting the client through
// platform/os beside a bare posix_spawn; and the CPU the front end spends
// while the client runs (its 40 ms idle polls) beside a loop of 40 ms
// sleeps, timed by getrusage.
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bench/pairs.h"
#include "client/util/slapi.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/startup.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/game_framework.h"
#include "platform/os/process.h"
#include "platform/os/system.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"

#ifdef VORANTIS_BENCH_PIXMAN
#include <pixman.h>
#endif

// Passed to posix_spawn so the child gets this process's environment.
extern char** environ;

namespace {

const bench::Pairs kPairs("Ours", "Pixman Spawn Sleep");

// The size of the DCs, the picture and the pixman images.
constexpr int32_t kW = 800;
constexpr int32_t kH = 600;

class BenchFrontEnd : public FrontEndApp {
 public:
  // Points the app at the framework state that the DCs below are installed in.
  void UseFramework(GFState* s) { framework = s; }
};

// The main screen over memory DCs, with its picture and version in a
// folder of their own.
struct MainScreenFrame {
  MainScreenFrame() {
    ::setenv("VORANTIS_HEADLESS", "1", 0);
    // The folder name carries the process id, so runs going on at the same time use separate
    // folders.
    folder = std::filesystem::temp_directory_path() / ("frontend_bench." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    picture = gfxfix::testPictureRGB(kW, kH);
    const auto jpeg = gfxfix::jpegFile(kW, kH, 3, picture);
    std::ofstream(folder / "mainscrn.jpg", std::ios::binary)
        .write(reinterpret_cast<const char*>(jpeg.data()), std::streamsize(jpeg.size()));
    // The files are written into the folder before it becomes the current directory, so the app
    // finds them there by bare name.
    std::ofstream(folder / "version.dat") << "1.0\r\n";
    const auto font = gfxfix::windowsFont(gfxfix::FontSpec{});
    std::ofstream(folder / "helv13.fnt", std::ios::binary)
        .write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
    std::ofstream(folder / "game.cfg") << "Direct3D 1\r\n";
    std::filesystem::current_path(folder);
    SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
    SLAPI::LogCurrentDirectory();
    ZVG_initCore(nullptr);
    ZVG_registerPackedDrivers();
    // Two 32-bit memory DCs of the same size: display is presented to, and back serves as both
    // back and draw DC.
    display = ZVG_createMemoryDC(kW, kH, 32, nullptr);
    back = ZVG_createMemoryDC(kW, kH, 32, nullptr);
    GF_state().displayDC = display;
    GF_state().backDC = GF_state().drawDC = back;
    ZVG_makeCurrentDC(back);
    campaign = std::make_unique<CampaignState>();
    // gCampaign points at the owned CampaignState, which must outlive the app; the destructor
    // resets app first.
    gCampaign = campaign.get();
    app = std::make_unique<BenchFrontEnd>();
    app->UseFramework(&GF_state());
    app->appFlags |= APP_ACTIVE;
    app->width = kW;
    app->height = kH;
    app->root = app->CreateRootGadget();
    // Goes to screen 8, the main screen this frame times.
    static_cast<ScreenSwitcher*>(app->root)->GoToScreen(8);
    // One idle frame is run here, so the first timed frame is not the first paint.
    idleFrame();
  }
  ~MainScreenFrame() {
    app.reset();
    campaign.reset();
    SLAPI::Shutdown();
    std::error_code ec;
    // remove_all with an error_code does not throw, so a failed removal does not break teardown.
    std::filesystem::remove_all(folder, ec);
  }
  void idleFrame() {
    // Advances the frame, then runs the base GameApp::Update with 16 ms, repaints only the dirty
    // rectangles and presents them.
    GameApp::AdvanceFrame();
    app->GameApp::Update(16);
    app->RepaintDirty();
    app->Flip();
  }
  std::filesystem::path folder;
  std::vector<uint8_t> picture;
  ZVGDC* display = nullptr;
  ZVGDC* back = nullptr;
  std::unique_ptr<CampaignState> campaign;
  std::unique_ptr<BenchFrontEnd> app;
};

void BM_IdleMainScreenFrameOurs(benchmark::State& state) {
  MainScreenFrame frame;
  for (auto _ : state) frame.idleFrame();
}
BENCHMARK(BM_IdleMainScreenFrameOurs);

#ifdef VORANTIS_BENCH_PIXMAN
// The whole screen redrawn: the picture composited over the frame, then
// the frame copied to the display.
void BM_IdleMainScreenFramePixman(benchmark::State& state) {
  std::vector<uint32_t> source(size_t(kW) * kH), frame(size_t(kW) * kH), shown(size_t(kW) * kH);
  const std::vector<uint8_t> rgb = gfxfix::testPictureRGB(kW, kH);
  // Packs the RGB bytes into x8r8g8b8 words with the top byte set.
  for (size_t i = 0; i < source.size(); i++)
    source[i] = 0xFF000000u | uint32_t(rgb[i * 3]) << 16 | uint32_t(rgb[i * 3 + 1]) << 8 |
                rgb[i * 3 + 2];
  pixman_image_t* src =
      pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, source.data(), kW * 4);
  pixman_image_t* dst = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, frame.data(), kW * 4);
  pixman_image_t* out = pixman_image_create_bits(PIXMAN_x8r8g8b8, kW, kH, shown.data(), kW * 4);
  for (auto _ : state) {
    // Two full-screen SRC copies: picture to frame, then frame to display.
    pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, kW, kH);
    pixman_image_composite32(PIXMAN_OP_SRC, dst, nullptr, out, 0, 0, 0, 0, 0, 0, kW, kH);
    benchmark::DoNotOptimize(shown.data());
  }
  // Images are released before the vectors that back them are freed.
  pixman_image_unref(out);
  pixman_image_unref(dst);
  pixman_image_unref(src);
}
BENCHMARK(BM_IdleMainScreenFramePixman);
#endif

void BM_StartClientOurs(benchmark::State& state) {
  for (auto _ : state) {
    platform::Process p = platform::Process::start("\"/bin/true\" skirmish", "");
    if (!p.valid()) state.SkipWithError("cannot start /bin/true");
    // Waiting for the child is left out, so only starting it is timed, on wall-clock time.
    state.PauseTiming();
    p.wait();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartClientOurs)->UseRealTime();

void BM_StartClientSpawn(benchmark::State& state) {
  char program[] = "/bin/true";
  char word[] = "skirmish";
  char* argv[] = {program, word, nullptr};
  for (auto _ : state) {
    pid_t pid = 0;
    if (posix_spawn(&pid, program, nullptr, nullptr, argv, environ) != 0)
      state.SkipWithError("cannot spawn /bin/true");
    // Reaping is left out of the timing, as with the other start benchmark.
    state.PauseTiming();
    int status = 0;
    waitpid(pid, &status, 0);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartClientSpawn)->UseRealTime();

double cpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  // User plus system CPU time of this process, with seconds and microseconds summed separately.
  return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         double(use.ru_utime.tv_usec + use.ru_stime.tv_usec) * 1e-6;
}

// Never ends while watched: the front end keeps polling.
class RunningClient : public ClientProcessLayer {
 public:
  bool Start(const std::string&, const std::string&) override { return true; }
  bool Watching() const override { return true; }
  std::optional<uint32_t> ExitCode() override { return platform::kStillActive; }
  void Forget() override {}
  void Sleep(uint32_t ms) override { platform::sleepMs(ms); }
};

// A second of polls: the time reported is the CPU spent in it.
constexpr int kPollsPerSecond = 25;

void BM_WaitForClientOurs(benchmark::State& state) {
  MainScreenFrame frame;
  // The process layer is installed before StartProcess, so the launch goes through RunningClient.
  frame.app->SetProcessLayer(std::make_unique<RunningClient>());
  frame.app->StartProcess(frame.folder.string(), "/bin/true", "skirmish");
  // Forty untimed 40 ms updates let the launch go through before measuring.
  for (int i = 0; i < 40; i++) frame.app->Update(40);  // the launch is made
  for (auto _ : state) {
    const double start = cpuSeconds();
    // Each poll sleeps 40 ms and then updates; since only CPU time is recorded, the sleep itself
    // adds little.
    for (int i = 0; i < kPollsPerSecond; i++) {
      platform::sleepMs(40);
      frame.app->Update(40);
    }
    state.SetIterationTime(cpuSeconds() - start);
  }
}
// Five iterations, each about one second of wall time.
BENCHMARK(BM_WaitForClientOurs)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

void BM_WaitForClientSleep(benchmark::State& state) {
  for (auto _ : state) {
    const double start = cpuSeconds();
    // The baseline: the same sleeps with no front end.
    for (int i = 0; i < kPollsPerSecond; i++) platform::sleepMs(40);
    state.SetIterationTime(cpuSeconds() - start);
  }
}
BENCHMARK(BM_WaitForClientSleep)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
