// The whole game as a player starts it, headless on the sample world: the
// time from starting a program to its first presented frame (seen as its
// first captured frame) and the child's peak resident memory (getrusage),
// for `frontend /NI`, `direct script terall61` and `launch` up to the
// front end's first frame, each closed by its input within its first
// passes (launch's front end, full screen, by its window's close);
// beside them the floor, a bare SDL2 window presenting one frame, and
// zvgdemo. Then the client's frame times over terall61's 20 s at 640 x 480
// on the software rasterizer: the mean and the 99th percentile of the
// frames' own times.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/pairs.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

bench::Pairs pairs("Frontend Direct Launch", "Floor Zvgdemo");

const fs::path kBin = VORANTIS_BENCH_BIN_DIR;

void writeText(const fs::path& file, const std::string& text) {
  std::ofstream(file, std::ios::binary) << text;
}

// Spawns program with args in dir; environment = ours plus extra.
pid_t spawn(const fs::path& program, const std::vector<std::string>& args, const fs::path& dir,
            const std::vector<std::string>& extra) {
  std::vector<std::string> argStore{program.string()};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  std::vector<std::string> envStore;
  for (char** e = environ; *e; ++e) envStore.emplace_back(*e);
  envStore.emplace_back("VORANTIS_HEADLESS=1");
  envStore.insert(envStore.end(), extra.begin(), extra.end());
  std::vector<char*> envp;
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addchdir_np(&actions, dir.c_str());
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = 0;
  const int rc = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// The sample world as `make world` builds it, with the programs installed
// as `make play` installs them.
struct World {
  fs::path dir;
  bool ok = false;
  World() {
    dir = fs::temp_directory_path() / ("vorantis-e2e-bench-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    const fs::path scenes = fs::path(VORANTIS_BENCH_SOURCE_DIR) / "tools/asecompile/city";
    const std::vector<std::vector<std::string>> runs = {
        {"city7", "38229.33", "centre", "--scale", "1.5"},
        {"skydome", "60000"},
        {"newsky", "60000"}};
    auto tool = [&](const char* name, const std::vector<std::string>& args) {
      int status = 0;
      const pid_t pid = spawn(kBin / name, args, dir, {});
      return pid >= 0 && ::waitpid(pid, &status, 0) == pid && status == 0;
    };
    // Built by the tools as children: the children this benchmark starts
    // begin with its own peak resident size (kept across their exec), so
    // it stays small.
    if (!tool("sample_world", {dir.string()})) return;
    if (!tool("gfx_fixture_seeds", {"world", dir.string()})) return;
    for (const auto& args : runs) {
      fs::copy_file(scenes / (args[0] + ".ASE"), dir / (args[0] + ".ASE"));
      if (!tool("asecompile", args)) return;
      fs::remove(dir / (args[0] + ".ASE"));
    }
    if (!tool("pvztool", {"city", "city7"})) return;
    for (const auto& [program, installed] :
         {std::pair{"launch", "launch"}, {"frontend", "frontend.fun"}, {"direct", "direct.fun"}})
      fs::create_symlink(kBin / program, dir / installed);
    // One run leaves what a first run writes (the city's octree, VR.CFG).
    ok = true;
  }
  ~World() { fs::remove_all(dir); }
};

World& world() {
  static World w;
  return w;
}

struct Run {
  double firstFrameSeconds = 0;
  double peakMiB = 0;
  bool ok = false;
};

// Runs one program until it ends; its first frame is the first file of
// its capture folder whose name begins with prefix, timed by the file's
// modification time (written right after the frame was presented).
Run runOnce(const fs::path& program, const std::vector<std::string>& args,
            const std::string& input, const std::string& prefix) {
  Run r;
  World& w = world();
  const fs::path frames = w.dir / "frames";
  fs::remove_all(frames);
  fs::create_directory(frames);
  writeText(w.dir / "input.txt", input);
  timespec start{};
  ::clock_gettime(CLOCK_REALTIME, &start);
  const pid_t pid = spawn(program, args, w.dir,
                          {"VORANTIS_INPUT=" + (w.dir / "input.txt").string(),
                           "VORANTIS_CAPTURE=" + frames.string(),
                           "VORANTIS_CAPTURE_EVERY=1000000"});
  if (pid < 0) return r;
  int status = 0;
  rusage usage{};
  // Every run ends within 60 s; one that does not is killed, so a run that
  // ignored its input shows as a run of a minute.
  for (int waited = 0;; waited++) {
    const pid_t done = ::wait4(pid, &status, WNOHANG, &usage);
    if (done == pid || (done < 0 && errno != EINTR)) break;
    if (waited > 60000) ::kill(pid, SIGKILL);
    ::usleep(1000);
  }
  std::optional<timespec> first;
  for (const auto& e : fs::directory_iterator(frames)) {
    if (e.path().filename().string().rfind(prefix, 0) != 0) continue;
    struct stat st {};
    if (::stat(e.path().c_str(), &st) != 0) continue;
    if (!first || st.st_mtim.tv_sec < first->tv_sec ||
        (st.st_mtim.tv_sec == first->tv_sec && st.st_mtim.tv_nsec < first->tv_nsec))
      first = st.st_mtim;
  }
  if (!first) return r;
  r.firstFrameSeconds =
      double(first->tv_sec - start.tv_sec) + double(first->tv_nsec - start.tv_nsec) / 1e9;
  r.peakMiB = double(usage.ru_maxrss) / 1024.0;
  r.ok = true;
  return r;
}

void report(benchmark::State& state, const fs::path& program, const std::vector<std::string>& args,
            const std::string& input, const std::string& prefix) {
  if (!world().ok) {
    state.SkipWithError("cannot build the sample world");
    return;
  }
  double peak = 0;
  for (auto _ : state) {
    const Run r = runOnce(program, args, input, prefix);
    if (!r.ok) {
      state.SkipWithError("no frame");
      return;
    }
    state.SetIterationTime(r.firstFrameSeconds);
    peak = std::max(peak, r.peakMiB);
  }
  state.counters["peak_MiB"] = peak;
  // No child's figure can be below this one (see World).
  rusage self{};
  ::getrusage(RUSAGE_SELF, &self);
  state.counters["bench_MiB"] = double(self.ru_maxrss) / 1024.0;
}

void BM_StartFrontend(benchmark::State& state) {
  report(state, world().dir / "frontend.fun", {"/NI", "/Q"}, "5 key ESCAPE\n", "frontend-");
}
BENCHMARK(BM_StartFrontend)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartDirect(benchmark::State& state) {
  report(state, world().dir / "direct.fun", {"script", "terall61.vrx"}, "1 close\n", "direct-");
}
BENCHMARK(BM_StartDirect)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartLaunch(benchmark::State& state) {
  report(state, world().dir / "launch", {}, "frontend: 5 close\n", "frontend-");
}
BENCHMARK(BM_StartLaunch)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor writes its own marker into the capture folder.
void BM_StartFloor(benchmark::State& state) {
  report(state, kBin / "sdl_floor", {(world().dir / "frames" / "floor-1").string()}, "",
         "floor-");
}
BENCHMARK(BM_StartFloor)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_StartZvgdemo(benchmark::State& state) {
  report(state, kBin / "zvgdemo", {"--run-ms", "0"}, "1 close\n", "zvgdemo-");
}
BENCHMARK(BM_StartZvgdemo)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

// The client over the mission's 20 s: the time of every presentation
// (VORANTIS_FRAME_TIMES) gives each frame's time. Every frame is converted
// for the screen as a display would show it (capture on, one picture kept).
void BM_DirectFramesTerall61(benchmark::State& state) {
  World& w = world();
  if (!w.ok) {
    state.SkipWithError("cannot build the sample world");
    return;
  }
  std::vector<double> frames;
  double worst = 0;
  for (auto _ : state) {
    const fs::path shots = w.dir / "frames";
    fs::remove_all(shots);
    fs::create_directory(shots);
    const fs::path times = w.dir / "frame_times.txt";
    fs::remove(times);
    const pid_t pid = spawn(w.dir / "direct.fun", {"script", "terall61.vrx", "mode", "2"}, w.dir,
                            {"VORANTIS_CAPTURE=" + shots.string(),
                             "VORANTIS_CAPTURE_EVERY=1000000",
                             "VORANTIS_FRAME_TIMES=" + times.string()});
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid) {
      state.SkipWithError("client did not run");
      return;
    }
    std::ifstream in(times);
    std::vector<int64_t> at;
    for (int64_t us; in >> us;) at.push_back(us);
    // The first presentations show the loading picture; the mission's
    // frames follow the longest gap of the first ones (the city's load).
    size_t from = 1;
    for (size_t i = 1; i < std::min<size_t>(at.size(), 8); i++)
      if (at[i] - at[i - 1] > at[from] - at[from - 1]) from = i;
    for (size_t i = from + 1; i < at.size(); i++) {
      frames.push_back(double(at[i] - at[i - 1]) / 1000.0);
      worst = std::max(worst, frames.back());
    }
    state.SetIterationTime(1);
  }
  if (frames.empty()) {
    state.SkipWithError("no frames");
    return;
  }
  double sum = 0;
  for (double v : frames) sum += v;
  std::sort(frames.begin(), frames.end());
  state.counters["mean_ms"] = sum / double(frames.size());
  state.counters["p50_ms"] = frames[frames.size() / 2];
  state.counters["p99_ms"] = frames[std::min(frames.size() - 1, frames.size() * 99 / 100)];
  state.counters["max_ms"] = worst;
  state.counters["frames"] = double(frames.size());
}
BENCHMARK(BM_DirectFramesTerall61)->UseManualTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
