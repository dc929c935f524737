// The transport library against ENet over real loopback UDP with the same
// 5 % datagram loss: goodput and latency of 64-byte reliable messages offered
// at the connection's own ceiling (10,000 bytes/s) for 10 s, and CPU per
// delivered message (our side on a clock that runs faster, ENet
// unthrottled). Then building and parsing a 350-byte datagram, plain and
// Huffman-coded, beside memcpy.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <vector>

#include "client/net/conn.h"
#include "client/util/compress_huff.h"
#include "tests/support/net_sim.h"

#ifdef VORANTIS_HAVE_ENET
#include <enet/enet.h>
#endif

namespace {

constexpr int kMessage = 64;
constexpr int kCeiling = 10000;                        // bytes per second
// 10000 / (64 + 16) = 125 messages a second, one every 8000 microseconds, and 1250 in all over the
// 10 s.
constexpr int kPerSecond = kCeiling / (kMessage + 16);  // 125 messages, with block headers
constexpr int kOfferSeconds = 10;
// Once offering stops, up to 3 s more are allowed for resends to arrive.
constexpr int kDrainSeconds = 3;
constexpr int kLossPercent = 5;

using Clock = std::chrono::steady_clock;

// steady_clock's epoch is unspecified, so only differences of these values mean anything; both
// ends run in this process, so send and receive stamps come from one clock.
int64_t micros() {
  return std::chrono::duration_cast<std::chrono::microseconds>(Clock::now().time_since_epoch()).count();
}

// Process CPU time across all threads, so time spent blocked in a poll does not count here.
double cpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// A message: its number and the time it was offered.
void fill(uint8_t* m, uint32_t number, int64_t sentUs) {
  // Bytes 0..3 hold the number and bytes 4..11 the send time, in host order; the rest is filler.
  std::memset(m, 0x2E, kMessage);
  std::memcpy(m, &number, 4);
  std::memcpy(m + 4, &sentUs, 8);
}

// What the receiving end saw: in order and once, and the latencies.
struct Tally {
  uint32_t expected = 0;
  bool sound = true;
  std::vector<double> latencyMs;
  void take(const uint8_t* m, int length) {
    uint32_t number = 0;
    int64_t sentUs = 0;
    std::memcpy(&number, m, 4);
    std::memcpy(&sentUs, m + 4, 8);
    // A wrong length, or any number other than the next expected one, marks the whole run unsound
    // for good; that message is not counted and expected does not move.
    if (length != kMessage || number != expected) {
      sound = false;
      return;
    }
    ++expected;
    // Latency runs from the moment the message was offered, so time spent queued behind the rate
    // limit counts too.
    latencyMs.push_back(static_cast<double>(micros() - sentUs) / 1000.0);
  }
  double percentile(double p) {
    if (latencyMs.empty()) return 0;
    std::sort(latencyMs.begin(), latencyMs.end());
    // The index is p times the sample count, capped at the last entry: with 1250 samples, p = 0.99
    // picks index 1237.
    return latencyMs[std::min(latencyMs.size() - 1, static_cast<size_t>(p * latencyMs.size()))];
  }
  void report(benchmark::State& state, uint32_t offered) {
    state.counters["offered"] = offered;
    // An unsound run reports 0 % rather than a partial count.
    state.counters["delivered_pct"] = sound ? 100.0 * expected / offered : 0.0;
    state.counters["p50_ms"] = percentile(0.50);
    state.counters["p99_ms"] = percentile(0.99);
  }
};

// Both ends of our connection in this thread.
struct OurPair {
  CONN* client = nullptr;
  CONN* server = nullptr;
  bool open(int lossPercent, uint32_t seed) {
    // The lossy link is installed only when loss is asked for, with the given seed passed through.
    if (lossPercent > 0) installLossyLinks(LinkFaults{lossPercent, 0, 0, 0, 0, seed});
    AcceptOptions options;
    options.window = 64;
    // Port 0 lets the system choose a free port, which is read back below to build the client's
    // address.
    server = CONN::Listen("udp://127.0.0.1:0", "bench", options);
    if (server == nullptr) return false;
    const std::string address = "udp://127.0.0.1:" + std::to_string(server->Transport()->LocalPort());
    // The handshake needs the server to answer while the client waits.
    client = nullptr;
    // Set before Create, which blocks in its handshake; BenchWait polls this server during that
    // wait so the handshake can be answered.
    pumpedServer = server;
    client = CONN::Create(address.c_str(), "bench");
    return client != nullptr;
  }
  // Polls both ends; what the server delivers goes to the tally.
  void step(uint32_t waitMs, Tally& tally) {
    CONN* list[3] = {client, server, nullptr};
    CONN::PollAll(waitMs, list);
    NetRunTimers();
    uint8_t buffer[512];
    int32_t channel = 0;
    int32_t n = 0;
    while ((n = server->RecieveNext(&channel, buffer, sizeof buffer)) >= 0) tally.take(buffer, n);
    while (client->RecieveNext(&channel, buffer, sizeof buffer) >= 0) {
    }
  }
  // Shared with BenchWait, which has no other way to reach the server.
  static inline CONN* pumpedServer = nullptr;
};

// poll() as usual; the server side answers while the client waits in its
// handshake. With a fake clock, time moves by the wait instead of passing.
class BenchWait : public NetWait {
 public:
  FakeNetClock* fake = nullptr;
  int wait(uint32_t ms, std::span<TRANS* const> transports, std::span<bool> ready) override {
    // nested_ stops the server poll from re-entering this method through its own wait.
    if (!nested_ && OurPair::pumpedServer != nullptr &&
        OurPair::pumpedServer->State() == CONN::kStateWaiting) {
      nested_ = true;
      CONN* list[2] = {OurPair::pumpedServer, nullptr};
      CONN::PollAll(0, list);
      nested_ = false;
    }
    // With the real clock each wait lasts at most 1 ms, so the offering loop keeps to its
    // schedule; with a fake clock the poll does not block.
    const int n = NetPollWait().wait(fake != nullptr ? 0 : std::min<uint32_t>(ms, 1), transports, ready);
    // When nothing was ready, the fake clock jumps by the whole wait, so timers fire without real
    // time passing.
    if (fake != nullptr && n == 0) fake->advance(ms);
    return n;
  }

 private:
  bool nested_ = false;
};

void BM_GoodputOurs(benchmark::State& state) {
  for (auto _ : state) {
    BenchWait wait;
    NetLibraryStart(nullptr, &wait);
    OurPair pair;
    Tally tally;
    if (!pair.open(kLossPercent, 7)) {
      state.SkipWithError(CONN::ErrorText());
      break;
    }
    const int64_t start = micros();
    const uint32_t offered = kPerSecond * kOfferSeconds;
    uint32_t next = 0;
    uint8_t m[kMessage];
    size_t longestQueue = 0;
    // The loop ends at 13 s, or earlier once all 1250 messages have been delivered in order.
    while (micros() - start < (kOfferSeconds + kDrainSeconds) * 1000000LL && tally.expected < offered) {
      const int64_t now = micros();
      // Message next is due next * 8000 us after start, and every due message is sent at once, so
      // a late pass catches up: at 20 ms, messages 0..2 are due.
      while (next < offered && next * (1000000LL / kPerSecond) <= now - start) {
        fill(m, next++, now);
        pair.client->SendReliable(0, m, kMessage);
      }
      longestQueue = std::max(longestQueue, pair.client->Queued());
      pair.step(1, tally);
    }
    tally.report(state, offered);
    state.counters["resends"] = pair.client->TotalResends();
    state.counters["longest_queue"] = static_cast<double>(longestQueue);
    state.counters["allowed_rate"] = static_cast<double>(pair.client->AllowedRate());
    state.counters["rto_ms"] = pair.client->Stats().Rto();
    CONN::DestroyAll();
    NetLibraryShutdown();
    // Removes the lossy link that open installed, so later benchmarks run without loss.
    NetSetLinkWrapper(nullptr);
  }
}
BENCHMARK(BM_GoodputOurs)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_CpuPerMessageOurs(benchmark::State& state) {
  for (auto _ : state) {
    FakeNetClock clock(1);
    BenchWait wait;
    // The fake clock goes both to the library and to the wait, so polls advance it instead of
    // sleeping.
    wait.fake = &clock;
    NetLibraryStart(&clock, &wait);
    OurPair pair;
    Tally tally;
    if (!pair.open(0, 1)) {
      state.SkipWithError(CONN::ErrorText());
      break;
    }
    constexpr uint32_t kCount = 20000;
    uint32_t next = 0;
    uint8_t m[kMessage];
    const double cpu = cpuSeconds();
    while (tally.expected < kCount && pair.client->State() != CONN::kStateClosed) {
      // Keeps at most 64 messages queued on the client, the same number as the server's window.
      while (next < kCount && pair.client->Queued() < 64) {
        fill(m, next++, micros());
        pair.client->SendReliable(0, m, kMessage);
      }
      pair.step(50, tally);
    }
    // Taking the max with 1 keeps the division defined if nothing was delivered.
    state.counters["cpu_us_per_msg"] = (cpuSeconds() - cpu) * 1e6 / std::max<uint32_t>(tally.expected, 1);
    state.counters["delivered"] = tally.expected;
    CONN::DestroyAll();
    NetLibraryShutdown();
  }
}
BENCHMARK(BM_CpuPerMessageOurs)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef VORANTIS_HAVE_ENET
// Drops the given share of every datagram a host receives.
uint32_t enetSeed = 7;
int lossPercentForEnet = 0;
int ENET_CALLBACK dropSome(ENetHost*, ENetEvent*) {
  // A linear congruential step shared by both hosts; bits 16..30 of the new seed, taken mod 100,
  // fall below the loss percentage for about that share of datagrams, and returning 1 tells ENet
  // the datagram was handled, so it is dropped.
  enetSeed = enetSeed * 214013u + 2531011u;
  return static_cast<int>((enetSeed >> 16) & 0x7FFF) % 100 < lossPercentForEnet ? 1 : 0;
}

struct EnetPair {
  ENetHost* server = nullptr;
  ENetHost* client = nullptr;
  ENetPeer* peer = nullptr;
  bool open(int lossPercent) {
    lossPercentForEnet = lossPercent;
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = 0;
    // One peer, one channel, and 0 for both bandwidths, which ENet takes as unlimited; the
    // server's port is read from server->address below.
    server = enet_host_create(&address, 1, 1, 0, 0);
    client = enet_host_create(nullptr, 1, 1, 0, 0);
    if (server == nullptr || client == nullptr) return false;
    server->intercept = dropSome;
    client->intercept = dropSome;
    ENetAddress to{};
    enet_address_set_host(&to, "127.0.0.1");
    to.port = server->address.port;
    peer = enet_host_connect(client, &to, 1, 0);
    const int64_t start = micros();
    bool connected = false;
    // Services the server without waiting and the client for up to 1 ms until the client sees the
    // connect event, giving up after 5 s.
    while (!connected && micros() - start < 5000000) {
      ENetEvent event;
      while (enet_host_service(server, &event, 0) > 0) {
      }
      while (enet_host_service(client, &event, 1) > 0)
        connected = connected || event.type == ENET_EVENT_TYPE_CONNECT;
    }
    return connected;
  }
  void step(uint32_t waitMs, Tally& tally) {
    ENetEvent event;
    // Flushes the queued client sends so they leave before the server is serviced.
    enet_host_flush(client);
    while (enet_host_service(server, &event, waitMs) > 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        tally.take(event.packet->data, static_cast<int>(event.packet->dataLength));
        enet_packet_destroy(event.packet);
      }
      // Only the first service call may wait; later calls just drain what has already arrived.
      waitMs = 0;
    }
    while (enet_host_service(client, &event, 0) > 0)
      if (event.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(event.packet);
  }
  void close() {
    enet_host_destroy(client);
    enet_host_destroy(server);
  }
};

void BM_GoodputEnet(benchmark::State& state) {
  for (auto _ : state) {
    EnetPair pair;
    Tally tally;
    if (!pair.open(kLossPercent)) {
      state.SkipWithError("ENet did not connect");
      break;
    }
    const int64_t start = micros();
    const uint32_t offered = kPerSecond * kOfferSeconds;
    uint32_t next = 0;
    uint8_t m[kMessage];
    while (micros() - start < (kOfferSeconds + kDrainSeconds) * 1000000LL && tally.expected < offered) {
      const int64_t now = micros();
      while (next < offered && next * (1000000LL / kPerSecond) <= now - start) {
        fill(m, next++, now);
        enet_peer_send(pair.peer, 0, enet_packet_create(m, kMessage, ENET_PACKET_FLAG_RELIABLE));
      }
      pair.step(1, tally);
    }
    tally.report(state, offered);
    pair.close();
  }
}
BENCHMARK(BM_GoodputEnet)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void BM_CpuPerMessageEnet(benchmark::State& state) {
  for (auto _ : state) {
    EnetPair pair;
    Tally tally;
    if (!pair.open(0)) {
      state.SkipWithError("ENet did not connect");
      break;
    }
    constexpr uint32_t kCount = 20000;
    uint32_t next = 0;
    uint8_t m[kMessage];
    const double cpu = cpuSeconds();
    while (tally.expected < kCount) {
      // At most 64 messages are undelivered at any time, the same window as our side; step(0)
      // never blocks, so ENet is polled without pause.
      while (next < kCount && next < tally.expected + 64) {
        fill(m, next++, micros());
        enet_peer_send(pair.peer, 0, enet_packet_create(m, kMessage, ENET_PACKET_FLAG_RELIABLE));
      }
      pair.step(0, tally);
    }
    // The loop ends only once all 20000 messages are delivered, so expected is not zero here.
    state.counters["cpu_us_per_msg"] = (cpuSeconds() - cpu) * 1e6 / tally.expected;
    state.counters["delivered"] = tally.expected;
    pair.close();
  }
}
BENCHMARK(BM_CpuPerMessageEnet)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// A datagram of 350 bytes: five 50-byte game-like messages and acknowledgements.
struct Sample {
  std::vector<std::vector<uint8_t>> messages;
  Sample() {
    for (int i = 0; i < 5; ++i) {
      std::vector<uint8_t> m(50);
      // Every seventh byte, starting at 0, holds the message index; the other bytes are k * 3 %
      // 40.
      for (size_t k = 0; k < m.size(); ++k) m[k] = static_cast<uint8_t>((k % 7 == 0) ? i : k * 3 % 40);
      messages.push_back(m);
    }
  }
  void build(Datagram& d) const {
    d.Reset();
    uint32_t seq = 0;
    // Braced initialisers run left to right: the second field takes seq before the increment and
    // the fourth sees it after, so the fourth is one less than the second, which is 4294967295 for
    // the first message.
    for (const auto& m : messages) d.AppendMessage(MessageBlock{0, seq++, 1, seq - 2, m});
    // Acknowledgements are appended until AppendAcknowledgement refuses one.
    while (d.AppendAcknowledgement(0, seq++)) {
    }
    bool changed = false;
    d.Finalise(changed, 10000, 1);
  }
};

struct NullSink : DatagramSink {
  bool ChannelExists(uint16_t channel) const override { return channel == 0; }
  void OnAllowedRate(int32_t) override {}
  // Sums the first data byte and the acknowledged numbers so the parsed values are used.
  void OnMessage(const MessageBlock& b) override { sum += b.data[0]; }
  void OnAcknowledgement(uint16_t, uint32_t s) override { sum += s; }
  uint32_t sum = 0;
};

void BM_DatagramBuild(benchmark::State& state) {
  const Sample sample;
  Datagram d;
  CompressHuff huff;
  uint8_t packed[2048];
  // Argument 0 times the plain build; argument 1 adds Huffman coding into a 2048-byte buffer.
  const bool coded = state.range(0) != 0;
  for (auto _ : state) {
    sample.build(d);
    if (coded) benchmark::DoNotOptimize(huff.Compress(d.Data(), packed, d.Length(), sizeof packed));
    benchmark::DoNotOptimize(d.Data());
  }
  // 350 is the nominal size, counted whatever Length() returns.
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 350);
}
BENCHMARK(BM_DatagramBuild)->Arg(0)->Arg(1)->ArgName("coded");

void BM_DatagramParse(benchmark::State& state) {
  const Sample sample;
  Datagram d;
  sample.build(d);
  CompressHuff huff;
  uint8_t packed[2048];
  uint8_t plain[2048];
  // Coded once outside the loop, so the coded runs pay for expanding as well as parsing.
  const int32_t packedLength = huff.Compress(d.Data(), packed, d.Length(), sizeof packed);
  const bool coded = state.range(0) != 0;
  NullSink sink;
  for (auto _ : state) {
    // A fresh Datagram on each pass, so no state carries over between parses.
    Datagram reader;
    if (coded) {
      const int32_t n = huff.Expand(packed, plain, packedLength, sizeof plain);
      benchmark::DoNotOptimize(reader.Parse(plain, n, sink));
    } else {
      benchmark::DoNotOptimize(reader.Parse(d.Data(), d.Length(), sink));
    }
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 350);
  state.counters["coded_bytes"] = packedLength;
}
BENCHMARK(BM_DatagramParse)->Arg(0)->Arg(1)->ArgName("coded");

void BM_Memcpy350(benchmark::State& state) {
  uint8_t from[350], to[350];
  std::memset(from, 1, sizeof from);
  for (auto _ : state) {
    // DoNotOptimize on the source and ClobberMemory after the copy keep the copy from being
    // hoisted out of the loop or removed.
    benchmark::DoNotOptimize(from);
    std::memcpy(to, from, sizeof to);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 350);
}
BENCHMARK(BM_Memcpy350);

}  // namespace

BENCHMARK_MAIN();
