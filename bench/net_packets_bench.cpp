// Received game packets: a recorded mix of server packets through the
// bounded readers beside an unchecked fixed-offset reader of the same
// fields, and the dispatcher over 200 robot packets into a recording game
// beside the bare decode of the same packets.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <vector>

#include "bench/pairs.h"
#include "client/net/game_events.h"
#include "fuzz/net_any_game.h"

namespace {

using namespace net;
using Bytes = std::vector<uint8_t>;

const bench::Pairs kPairs("Bounded Dispatch", "Unchecked Decode");

template <typename Record>
Bytes encode(Record r) {
  PacketBuffer b;
  WritePacket(b, std::move(r));
  return Bytes(b.Data(), b.Data() + b.Length());
}

RobotLongPacket robotLong(uint32_t i) {
  RobotLongPacket p;
  p.id = uint8_t(1 + i % 8);
  p.time = i * 4;
  p.x = i * 17;
  p.y = 500;
  p.z = i * 31;
  p.status = {1, 2, 3, 4, 5, 6, 7, 8};
  p.bits = i;
  p.quads = uint8_t(i);
  return p;
}

// What a game sends most: robot packets of both forms, shots and pod status.
std::vector<Bytes> recordedMix() {
  std::vector<Bytes> mix;
  for (uint32_t i = 0; i < 200; ++i) {
    switch (i % 5) {
      case 0:
      case 1:
        mix.push_back(encode(robotLong(i)));
        break;
      case 2: {
        RobotShortPacket p;
        p.id = uint8_t(1 + i % 8);
        p.time = i;
        p.x = int16_t(i);
        p.z = int16_t(-int(i));
        mix.push_back(encode(p));
        break;
      }
      case 3:
        mix.push_back(encode(CreateBulletPacket{1000 + i, 2, 9, 10, 20, 30, {0xBC, 0x23, 0x1A}, i}));
        break;
      default:
        mix.push_back(encode(PodStatusPacket{i % 8, {1, 2, 3, 4, 5, 6, 7, 8, 9}}));
        break;
    }
  }
  return mix;
}

struct Sum {
  uint64_t v = 0;
  void operator()(const RobotLongPacket& p) { v += p.id + p.time + p.x + p.y + p.z + p.status[0] + p.bits; }
  void operator()(const RobotShortPacket& p) { v += p.id + p.time + uint32_t(p.x + p.y + p.z) + p.status[0] + p.bits; }
  void operator()(const CreateBulletPacket& p) { v += p.id + p.owner + p.projectileType + uint32_t(p.x + p.y + p.z) + p.value; }
  void operator()(const PodStatusPacket& p) { v += p.pod + p.s[0]; }
  template <typename Other>
  void operator()(const Other&) {}
};

template <typename T>
T at(const uint8_t* p, size_t offset) {
  T v;
  std::memcpy(&v, p + offset, sizeof v);
  return v;
}

// The same fields read at fixed offsets, trusting every length.
uint64_t uncheckedRead(const uint8_t* p) {
  switch (p[0]) {
    case 1:
      return p[1] + at<uint32_t>(p, 2) + at<uint32_t>(p, 6) + at<uint32_t>(p, 10) + at<uint32_t>(p, 14) +
             p[18] + at<uint32_t>(p, 26);
    case 2:
      return p[1] + at<uint32_t>(p, 2) + uint32_t(at<int16_t>(p, 6) + at<int16_t>(p, 8) + at<int16_t>(p, 10)) +
             p[12] + at<uint32_t>(p, 20);
    case 9:
      return at<uint32_t>(p, 1) + p[5] + p[6] +
             uint32_t(at<int16_t>(p, 7) + at<int16_t>(p, 9) + at<int16_t>(p, 11)) + at<uint32_t>(p, 16);
    case 34:
      return at<uint32_t>(p, 1) + p[5];
    default:
      return 0;
  }
}

// Every packet through the bounded readers into Sum.
void readBounded(benchmark::State& state, const std::vector<Bytes>& packets) {
  PacketBuffer b;
  for (auto _ : state) {
    Sum sum;
    for (const Bytes& packet : packets) {
      b.StartReading(packet.data(), packet.size());
      VisitServerPacket(b, sum);
    }
    benchmark::DoNotOptimize(sum.v);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(packets.size()));
}

void BM_ReadBounded(benchmark::State& state) {
  readBounded(state, recordedMix());
}
BENCHMARK(BM_ReadBounded);

void BM_ReadUnchecked(benchmark::State& state) {
  const std::vector<Bytes> mix = recordedMix();
  // Received the same way: each packet copied into one buffer first.
  std::array<uint8_t, kPacketBufferSize> buffer{};
  for (auto _ : state) {
    uint64_t sum = 0;
    for (const Bytes& packet : mix) {
      std::memcpy(buffer.data(), packet.data(), packet.size());
      benchmark::ClobberMemory();
      sum += uncheckedRead(buffer.data());
    }
    benchmark::DoNotOptimize(sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(mix.size()));
}
BENCHMARK(BM_ReadUnchecked);

std::vector<Bytes> robotPackets() {
  std::vector<Bytes> packets;
  for (uint32_t i = 0; i < 200; ++i) packets.push_back(encode(robotLong(i)));
  return packets;
}

// A game that knows every pod and keeps what the motion receiver is given.
struct RecordingGame : net_fuzz::AnyGame {
  uint64_t sum = 0;
  void NetMotionUnpack(int id, int32_t x, int32_t y, int32_t z, const int32_t status[8], uint32_t time,
                       uint32_t bits, const int quads[4]) override {
    sum += uint32_t(id + x + y + z + status[0] + status[7]) + time + bits + uint32_t(quads[3]);
  }
};

void BM_RobotDispatch(benchmark::State& state) {
  const std::vector<Bytes> packets = robotPackets();
  RecordingGame game;
  ResetGameEvents();
  for (auto _ : state) {
    for (const Bytes& packet : packets) DispatchPacket(game, packet.data(), packet.size());
    benchmark::DoNotOptimize(game.sum);
  }
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(packets.size()));
}
BENCHMARK(BM_RobotDispatch);

void BM_RobotDecode(benchmark::State& state) {
  readBounded(state, robotPackets());
}
BENCHMARK(BM_RobotDecode);

}  // namespace

BENCHMARK_MAIN();
