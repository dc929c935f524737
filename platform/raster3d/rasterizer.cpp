#include <algorithm>
#include <climits>
#include <atomic>
#include <bit>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <new>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/ddraw/pixel_rows.h"
#include "platform/os/system.h"
#include "platform/raster3d/raster3d.h"
#include "platform/raster3d/raster_internal.h"
#include "platform/raster3d/screen_rows.h"

namespace platform::raster3d {

using detail::Ctx;
using detail::Span;
using detail::TextureData;
using detail::floorDiv;

namespace {

constexpr int kSub = 16;  // sub-pixel steps per pixel
constexpr uint32_t kSlotBits = 16;

int bytesPerPixel(ColorFormat f) {
  return f == ColorFormat::Xrgb8888 ? 4 : 2;
}
int bytesPerDepth(DepthFormat f) {
  return f == DepthFormat::U16 ? 2 : (f == DepthFormat::F32 ? 4 : 0);
}

uint32_t expand5(uint32_t v) {
  return (v << 3) | (v >> 2);
}
uint32_t expand6(uint32_t v) {
  return (v << 2) | (v >> 4);
}
uint32_t expand4(uint32_t v) {
  return (v << 4) | v;
}

uint32_t expandTexel(TextureFormat f, uint32_t raw, const std::array<uint32_t, 256>& palette) {
  switch (f) {
    case TextureFormat::Rgb565:
      return 0xFF000000u | (expand5((raw >> 11) & 31) << 16) | (expand6((raw >> 5) & 63) << 8) |
             expand5(raw & 31);
    case TextureFormat::Argb1555:
      return ((raw & 0x8000) ? 0xFF000000u : 0u) | (expand5((raw >> 10) & 31) << 16) |
             (expand5((raw >> 5) & 31) << 8) | expand5(raw & 31);
    case TextureFormat::Argb4444:
      return (expand4((raw >> 12) & 15) << 24) | (expand4((raw >> 8) & 15) << 16) |
             (expand4((raw >> 4) & 15) << 8) | expand4(raw & 15);
    case TextureFormat::Argb8888:
      return raw;
    case TextureFormat::Palette8:
      return palette[raw & 255];
  }
  return 0;
}

int texelBytes(TextureFormat f) {
  switch (f) {
    case TextureFormat::Argb8888:
      return 4;
    case TextureFormat::Palette8:
      return 1;
    default:
      return 2;
  }
}

bool finite(float v) {
  return std::isfinite(v);
}

uint32_t channel(uint32_t argb, int shift) {
  return (argb >> shift) & 255;
}

// What drawing needs of a compiled state: the span context, the clip
// rectangle, the few state fields that set-up reads, and the rows this
// pass draws (every row, or one group of rows of a scene drawn by threads).
struct Pass {
  Ctx ctx;
  int clipX0 = 0, clipY0 = 0, clipX1 = 0, clipY1 = 0;
  Cull cull = Cull::None;
  Shade shade = Shade::Gouraud;
  bool halfPixelCenters = false;
  // The rows [rowLo, rowHi) this pass draws; the first group of a scene
  // also counts the lines and points, which every group walks.
  int64_t rowLo = INT64_MIN, rowHi = INT64_MAX;
  bool first = true;

  bool ownsRow(int64_t y) const { return y >= rowLo && y < rowHi; }
};

// The table fog of one set of parameters; shared by every queued state
// that uses it.
struct FogTables {
  std::array<uint8_t, detail::kFogEntries + 1> table{};
  std::array<uint32_t, detail::kFogEntries + 1> pairs{};
};

// A queued operation. Draws read their vertices and indices from the
// queue's own arrays and their state from a queued pass.
struct Command {
  enum class Kind : uint8_t { Draw, ClearColor, ClearDepth } kind = Kind::Draw;
  Primitive primitive = Primitive::TriangleList;
  bool indexed = false;
  bool depthW = false;
  uint32_t pass = 0;
  uint32_t firstVertex = 0, vertexCount = 0;
  uint32_t firstIndex = 0, indexCount = 0;
  uint32_t triangles = 0;  // of a triangle list, strip or fan
  Rect rect{};
  uint32_t argb = 0;
  float depthValue = 0;
};

void triangle(const Pass& p, const Vertex& a, const Vertex& b, const Vertex& c,
              const Vertex& flat, DrawStats& stats);
void line(const Pass& p, const Vertex& a, const Vertex& b, DrawStats& stats);
void point(const Pass& p, const Vertex& a, DrawStats& stats);
void fillColor(const Target& t, const Rect& r, uint32_t argb, const Pass& rows);
void fillDepth(const Target& t, const Rect& r, float value, bool isW, const Pass& rows);

// Threads that help draw queued scenes. A job is posted and the caller
// works on it at once; helpers join when they wake. A job must never need
// a helper: whatever work it holds is taken by whoever comes first, so a
// helper the system has not scheduled yet holds nothing up, and one that
// wakes after the work is gone finds nothing to do. The job stays alive for
// as long as a helper holds it.
class WorkerPool {
 public:
  using Job = std::function<void(int)>;

  static WorkerPool& instance() {
    // Never destroyed: workers may still sleep on it while the program exits.
    static WorkerPool* pool = new WorkerPool;
    return *pool;
  }

  // Offers the job to helpers 1 .. helpers; the caller is index 0. Only
  // those helpers wake; each sleeps on a condition of its own.
  void post(int helpers, const std::shared_ptr<const Job>& job) {
    std::lock_guard<std::mutex> lk(m_);
    while (int(workers_.size()) < helpers) {
      auto worker = std::make_unique<Worker>();
      Worker* w = worker.get();
      const int index = int(workers_.size()) + 1;
      workers_.push_back(std::move(worker));
      w->thread = std::thread([w, index] { w->run(index); });
    }
    for (int i = 0; i < helpers; ++i) {
      Worker& w = *workers_[std::size_t(i)];
      {
        std::lock_guard<std::mutex> wl(w.m);
        w.job = job;
      }
      w.cv.notify_one();
    }
  }

 private:
  struct Worker {
    std::mutex m;
    std::condition_variable cv;
    std::shared_ptr<const Job> job;  // the latest job offered and not yet taken
    std::thread thread;

    void run(int index) {
      std::unique_lock<std::mutex> lk(m);
      for (;;) {
        cv.wait(lk, [&] { return job != nullptr; });
        std::shared_ptr<const Job> mine = std::move(job);
        job = nullptr;
        lk.unlock();
        (*mine)(index);
        mine.reset();
        lk.lock();
      }
    }
  };

  std::mutex m_;
  std::vector<std::unique_ptr<Worker>> workers_;
};

// Waits for a count that other threads are finishing: a short spin, then
// asleep until a finisher's notify, so that a thread with nothing left to
// do burns no processor time.
void awaitCount(const std::atomic<int>& count, int target) {
  for (int spins = 0; spins < 64; ++spins) {
    if (count.load(std::memory_order_acquire) >= target) return;
#if defined(__SSE2__)
    _mm_pause();
#endif
  }
  for (int seen = count.load(std::memory_order_acquire); seen < target;
       seen = count.load(std::memory_order_acquire))
    count.wait(seen, std::memory_order_acquire);
}

// Adds to a count that others may be waiting to see reach target: only
// the addition that reaches it wakes them.
void addCount(std::atomic<int>& count, int n, int target) {
  if (count.fetch_add(n, std::memory_order_acq_rel) + n >= target) count.notify_all();
}

int threadsFromEnvironment() {
  static const int n = [] {
    if (auto v = getEnv("VORANTIS_RASTER_THREADS")) {
      char* end = nullptr;
      long k = std::strtol(v->c_str(), &end, 10);
      if (end != v->c_str() && *end == '\0' && k >= 1 && k <= kMaxRasterThreads) return int(k);
      std::fprintf(stderr, "VORANTIS_RASTER_THREADS=%s: expected 1 to %d; using every core\n",
                   v->c_str(), kMaxRasterThreads);
    }
    unsigned hw = std::thread::hardware_concurrency();
    return int(std::clamp<unsigned>(hw, 1, kMaxRasterThreads));
  }();
  return n;
}

// Triangles binned at a time: the masks of a segment take one word per
// group of rows for every kSetupGrab of them.
constexpr std::size_t kSetupChunk = std::size_t(1) << 15;
// Triangles a thread takes at a time while setting up.
constexpr std::size_t kSetupGrab = 64;

// Queued work is drawn at once below this many vertices (plus cleared
// pixels / 256): waking the threads would cost more than it saves.
constexpr std::size_t kSmallFlush = 48;
// A scene larger than this is drawn before more is queued, bounding the
// queue's memory.
constexpr std::size_t kMaxQueuedVertices = std::size_t(1) << 20;
constexpr std::size_t kMaxQueuedCommands = std::size_t(1) << 16;

}  // namespace

struct Rasterizer::Impl {
  Target target;
  bool hasTarget = false;
  int threads = 1;

  struct Slot {
    std::unique_ptr<TextureData> tex;
    uint32_t generation = 1;
  };
  std::vector<Slot> slots;
  std::vector<uint32_t> freeSlots;

  bool dirty = true;
  Pass pass;              // the compiled current state
  bool drawable = false;  // clip area non-empty and state valid
  Result stateResult = Result::Ok;

  // Table fog, rebuilt when its parameters change.
  std::shared_ptr<FogTables> fog;
  bool fogValid = false;
  FogTableMode fogMode = FogTableMode::Linear;
  float fogStart = 0, fogEnd = 0, fogDensity = 0;
  std::array<uint8_t, kFogLookupEntries> fogLookup{};

  // The queue of a scene drawn by several threads.
  std::vector<Command> commands;
  std::vector<Pass> passes;
  std::vector<std::shared_ptr<FogTables>> passFog;  // keeps queued fog tables alive
  std::vector<Vertex> vertices;
  std::vector<uint16_t> indices;
  std::size_t queuedWork = 0;
  bool passQueued = false;  // the current state is passes.back()

  TextureData* lookup(TextureHandle h) const {
    uint32_t index = h & ((1u << kSlotBits) - 1);
    uint32_t gen = h >> kSlotBits;
    if (index == 0 || index > slots.size()) return nullptr;
    const Slot& s = slots[index - 1];
    if (!s.tex || (s.generation & 0xFFFF) != gen) return nullptr;
    return s.tex.get();
  }

  // Textures that queued draws still read after the caller changed or
  // destroyed them: kept until the queue is drawn.
  std::vector<std::unique_ptr<TextureData>> retired;
  std::size_t retiredBytes = 0;

  bool queuedReads(const TextureData* t) const {
    for (const Pass& p : passes)
      if (p.ctx.tex == t) return true;
    return false;
  }
  // Moves the slot's texture to the retired ones; false when that would
  // hold too much memory.
  bool retire(Slot& slot) {
    constexpr std::size_t kMaxRetiredBytes = std::size_t(64) << 20;
    const std::size_t bytes = slot.tex->argb.size() * 8;
    if (retiredBytes + bytes > kMaxRetiredBytes) return false;
    try {
      retired.push_back(std::move(slot.tex));
    } catch (const std::bad_alloc&) {
      return false;
    }
    retiredBytes += bytes;
    return true;
  }
  // The texture of a valid handle, ready to be changed: when queued draws
  // read it, they keep the old one and the slot gets a copy (of the texels
  // too when keepTexels), or, failing that, the queue is drawn first.
  TextureData* writable(TextureHandle h, bool keepTexels, DrawStats& stats);

  bool queueing() const { return threads > 1; }
  void buildFogTable(const State& st);
  void compile(const State& st);
  Result queueDraw(Primitive prim, std::span<const Vertex> v, std::span<const uint16_t> idx);
  void flush(DrawStats& stats);
  // Everything queued, on the calling thread.
  void execute(DrawStats& stats) const;

  // A scene drawn by several threads. The target's rows are cut into
  // groups of consecutive rows, two per thread; every group is drawn
  // whole by one thread in the order of the queue, and each thread first
  // takes the groups of its own share of the target, the same rows every
  // scene, so that they stay in its cache. The threads first bin the
  // triangles to the groups, kSetupGrab at a time: a triangle whose rows
  // lie in one or two groups is only binned, and set up by the thread that
  // draws each of its groups from the vertices, which no other thread
  // writes; a taller one is set up once here and its set-up shared. A
  // queue with many triangles goes in segments of at most kSetupChunk.
  struct Piece {
    uint32_t command;
    uint32_t from, to;  // triangles of the command in this segment
    uint32_t setup;     // the segment's index of the first one
  };
  std::vector<Piece> pieces;
  int groupRows = 16, groups = 0;
  // Bit i of groupMasks[grab * groups + g] says that triangle
  // grab * kSetupGrab + i draws rows of group g; bit i of sharedMasks[grab]
  // that it was set up while binning, into the binning thread's arena from
  // grabSetups[grab] on, in triangle order.
  std::vector<uint64_t> groupMasks;
  std::vector<uint64_t> sharedMasks;
  struct GrabSetups {
    uint32_t thread, offset;
  };
  std::vector<GrabSetups> grabSetups;
  std::array<std::vector<detail::TriSetup>, kMaxRasterThreads> arenas;
  void runSegment(int n, std::size_t triangles, DrawStats& stats);
  void binRange(std::size_t from, std::size_t to, int thread, DrawStats& stats);
  void drawGroup(int group, DrawStats& stats) const;
};

Rasterizer::Rasterizer(int threads) : impl_(std::make_unique<Impl>()) {
  impl_->threads = std::clamp(threads > 0 ? threads : threadsFromEnvironment(), 1,
                              kMaxRasterThreads);
}

Rasterizer::~Rasterizer() {
  finish();
}

int Rasterizer::threads() const {
  return impl_->threads;
}

void Rasterizer::finish() {
  if (!impl_->commands.empty()) impl_->flush(stats_);
}

TextureData* Rasterizer::Impl::writable(TextureHandle h, bool keepTexels, DrawStats& stats) {
  TextureData* t = lookup(h);
  if (!queuedReads(t)) return t;
  Slot& slot = slots[(h & ((1u << kSlotBits) - 1)) - 1];
  auto copy = std::unique_ptr<TextureData>(new (std::nothrow) TextureData);
  bool copied = copy != nullptr;
  if (copied) {
    try {
      copy->format = t->format;
      copy->width = t->width;
      copy->height = t->height;
      copy->hasAlpha = t->hasAlpha;
      copy->pow2 = t->pow2;
      copy->palette = t->palette;
      if (keepTexels) {
        copy->argb = t->argb;
        copy->raw = t->raw;
      } else {
        copy->argb.resize(t->argb.size());
        copy->raw.resize(t->raw.size());
      }
    } catch (const std::bad_alloc&) {
      copied = false;
    }
  }
  if (!copied || !retire(slot)) {
    flush(stats);
    return t;
  }
  slot.tex = std::move(copy);
  // The compiled state points at the retired texture.
  dirty = true;
  return slot.tex.get();
}

const DrawStats& Rasterizer::stats() {
  finish();
  return stats_;
}

void Rasterizer::resetStats() {
  finish();
  stats_ = {};
}

Result Rasterizer::setTarget(const Target& t) {
  finish();
  impl_->hasTarget = false;
  impl_->dirty = true;
  if (!t.color || t.width <= 0 || t.height <= 0 || t.width > kMaxTargetSize ||
      t.height > kMaxTargetSize)
    return Result::InvalidArgument;
  if (t.format != ColorFormat::Rgb565 && t.format != ColorFormat::Rgb555 &&
      t.format != ColorFormat::Xrgb8888)
    return Result::InvalidArgument;
  if (t.depthFormat != DepthFormat::None && t.depthFormat != DepthFormat::U16 &&
      t.depthFormat != DepthFormat::F32)
    return Result::InvalidArgument;
  // Rows further apart than this cannot belong to one sane surface, and
  // bounding them keeps every row offset far from overflow.
  constexpr std::ptrdiff_t kMaxPitch = std::ptrdiff_t(1) << 24;
  if (t.pitch < std::ptrdiff_t(t.width) * bytesPerPixel(t.format) || t.pitch > kMaxPitch)
    return Result::InvalidArgument;
  if (t.depthFormat != DepthFormat::None &&
      (!t.depth || t.depthPitch < std::ptrdiff_t(t.width) * bytesPerDepth(t.depthFormat) ||
       t.depthPitch > kMaxPitch))
    return Result::InvalidArgument;
  impl_->target = t;
  if (t.depthFormat == DepthFormat::None) impl_->target.depth = nullptr;
  impl_->hasTarget = true;
  return Result::Ok;
}

void Rasterizer::clearTarget() {
  finish();
  impl_->hasTarget = false;
  impl_->dirty = true;
}

void Rasterizer::setState(const State& s) {
  // Callers set the whole state before each draw; the same state again
  // keeps the compiled one.
  if (s == state_) return;
  state_ = s;
  impl_->dirty = true;
}

static bool clipRect(const Rect& r, int w, int h, Rect& out) {
  out.x0 = std::max(r.x0, 0);
  out.y0 = std::max(r.y0, 0);
  out.x1 = std::min(r.x1, w);
  out.y1 = std::min(r.y1, h);
  return out.x0 < out.x1 && out.y0 < out.y1;
}

namespace {

void fillColor(const Target& t, const Rect& r, uint32_t argb, const Pass& rows) {
  uint32_t rr = channel(argb, 16), gg = channel(argb, 8), bb = channel(argb, 0);
  const int y0 = int(std::max<int64_t>(r.y0, rows.rowLo));
  const int y1 = int(std::min<int64_t>(r.y1, rows.rowHi));
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = static_cast<uint8_t*>(t.color) + y * t.pitch;
    const std::size_t n = std::size_t(r.x1 - r.x0);
    if (t.format == ColorFormat::Xrgb8888) {
      pixel_rows::fill32(row + std::size_t(r.x0) * 4, n, 0xFF000000u | (argb & 0xFFFFFFu));
    } else {
      uint16_t v = t.format == ColorFormat::Rgb565
                       ? uint16_t(((rr >> 3) << 11) | ((gg >> 2) << 5) | (bb >> 3))
                       : uint16_t(((rr >> 3) << 10) | ((gg >> 3) << 5) | (bb >> 3));
      pixel_rows::fill16(row + std::size_t(r.x0) * 2, n, v);
    }
  }
}

void fillDepth(const Target& t, const Rect& r, float value, bool isW, const Pass& rows) {
  const int y0 = int(std::max<int64_t>(r.y0, rows.rowLo));
  const int y1 = int(std::min<int64_t>(r.y1, rows.rowHi));
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = static_cast<uint8_t*>(t.depth) + y * t.depthPitch;
    const std::size_t n = std::size_t(r.x1 - r.x0);
    if (t.depthFormat == DepthFormat::U16)
      pixel_rows::fill16(row + std::size_t(r.x0) * 2, n, detail::depth16(value, isW));
    else
      pixel_rows::fill32(row + std::size_t(r.x0) * 4, n, std::bit_cast<uint32_t>(value));
  }
}

}  // namespace

Result Rasterizer::clearColor(const Rect& rect, uint32_t argb) {
  if (!impl_->hasTarget) return Result::NoTarget;
  const Target& t = impl_->target;
  Rect r;
  if (!clipRect(rect, t.width, t.height, r)) return Result::Ok;
  if (impl_->queueing()) {
    Command c;
    c.kind = Command::Kind::ClearColor;
    c.rect = r;
    c.argb = argb;
    impl_->commands.push_back(c);
    impl_->queuedWork += std::size_t(r.x1 - r.x0) * (r.y1 - r.y0) / 256;
    if (impl_->commands.size() >= kMaxQueuedCommands) finish();
    return Result::Ok;
  }
  fillColor(t, r, argb, Pass{});
  return Result::Ok;
}

Result Rasterizer::clearDepth(const Rect& rect, float value) {
  if (!impl_->hasTarget) return Result::NoTarget;
  const Target& t = impl_->target;
  if (t.depthFormat == DepthFormat::None) return Result::InvalidArgument;
  Rect r;
  if (!clipRect(rect, t.width, t.height, r)) return Result::Ok;
  const bool isW = state_.depthSource == DepthSource::W;
  if (impl_->queueing()) {
    Command c;
    c.kind = Command::Kind::ClearDepth;
    c.rect = r;
    c.depthValue = value;
    c.depthW = isW;
    impl_->commands.push_back(c);
    impl_->queuedWork += std::size_t(r.x1 - r.x0) * (r.y1 - r.y0) / 256;
    if (impl_->commands.size() >= kMaxQueuedCommands) finish();
    return Result::Ok;
  }
  fillDepth(t, r, value, isW, Pass{});
  return Result::Ok;
}

TextureHandle Rasterizer::createTexture(TextureFormat format, int width, int height) {
  if (width <= 0 || height <= 0 || width > kMaxTextureSize || height > kMaxTextureSize) return 0;
  switch (format) {
    case TextureFormat::Rgb565:
    case TextureFormat::Argb1555:
    case TextureFormat::Argb4444:
    case TextureFormat::Argb8888:
    case TextureFormat::Palette8:
      break;
    default:
      return 0;
  }
  auto tex = std::unique_ptr<TextureData>(new (std::nothrow) TextureData);
  if (!tex) return 0;
  tex->format = format;
  tex->width = width;
  tex->height = height;
  tex->hasAlpha = format == TextureFormat::Argb1555 || format == TextureFormat::Argb4444 ||
                  format == TextureFormat::Argb8888;
  tex->pow2 = (width & (width - 1)) == 0 && (height & (height - 1)) == 0;
  std::size_t n = std::size_t(width) * height;
  try {
    tex->argb.assign(n, expandTexel(format, 0, tex->palette));
    tex->raw.assign(n, 0);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  // Queued passes point at textures, never into the slot table, so it may
  // grow while a scene is queued.
  uint32_t index;
  if (!impl_->freeSlots.empty()) {
    index = impl_->freeSlots.back();
    impl_->freeSlots.pop_back();
  } else {
    if (impl_->slots.size() >= (1u << kSlotBits) - 1) return 0;
    impl_->slots.emplace_back();
    index = uint32_t(impl_->slots.size());
  }
  Impl::Slot& slot = impl_->slots[index - 1];
  slot.tex = std::move(tex);
  impl_->dirty = true;
  return ((slot.generation & 0xFFFF) << kSlotBits) | index;
}

Result Rasterizer::uploadTexture(TextureHandle h, const void* pixels, std::ptrdiff_t pitch) {
  TextureData* t = impl_->lookup(h);
  if (!t) return Result::InvalidHandle;
  int bpt = texelBytes(t->format);
  if (!pixels || pitch < std::ptrdiff_t(t->width) * bpt) return Result::InvalidArgument;
  t = impl_->writable(h, false, stats_);
  const uint8_t* src = static_cast<const uint8_t*>(pixels);
  for (int y = 0; y < t->height; ++y) {
    const uint8_t* row = src + y * pitch;
    for (int x = 0; x < t->width; ++x) {
      uint32_t raw = 0;
      if (bpt == 1) {
        raw = row[x];
      } else if (bpt == 2) {
        uint16_t v;
        std::memcpy(&v, row + x * 2, 2);
        raw = v;
      } else {
        std::memcpy(&raw, row + x * 4, 4);
      }
      std::size_t i = std::size_t(y) * t->width + x;
      t->raw[i] = raw;
      t->argb[i] = expandTexel(t->format, raw, t->palette);
    }
  }
  return Result::Ok;
}

Result Rasterizer::setTexturePalette(TextureHandle h, std::span<const uint32_t> palette) {
  TextureData* t = impl_->lookup(h);
  if (!t) return Result::InvalidHandle;
  if (t->format != TextureFormat::Palette8 || palette.size() != 256) return Result::InvalidArgument;
  t = impl_->writable(h, true, stats_);
  std::copy(palette.begin(), palette.end(), t->palette.begin());
  for (std::size_t i = 0; i < t->raw.size(); ++i) t->argb[i] = t->palette[t->raw[i] & 255];
  return Result::Ok;
}

Result Rasterizer::destroyTexture(TextureHandle h) {
  const TextureData* t = impl_->lookup(h);
  if (!t) return Result::InvalidHandle;
  uint32_t index = h & ((1u << kSlotBits) - 1);
  Impl::Slot& slot = impl_->slots[index - 1];
  if (impl_->queuedReads(t) && !impl_->retire(slot)) finish();
  slot.tex.reset();
  // Skip generation 0 so that no live handle is ever 0.
  if ((++slot.generation & 0xFFFF) == 0) ++slot.generation;
  impl_->freeSlots.push_back(index);
  impl_->dirty = true;
  return Result::Ok;
}

bool Rasterizer::isTexture(TextureHandle h) const {
  return impl_->lookup(h) != nullptr;
}

float fogLookupW(int index) {
  return std::ldexp(1.0f + float(index & 3) / 4.0f, index >> 2);
}

namespace {

// The fog amount of a lookup table at w: flat below the first entry and
// beyond the last, linear between neighbours.
double lookupFogAmount(const std::array<uint8_t, kFogLookupEntries>& table, double w) {
  if (!(w > fogLookupW(0))) return table[0];
  for (int i = 0; i + 1 < kFogLookupEntries; ++i) {
    const double w1 = fogLookupW(i + 1);
    if (w < w1) {
      const double w0 = fogLookupW(i);
      return table[i] + (double(table[i + 1]) - table[i]) * (w - w0) / (w1 - w0);
    }
  }
  return table[kFogLookupEntries - 1];
}

}  // namespace

void Rasterizer::Impl::buildFogTable(const State& st) {
  if (fogValid && fogMode == st.fogTableMode && fogStart == st.fogStart && fogEnd == st.fogEnd &&
      fogDensity == st.fogDensity && fogLookup == st.fogLookup)
    return;
  fogValid = true;
  fogMode = st.fogTableMode;
  fogStart = st.fogStart;
  fogEnd = st.fogEnd;
  fogDensity = st.fogDensity;
  fogLookup = st.fogLookup;
  // Queued passes may still read the old tables: new parameters get new ones.
  if (!fog || fog.use_count() > 1) fog = std::make_shared<FogTables>();
  for (int i = 0; i <= detail::kFogEntries; ++i) {
    int octave = i >> detail::kFogOctaveBits;
    int step = i & ((1 << detail::kFogOctaveBits) - 1);
    double w = std::ldexp(1.0 + double(step) / (1 << detail::kFogOctaveBits), octave - 8);
    double f = 1.0;
    switch (st.fogTableMode) {
      case FogTableMode::Linear:
        if (st.fogEnd > st.fogStart)
          f = (double(st.fogEnd) - w) / (double(st.fogEnd) - double(st.fogStart));
        else
          f = w < st.fogEnd ? 1.0 : 0.0;
        break;
      case FogTableMode::Exp:
        f = std::exp(-double(st.fogDensity) * w);
        break;
      case FogTableMode::Exp2: {
        double d = double(st.fogDensity) * w;
        f = std::exp(-d * d);
        break;
      }
      case FogTableMode::Lookup:
        f = 1.0 - lookupFogAmount(st.fogLookup, w) / 255.0;
        break;
    }
    if (!(f > 0.0)) f = 0.0;
    if (f > 1.0) f = 1.0;
    fog->table[i] = static_cast<uint8_t>(std::lround(f * 255.0));
  }
  for (int i = 0; i <= detail::kFogEntries; ++i)
    fog->pairs[i] = detail::fogPair(fog->table.data(), i);
}

void Rasterizer::Impl::compile(const State& st) {
  dirty = false;
  drawable = false;
  passQueued = false;
  stateResult = Result::Ok;
  const Target& t = target;
  Ctx c;
  c.color = static_cast<uint8_t*>(t.color);
  c.pitch = t.pitch;
  DepthFormat depthFormat = t.depthFormat;
  bool useDepth = depthFormat != DepthFormat::None && (st.depthTest || st.depthWrite);
  if (useDepth) {
    c.depth = static_cast<uint8_t*>(t.depth);
    c.depthPitch = t.depthPitch;
  } else {
    depthFormat = DepthFormat::None;
  }
  c.depthTest = useDepth && st.depthTest;
  c.depthWrite = useDepth && st.depthWrite;
  c.depthFunc = st.depthFunc;
  c.depthW = st.depthSource == DepthSource::W;

  int texMode = 0;
  if (st.texture != 0) {
    const TextureData* tex = lookup(st.texture);
    if (!tex) {
      stateResult = Result::InvalidHandle;
      return;
    }
    c.tex = tex;
    c.texW = tex->width;
    c.texH = tex->height;
    texMode = st.filter == Filter::Bilinear ? 2 : 1;
    c.clampU = st.addressU == Address::Clamp;
    c.clampV = st.addressV == Address::Clamp;
    c.colorKey = st.colorKey;
    c.keyRgb = st.colorKeyMatch == ColorKeyMatch::Rgb;
    c.keyValue = c.keyRgb ? (st.colorKeyValue & 0xFFFFFFu) : st.colorKeyValue;
    switch (st.textureBlend) {
      case TextureBlend::Decal:
        c.colorOp = detail::ColorOp::Texture;
        c.alphaOp = detail::AlphaOp::Texture;
        break;
      case TextureBlend::Modulate:
        c.colorOp = detail::ColorOp::Modulate;
        c.alphaOp = tex->hasAlpha ? detail::AlphaOp::Texture : detail::AlphaOp::Diffuse;
        break;
      case TextureBlend::DecalAlpha:
        c.colorOp = detail::ColorOp::DecalAlpha;
        c.alphaOp = detail::AlphaOp::Diffuse;
        break;
      case TextureBlend::ModulateAlpha:
        c.colorOp = detail::ColorOp::Modulate;
        c.alphaOp = detail::AlphaOp::Modulate;
        break;
      case TextureBlend::Add:
        c.colorOp = detail::ColorOp::Add;
        c.alphaOp = detail::AlphaOp::Diffuse;
        break;
    }
  }
  c.perspective = st.perspective;
  c.perspectiveColor = st.perspective && st.shade == Shade::Gouraud;
  c.specular = st.specular;
  c.alphaTest = st.alphaTest;
  c.alphaFunc = st.alphaFunc;
  c.alphaRef = st.alphaRef;
  bool blend = st.blend && !(st.srcBlend == BlendFactor::One && st.dstBlend == BlendFactor::Zero);
  c.srcBlend = st.srcBlend;
  c.dstBlend = st.dstBlend;
  // A fog value outside the enumeration means no fog.
  const Fog fogMode = (st.fog == Fog::Vertex || st.fog == Fog::Table) ? st.fog : Fog::None;
  c.fog = fogMode;
  c.fogR = int(channel(st.fogColor, 16));
  c.fogG = int(channel(st.fogColor, 8));
  c.fogB = int(channel(st.fogColor, 0));
  if (fogMode == Fog::Table) {
    buildFogTable(st);
    c.fogTable = fog->table.data();
    c.fogPairs = fog->pairs.data();
  }
  c.needW = (texMode != 0 && st.perspective) || c.perspectiveColor ||
            (c.depthW && depthFormat != DepthFormat::None) || fogMode == Fog::Table;
  const bool plain = !blend && !c.alphaTest && !c.specular && !c.colorKey &&
                     (texMode == 0 || c.colorOp == detail::ColorOp::Modulate);
  detail::SpanFns fns =
      detail::selectSpan(t.format, texMode, depthFormat, blend, fogMode != Fog::None, plain);
  c.span = fns.span;
  c.rows = fns.rows;
  // Flat 2-D triangles (the HUD's quads) have a loop of their own.
  if (detail::RowsFn screen = detail::selectScreenRows(c, t.format, texMode, depthFormat, blend,
                                                       fogMode != Fog::None))
    c.rows = screen;
  pass.ctx = c;
  pass.cull = st.cull;
  pass.shade = st.shade;
  pass.halfPixelCenters = st.halfPixelCenters;

  Rect clip;
  if (!clipRect(st.clip, t.width, t.height, clip)) return;
  pass.clipX0 = clip.x0;
  pass.clipY0 = clip.y0;
  pass.clipX1 = clip.x1;
  pass.clipY1 = clip.y1;
  drawable = true;
}

namespace {

bool vertexOk(const Vertex& v) {
  return finite(v.x) && finite(v.y) && finite(v.z) && finite(v.rhw) && finite(v.u) && finite(v.v) &&
         std::fabs(v.x) <= kGuardBand && std::fabs(v.y) <= kGuardBand;
}

// Sets a triangle up for its rows; false when it is dropped, culled or
// misses the clip rectangle.
bool setupTriangle(const Pass& p, const Vertex& va, const Vertex& vb, const Vertex& vc,
                   const Vertex& flat, detail::TriSetup& t) {
  if (!vertexOk(va) || !vertexOk(vb) || !vertexOk(vc)) return false;
  const Vertex* v[3] = {&va, &vb, &vc};
  int64_t X[3], Y[3];
  for (int i = 0; i < 3; ++i) {
    X[i] = std::lrint(v[i]->x * kSub);
    Y[i] = std::lrint(v[i]->y * kSub);
  }
  int64_t area = (X[1] - X[0]) * (Y[2] - Y[0]) - (X[2] - X[0]) * (Y[1] - Y[0]);
  if (area == 0) return false;
  if (p.cull == Cull::Clockwise && area > 0) return false;
  if (p.cull == Cull::CounterClockwise && area < 0) return false;
  if (area < 0) {
    std::swap(v[1], v[2]);
    std::swap(X[1], X[2]);
    std::swap(Y[1], Y[2]);
    area = -area;
  }
  const int co = p.halfPixelCenters ? kSub / 2 : 0;

  // Rows and columns whose sample points can lie inside.
  int64_t ymin = std::min({Y[0], Y[1], Y[2]}), ymax = std::max({Y[0], Y[1], Y[2]});
  int64_t xmin = std::min({X[0], X[1], X[2]}), xmax = std::max({X[0], X[1], X[2]});
  int64_t py0 = std::max<int64_t>(-floorDiv(co - ymin, kSub), p.clipY0);
  int64_t py1 = std::min<int64_t>(floorDiv(ymax - co, kSub), p.clipY1 - 1);
  int64_t px0 = std::max<int64_t>(-floorDiv(co - xmin, kSub), p.clipX0);
  int64_t px1 = std::min<int64_t>(floorDiv(xmax - co, kSub), p.clipX1 - 1);
  if (py0 > py1 || px0 > px1) return false;

  // Edge i runs from vertex i to vertex i+1; inside is E >= 0, and on the
  // edge only for top and left edges. K is E at column 0 of the current row
  // minus the tie bias.
  t.py0 = py0;
  t.py1 = py1;
  t.px0 = px0;
  t.px1 = px1;
  for (int i = 0; i < 3; ++i) {
    int j = (i + 1) % 3;
    int64_t A = Y[i] - Y[j], B = X[j] - X[i];
    int64_t C = -(A * X[i] + B * Y[i]);
    bool topLeft = A > 0 || (A == 0 && B > 0);
    detail::EdgeStep& E = t.e[i];
    E.A = A;
    E.K = A * co + B * (kSub * py0 + co) + C - (topLeft ? 0 : 1);
    E.step = kSub * B;
    E.q = E.r = E.qs = E.rs = 0;
    E.D = 1;
    if (A != 0) {
      E.D = kSub * (A > 0 ? A : -A);
      E.q = floorDiv(E.K, E.D);
      E.r = E.K - E.q * E.D;
      E.qs = floorDiv(E.step, E.D);
      E.rs = E.step - E.qs * E.D;
    }
  }

  // Attribute planes from the snapped positions.
  double x0 = double(X[0]) / kSub, y0 = double(Y[0]) / kSub;
  double dx1 = double(X[1] - X[0]) / kSub, dy1 = double(Y[1] - Y[0]) / kSub;
  double dx2 = double(X[2] - X[0]) / kSub, dy2 = double(Y[2] - Y[0]) / kSub;
  double invDet = 1.0 / (dx1 * dy2 - dx2 * dy1);
  auto plane = [&](double a0, double a1, double a2) {
    detail::Plane pl;
    pl.dx = ((a1 - a0) * dy2 - (a2 - a0) * dy1) * invDet;
    pl.dy = ((a2 - a0) * dx1 - (a1 - a0) * dx2) * invDet;
    pl.base = a0 - pl.dx * x0 - pl.dy * y0;
    return pl;
  };
  const Ctx& c = p.ctx;
  const bool persp = c.perspective;
  double q[3], w[3];
  for (int i = 0; i < 3; ++i) {
    q[i] = v[i]->rhw;
    w[i] = persp ? q[i] : 1.0;
  }
  t.pq = plane(q[0], q[1], q[2]);
  t.pz = plane(v[0]->z, v[1]->z, v[2]->z);
  if (c.tex) {
    double su = double(c.texW) * 256.0, sv = double(c.texH) * 256.0;
    t.pu = plane(v[0]->u * su * w[0], v[1]->u * su * w[1], v[2]->u * su * w[2]);
    t.pv = plane(v[0]->v * sv * w[0], v[1]->v * sv * w[1], v[2]->v * sv * w[2]);
  } else {
    // The rows read them either way.
    t.pu = t.pv = detail::Plane{0, 0, 0};
  }
  // Colour channels: diffuse b, g, r, a, specular b, g, r, fog (specular alpha).
  static constexpr int kShift[8] = {0, 8, 16, 24, 0, 8, 16, 24};
  const bool usedInit[8] = {true,       true,       true,       true,
                            c.specular, c.specular, c.specular, c.fog == Fog::Vertex};
  t.gouraud = p.shade == Shade::Gouraud;
  for (int k = 0; k < 8; ++k) {
    t.used[k] = usedInit[k];
    t.flatValue[k] = 0;
    if (!t.used[k]) continue;
    const double scale = c.perspectiveColor ? 1.0 : 65536.0;
    auto col = [&](const Vertex* vx) {
      return double(channel(k < 4 ? vx->diffuse : vx->specular, kShift[k])) * scale;
    };
    if (t.gouraud) {
      t.pc[k] = plane(col(v[0]) * w[0], col(v[1]) * w[1], col(v[2]) * w[2]);
    } else {
      t.flatValue[k] = int32_t(channel(k < 4 ? flat.diffuse : flat.specular, kShift[k]) << 16);
    }
  }
  t.cof = double(co) / kSub;
  return true;
}

void triangle(const Pass& p, const Vertex& va, const Vertex& vb, const Vertex& vc,
              const Vertex& flat, DrawStats& stats) {
  detail::TriSetup t;
  if (!setupTriangle(p, va, vb, vc, flat, t)) return;
  ++stats.triangles;
  stats.pixels += p.ctx.rows(p.ctx, t, 1, 0);
}

// Attributes of a single pixel: q, u, v, z, then 8 colour channels.
void emitPixel(const Pass& p, int x, int y, const float a[12], DrawStats& stats) {
  if (x < p.clipX0 || x >= p.clipX1 || y < p.clipY0 || y >= p.clipY1) return;
  if (!p.ownsRow(y)) return;
  Span s{};
  s.x = x;
  s.y = y;
  s.n = 1;
  s.q = a[0];
  s.u = a[1];
  s.v = a[2];
  s.z = a[3];
  for (int k = 0; k < 8; ++k) {
    s.c[k] = detail::toColorFixed(a[4 + k]);
    s.cf[k] = a[4 + k] * (1.0f / 65536.0f) * a[0];
  }
  stats.pixels += p.ctx.span(p.ctx, s);
}

void vertexAttributes(const Ctx& c, const Vertex& v, float out[12]) {
  float w = c.perspective ? v.rhw : 1.0f;
  out[0] = v.rhw;
  out[1] = c.tex ? v.u * float(c.texW) * 256.0f * w : 0.0f;
  out[2] = c.tex ? v.v * float(c.texH) * 256.0f * w : 0.0f;
  out[3] = v.z;
  static constexpr int kShift[8] = {0, 8, 16, 24, 0, 8, 16, 24};
  for (int k = 0; k < 8; ++k)
    out[4 + k] = float(channel(k < 4 ? v.diffuse : v.specular, kShift[k])) * 65536.0f * w;
}

// Lines and points are counted by the first group of rows; their pixels by
// the group that holds their row.
void line(const Pass& p, const Vertex& va, const Vertex& vb, DrawStats& stats) {
  if (!vertexOk(va) || !vertexOk(vb)) return;
  const double co = p.halfPixelCenters ? 0.5 : 0.0;
  double ax = std::lrint(va.x * kSub) / double(kSub) - co,
         ay = std::lrint(va.y * kSub) / double(kSub) - co;
  double bx = std::lrint(vb.x * kSub) / double(kSub) - co,
         by = std::lrint(vb.y * kSub) / double(kSub) - co;
  double dx = bx - ax, dy = by - ay;
  bool xMajor = std::fabs(dx) >= std::fabs(dy);
  double len = xMajor ? std::fabs(dx) : std::fabs(dy);
  // Pixels whose major coordinate lies in [start, end): the last pixel is
  // left for the next segment of a strip.
  double start = xMajor ? ax : ay;
  int64_t first = std::lrint(std::floor(start + 0.5));
  int64_t count = std::lrint(std::floor((xMajor ? bx : by) + 0.5)) - first;
  int64_t dir = count >= 0 ? 1 : -1;
  count = count >= 0 ? count : -count;
  if (count == 0 || len == 0) return;
  if (p.first) ++stats.triangles;
  float a0[12], a1[12];
  vertexAttributes(p.ctx, va, a0);
  vertexAttributes(p.ctx, vb, a1);
  if (p.shade == Shade::Flat)
    for (int k = 4; k < 12; ++k) a1[k] = a0[k];
  for (int64_t i = 0; i < count; ++i) {
    int64_t major = first + i * dir;
    double t = (double(major) - start) / (xMajor ? dx : dy);
    t = std::clamp(t, 0.0, 1.0);
    double minor = xMajor ? ay + dy * t : ax + dx * t;
    int64_t mi = std::lrint(std::floor(minor + 0.5));
    int64_t px = xMajor ? major : mi, py = xMajor ? mi : major;
    if (px < INT32_MIN || px > INT32_MAX || py < INT32_MIN || py > INT32_MAX) continue;
    if (!p.ownsRow(py)) continue;
    float at[12];
    float qt = float(a0[0] + (a1[0] - a0[0]) * t);
    float wt = p.ctx.perspective && qt > 0 ? 1.0f / qt : 1.0f;
    at[0] = qt;
    for (int k = 1; k < 12; ++k) {
      float val = float(a0[k] + (a1[k] - a0[k]) * t);
      at[k] = (k >= 4) ? val * wt : val;
    }
    emitPixel(p, int(px), int(py), at, stats);
  }
}

void point(const Pass& p, const Vertex& va, DrawStats& stats) {
  if (!vertexOk(va)) return;
  const double co = p.halfPixelCenters ? 0.5 : 0.0;
  int64_t px = std::lrint(std::floor(std::lrint(va.x * kSub) / double(kSub) - co + 0.5));
  int64_t py = std::lrint(std::floor(std::lrint(va.y * kSub) / double(kSub) - co + 0.5));
  float a[12];
  vertexAttributes(p.ctx, va, a);
  float w = p.ctx.perspective && va.rhw > 0 ? 1.0f / va.rhw : 1.0f;
  for (int k = 4; k < 12; ++k) a[k] *= w;
  if (p.first) ++stats.triangles;
  emitPixel(p, int(px), int(py), a, stats);
}

// Primitive assembly shared by draw and drawIndexed.
template <typename Fetch>
void assemble(const Pass& p, Primitive prim, std::size_t count, Fetch fetch, DrawStats& stats) {
  switch (prim) {
    case Primitive::TriangleList:
      for (std::size_t i = 0; i + 2 < count; i += 3)
        triangle(p, fetch(i), fetch(i + 1), fetch(i + 2), fetch(i), stats);
      break;
    case Primitive::TriangleStrip:
      for (std::size_t i = 0; i + 2 < count; ++i) {
        // Every second triangle is reversed so that the strip keeps one winding.
        if (i & 1)
          triangle(p, fetch(i + 1), fetch(i), fetch(i + 2), fetch(i), stats);
        else
          triangle(p, fetch(i), fetch(i + 1), fetch(i + 2), fetch(i), stats);
      }
      break;
    case Primitive::TriangleFan:
      for (std::size_t i = 1; i + 1 < count; ++i)
        triangle(p, fetch(0), fetch(i), fetch(i + 1), fetch(i), stats);
      break;
    case Primitive::LineList:
      for (std::size_t i = 0; i + 1 < count; i += 2) line(p, fetch(i), fetch(i + 1), stats);
      break;
    case Primitive::LineStrip:
      for (std::size_t i = 0; i + 1 < count; ++i) line(p, fetch(i), fetch(i + 1), stats);
      break;
    case Primitive::PointList:
      for (std::size_t i = 0; i < count; ++i) point(p, fetch(i), stats);
      break;
  }
}

bool isTriangles(Primitive prim) {
  return prim == Primitive::TriangleList || prim == Primitive::TriangleStrip ||
         prim == Primitive::TriangleFan;
}

// Triangles that assemble makes of count vertices.
std::size_t triangleCount(Primitive prim, std::size_t count) {
  switch (prim) {
    case Primitive::TriangleList:
      return count / 3;
    case Primitive::TriangleStrip:
    case Primitive::TriangleFan:
      return count >= 3 ? count - 2 : 0;
    default:
      return 0;
  }
}

// Calls f with the vertices of triangle k (three, then the one that gives
// a flat-shaded triangle its colour) as assemble would draw it.
template <typename Fetch, typename F>
bool withTriangleAt(Primitive prim, std::size_t k, Fetch fetch, F f) {
  switch (prim) {
    case Primitive::TriangleList: {
      const std::size_t i = 3 * k;
      return f(fetch(i), fetch(i + 1), fetch(i + 2), fetch(i));
    }
    case Primitive::TriangleStrip:
      if (k & 1) return f(fetch(k + 1), fetch(k), fetch(k + 2), fetch(k));
      return f(fetch(k), fetch(k + 1), fetch(k + 2), fetch(k));
    case Primitive::TriangleFan:
      return f(fetch(0), fetch(k + 1), fetch(k + 2), fetch(k + 1));
    default:
      return false;
  }
}

// Sets up triangle k as assemble would draw it.
template <typename Fetch>
bool setupTriangleAt(const Pass& p, Primitive prim, std::size_t k, Fetch fetch,
                     detail::TriSetup& t) {
  return withTriangleAt(prim, k, fetch,
                        [&](const Vertex& a, const Vertex& b, const Vertex& c, const Vertex& flat) {
                          return setupTriangle(p, a, b, c, flat, t);
                        });
}

// The rows that setupTriangle would give triangle k, from its heights
// alone: false when they cannot be told that cheaply (a height that is not
// a number or far out), else y0 > y1 when no row is drawn.
template <typename Fetch>
bool triangleRowsAt(const Pass& p, Primitive prim, std::size_t k, Fetch fetch, int64_t& y0,
                    int64_t& y1) {
  return withTriangleAt(
      prim, k, fetch, [&](const Vertex& a, const Vertex& b, const Vertex& c, const Vertex&) {
        if (!(std::fabs(a.y) <= kGuardBand && std::fabs(b.y) <= kGuardBand &&
              std::fabs(c.y) <= kGuardBand))
          return false;
        const int64_t Y0 = std::lrint(a.y * kSub), Y1 = std::lrint(b.y * kSub),
                      Y2 = std::lrint(c.y * kSub);
        const int co = p.halfPixelCenters ? kSub / 2 : 0;
        const int64_t ymin = std::min({Y0, Y1, Y2}), ymax = std::max({Y0, Y1, Y2});
        y0 = std::max<int64_t>(-floorDiv(co - ymin, kSub), p.clipY0);
        y1 = std::min<int64_t>(floorDiv(ymax - co, kSub), p.clipY1 - 1);
        return true;
      });
}

bool validPrimitive(Primitive p) {
  switch (p) {
    case Primitive::TriangleList:
    case Primitive::TriangleStrip:
    case Primitive::TriangleFan:
    case Primitive::LineList:
    case Primitive::LineStrip:
    case Primitive::PointList:
      return true;
  }
  return false;
}

}  // namespace

Result Rasterizer::Impl::queueDraw(Primitive prim, std::span<const Vertex> v,
                                   std::span<const uint16_t> idx) {
  if (!passQueued) {
    passes.push_back(pass);
    passFog.push_back(pass.ctx.fog == Fog::Table ? fog : nullptr);
    passQueued = true;
  }
  Command c;
  c.kind = Command::Kind::Draw;
  c.primitive = prim;
  c.pass = uint32_t(passes.size() - 1);
  c.firstVertex = uint32_t(vertices.size());
  c.vertexCount = uint32_t(v.size());
  vertices.insert(vertices.end(), v.begin(), v.end());
  if (!idx.empty()) {
    c.indexed = true;
    c.firstIndex = uint32_t(indices.size());
    c.indexCount = uint32_t(idx.size());
    indices.insert(indices.end(), idx.begin(), idx.end());
  }
  c.triangles = uint32_t(triangleCount(prim, c.indexed ? idx.size() : v.size()));
  commands.push_back(c);
  queuedWork += c.indexed ? idx.size() : v.size();
  return Result::Ok;
}

void Rasterizer::Impl::execute(DrawStats& stats) const {
  const Pass all;
  for (const Command& c : commands) {
    switch (c.kind) {
      case Command::Kind::ClearColor:
        fillColor(target, c.rect, c.argb, all);
        break;
      case Command::Kind::ClearDepth:
        fillDepth(target, c.rect, c.depthValue, c.depthW, all);
        break;
      case Command::Kind::Draw: {
        const Pass& p = passes[c.pass];
        const Vertex* vs = vertices.data() + c.firstVertex;
        if (c.indexed) {
          const uint16_t* is = indices.data() + c.firstIndex;
          assemble(
              p, c.primitive, c.indexCount,
              [&](std::size_t i) -> const Vertex& { return vs[is[i]]; }, stats);
        } else {
          assemble(
              p, c.primitive, c.vertexCount, [&](std::size_t i) -> const Vertex& { return vs[i]; },
              stats);
        }
        break;
      }
    }
  }
}

namespace {

// Draws the rows of a triangle that lie in [y0, y1): its edges moved down
// to the first of them exactly as stepping row by row would move them.
uint64_t drawRowsIn(const Ctx& ctx, detail::TriSetup& t, int64_t y0, int64_t y1) {
  if (t.py0 < y0) {
    if (t.py1 < y0) return 0;
    detail::advanceEdges(t.e, y0 - t.py0);
    t.py0 = y0;
  }
  if (t.py1 >= y1) t.py1 = y1 - 1;
  if (t.py0 > t.py1) return 0;
  return ctx.rows(ctx, t, 1, 0);
}

}  // namespace

void Rasterizer::Impl::binRange(std::size_t from, std::size_t to, int thread, DrawStats& stats) {
  // from starts a grab. The piece holding it: the last whose first
  // triangle is at or before it.
  const std::size_t grab = from / kSetupGrab;
  uint64_t* masks = groupMasks.data() + grab * std::size_t(groups);
  std::fill(masks, masks + groups, uint64_t(0));
  uint64_t shared = 0;
  std::vector<detail::TriSetup>& arena = arenas[std::size_t(thread)];
  grabSetups[grab] = {uint32_t(thread), uint32_t(arena.size())};
  const int64_t rows = groupRows;
  auto it = std::upper_bound(pieces.begin(), pieces.end(), from,
                             [](std::size_t k, const Piece& q) { return k < q.setup; });
  std::size_t k = from;
  for (--it; k < to; ++it) {
    const Piece& piece = *it;
    const std::size_t count = piece.to - piece.from;
    if (count == 0 || k >= piece.setup + count) continue;
    const Command& c = commands[piece.command];
    const Pass& p = passes[c.pass];
    const Vertex* vs = vertices.data() + c.firstVertex;
    const uint16_t* is = indices.data() + c.firstIndex;
    for (; k < to && k < piece.setup + count; ++k) {
      const std::size_t tri = piece.from + (k - piece.setup);
      const uint64_t bit = uint64_t(1) << (k - from);
      int64_t y0 = 0, y1 = 0;
      const bool rowsKnown =
          c.indexed
              ? triangleRowsAt(
                    p, c.primitive, tri, [&](std::size_t i) -> const Vertex& { return vs[is[i]]; },
                    y0, y1)
              : triangleRowsAt(
                    p, c.primitive, tri, [&](std::size_t i) -> const Vertex& { return vs[i]; },
                    y0, y1);
      if (rowsKnown) {
        if (y0 > y1) continue;
        const int64_t g0 = y0 / rows, g1 = y1 / rows;
        if (g1 - g0 <= 1) {
          masks[g0] |= bit;
          masks[g1] |= bit;
          continue;
        }
      }
      detail::TriSetup t;
      const bool drawn =
          c.indexed
              ? setupTriangleAt(
                    p, c.primitive, tri, [&](std::size_t i) -> const Vertex& { return vs[is[i]]; },
                    t)
              : setupTriangleAt(
                    p, c.primitive, tri, [&](std::size_t i) -> const Vertex& { return vs[i]; }, t);
      if (!drawn) continue;
      bool kept = true;
      try {
        arena.push_back(t);
      } catch (const std::bad_alloc&) {
        // Set up again by each group that draws it.
        kept = false;
      }
      if (kept) {
        ++stats.triangles;
        shared |= bit;
      }
      for (int64_t g = t.py0 / rows; g <= t.py1 / rows; ++g) masks[g] |= bit;
    }
  }
  sharedMasks[grab] = shared;
}

void Rasterizer::Impl::drawGroup(int group, DrawStats& stats) const {
  const int64_t y0 = int64_t(group) * groupRows,
                y1 = std::min<int64_t>(y0 + groupRows, target.height);
  Pass band;
  band.rowLo = y0;
  band.rowHi = y1;
  band.first = group == 0;
  for (const Piece& piece : pieces) {
    const Command& c = commands[piece.command];
    switch (c.kind) {
      case Command::Kind::ClearColor:
        fillColor(target, c.rect, c.argb, band);
        break;
      case Command::Kind::ClearDepth:
        fillDepth(target, c.rect, c.depthValue, c.depthW, band);
        break;
      case Command::Kind::Draw: {
        const Pass& shared = passes[c.pass];
        const Vertex* vs = vertices.data() + c.firstVertex;
        const uint16_t* is = indices.data() + c.firstIndex;
        if (isTriangles(c.primitive)) {
          const Ctx& ctx = shared.ctx;
          const std::size_t first = piece.setup, end = piece.setup + (piece.to - piece.from);
          // The triangles of grab g of this piece in this group.
          auto maskOf = [&](std::size_t g) {
            const std::size_t base = g * kSetupGrab;
            uint64_t m = groupMasks[g * std::size_t(groups) + std::size_t(group)];
            if (first > base) m &= ~uint64_t(0) << (first - base);
            if (end < base + kSetupGrab) m &= (uint64_t(1) << (end - base)) - 1;
            return m;
          };
          // The vertices of a group's triangles lie far apart in the queue:
          // those of the next grab are fetched while this one is drawn.
          const bool fetchAhead = !c.indexed && c.primitive == Primitive::TriangleList;
          for (std::size_t g = first / kSetupGrab; g * kSetupGrab < end; ++g) {
            const std::size_t base = g * kSetupGrab;
            uint64_t m = maskOf(g);
            for (std::size_t h = g == first / kSetupGrab ? g : g + 1;
                 fetchAhead && h <= g + 1 && h * kSetupGrab < end; ++h) {
              for (uint64_t f = maskOf(h) & ~sharedMasks[h]; f != 0; f &= f - 1) {
                const std::size_t tri =
                    piece.from + (h * kSetupGrab + std::size_t(std::countr_zero(f)) - piece.setup);
                const char* at = reinterpret_cast<const char*>(vs + 3 * tri);
                __builtin_prefetch(at);
                __builtin_prefetch(at + sizeof(Vertex) * 3 - 1);
              }
            }
            const uint64_t setUp = sharedMasks[g];
            const detail::TriSetup* setups =
                setUp != 0 ? arenas[grabSetups[g].thread].data() + grabSetups[g].offset : nullptr;
            while (m != 0) {
              const int bit = std::countr_zero(m);
              m &= m - 1;
              detail::TriSetup t;
              if ((setUp >> bit) & 1) {
                const detail::TriSetup& s =
                    setups[std::popcount(setUp & ((uint64_t(1) << bit) - 1))];
                if (s.py0 >= y0 && s.py1 < y1) {
                  stats.pixels += ctx.rows(ctx, s, 1, 0);
                  continue;
                }
                t = s;
              } else {
                const std::size_t tri = piece.from + (base + std::size_t(bit) - piece.setup);
                const bool drawn =
                    c.indexed ? setupTriangleAt(
                                    shared, c.primitive, tri,
                                    [&](std::size_t i) -> const Vertex& { return vs[is[i]]; }, t)
                              : setupTriangleAt(
                                    shared, c.primitive, tri,
                                    [&](std::size_t i) -> const Vertex& { return vs[i]; }, t);
                if (!drawn) continue;
                // Counted by the group of its first row.
                if (t.py0 >= y0 && t.py0 < y1) ++stats.triangles;
              }
              stats.pixels += drawRowsIn(ctx, t, y0, y1);
            }
          }
          break;
        }
        Pass p = shared;
        p.rowLo = y0;
        p.rowHi = y1;
        p.first = band.first;
        if (c.indexed) {
          assemble(
              p, c.primitive, c.indexCount,
              [&](std::size_t i) -> const Vertex& { return vs[is[i]]; }, stats);
        } else {
          assemble(
              p, c.primitive, c.vertexCount, [&](std::size_t i) -> const Vertex& { return vs[i]; },
              stats);
        }
        break;
      }
    }
  }
}

void Rasterizer::Impl::runSegment(int n, std::size_t triangles, DrawStats& stats) {
  // Two groups per thread (of at least 16 rows), so that a thread that
  // falls behind or is not scheduled leaves work to the others, but tall
  // enough that few small triangles cross from one group to the next:
  // each that does is set up by both.
  groupRows = std::max(16, (target.height + 2 * n - 1) / (2 * n));
  groups = (target.height + groupRows - 1) / groupRows;
  const std::size_t grabs = (triangles + kSetupGrab - 1) / kSetupGrab;
  if (sharedMasks.size() < grabs) {
    sharedMasks.resize(grabs);
    grabSetups.resize(grabs);
  }
  if (groupMasks.size() < grabs * std::size_t(groups)) groupMasks.resize(grabs * std::size_t(groups));
  for (int i = 0; i < n; ++i) arenas[std::size_t(i)].clear();
  // The work of the segment, shared with helpers that may come late or not
  // at all. A thread touches the queue only for the triangles and groups it
  // took, each of which is counted done after its work: once every group is
  // done, no thread reads or writes the queue or the target any more.
  struct alignas(64) Part {
    DrawStats stats;  // each thread's counts on a cache line of its own
  };
  struct Work {
    std::size_t triangles = 0;
    int groups = 0;
    int threads = 1;
    alignas(64) std::atomic<std::size_t> next{0};
    alignas(64) std::atomic<int> binned{0};
    alignas(64) std::atomic<int> groupsDone{0};
    alignas(64) std::array<std::atomic<bool>, kMaxTargetSize / 16> taken{};
    std::array<Part, kMaxRasterThreads> part{};
  };
  auto work = std::make_shared<Work>();
  work->triangles = triangles;
  work->groups = groups;
  work->threads = n;
  Impl* impl = this;
  auto job = std::make_shared<const WorkerPool::Job>([work, impl](int i) {
    Work& w = *work;
    DrawStats& mine = w.part[i].stats;
    for (;;) {
      const std::size_t from = w.next.fetch_add(kSetupGrab, std::memory_order_relaxed);
      if (from >= w.triangles) break;
      const std::size_t to = std::min(from + kSetupGrab, w.triangles);
      impl->binRange(from, to, i, mine);
      addCount(w.binned, int(to - from), int(w.triangles));
    }
    // Groups are drawn once every triangle is binned. Each thread first
    // takes the groups of its own share of the target, then helps with
    // the others', from their ends.
    if (w.groupsDone.load(std::memory_order_relaxed) >= w.groups) return;
    awaitCount(w.binned, int(w.triangles));
    auto draw = [&](int g) {
      if (w.taken[std::size_t(g)].load(std::memory_order_relaxed) ||
          w.taken[std::size_t(g)].exchange(true, std::memory_order_relaxed))
        return;
      impl->drawGroup(g, mine);
      addCount(w.groupsDone, 1, w.groups);
    };
    const int own0 = w.groups * i / w.threads, own1 = w.groups * (i + 1) / w.threads;
    for (int g = own0; g < own1; ++g) draw(g);
    for (int g = w.groups - 1; g >= 0; --g) draw(g);
  });
  WorkerPool::instance().post(n - 1, job);
  (*job)(0);
  awaitCount(work->binned, int(triangles));
  awaitCount(work->groupsDone, work->groups);
  for (int i = 0; i < n; ++i) {
    stats.triangles += work->part[i].stats.triangles;
    stats.pixels += work->part[i].stats.pixels;
  }
}

void Rasterizer::Impl::flush(DrawStats& stats) {
  const int n = queuedWork < kSmallFlush ? 1 : threads;
  if (n == 1) {
    execute(stats);
  } else {
    // Segments of whole commands and, for a long draw, parts of one.
    std::size_t command = 0, done = 0;
    while (command < commands.size()) {
      pieces.clear();
      std::size_t triangles = 0;
      while (command < commands.size() && triangles < kSetupChunk) {
        const Command& c = commands[command];
        if (c.kind == Command::Kind::Draw && c.triangles > 0) {
          const std::size_t take = std::min<std::size_t>(c.triangles - done, kSetupChunk - triangles);
          pieces.push_back({uint32_t(command), uint32_t(done), uint32_t(done + take),
                            uint32_t(triangles)});
          triangles += take;
          done += take;
          if (done < c.triangles) continue;
        } else {
          pieces.push_back({uint32_t(command), 0, 0, uint32_t(triangles)});
        }
        ++command;
        done = 0;
      }
      runSegment(n, triangles, stats);
    }
  }
  commands.clear();
  passes.clear();
  passFog.clear();
  retired.clear();
  retiredBytes = 0;
  vertices.clear();
  indices.clear();
  queuedWork = 0;
  passQueued = false;
}

Result Rasterizer::draw(Primitive primitive, std::span<const Vertex> vertices) {
  if (!validPrimitive(primitive)) return Result::InvalidArgument;
  if (!impl_->hasTarget) return Result::NoTarget;
  if (impl_->dirty) impl_->compile(state_);
  if (impl_->stateResult != Result::Ok) return impl_->stateResult;
  if (!impl_->drawable || vertices.empty()) return Result::Ok;
  if (impl_->queueing()) {
    if (impl_->vertices.size() + vertices.size() > kMaxQueuedVertices ||
        impl_->commands.size() >= kMaxQueuedCommands)
      finish();
    // Too large to copy: drawn now on this thread, after what was queued.
    if (vertices.size() <= kMaxQueuedVertices) return impl_->queueDraw(primitive, vertices, {});
  }
  assemble(
      impl_->pass, primitive, vertices.size(),
      [&](std::size_t i) -> const Vertex& { return vertices[i]; }, stats_);
  return Result::Ok;
}

Result Rasterizer::drawIndexed(Primitive primitive, std::span<const Vertex> vertices,
                               std::span<const uint16_t> indices) {
  if (!validPrimitive(primitive)) return Result::InvalidArgument;
  if (!impl_->hasTarget) return Result::NoTarget;
  for (uint16_t i : indices)
    if (i >= vertices.size()) return Result::InvalidArgument;
  if (impl_->dirty) impl_->compile(state_);
  if (impl_->stateResult != Result::Ok) return impl_->stateResult;
  if (!impl_->drawable || indices.empty()) return Result::Ok;
  if (impl_->queueing()) {
    // Indices are 16-bit, so at most 65536 vertices are ever copied.
    if (impl_->vertices.size() + vertices.size() > kMaxQueuedVertices ||
        impl_->indices.size() + indices.size() > kMaxQueuedVertices ||
        impl_->commands.size() >= kMaxQueuedCommands)
      finish();
    return impl_->queueDraw(primitive, vertices, indices);
  }
  assemble(
      impl_->pass, primitive, indices.size(),
      [&](std::size_t i) -> const Vertex& { return vertices[indices[i]]; }, stats_);
  return Result::Ok;
}

}  // namespace platform::raster3d
