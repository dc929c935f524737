// Writes seed inputs for the transport library's fuzz targets: a flag byte,
// then datagrams each framed by a big-endian u16 length.
//   net_seeds datagram DIR
//   net_seeds handshake DIR
//   net_seeds packet DIR       (game packets, one per file)
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "client/net/datagram.h"
#include "client/net/game_packets.h"
#include "client/util/compress_huff.h"
#include "platform/os/file.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Appends the datagram's size as two bytes, high then low, followed by its bytes, so a 300-byte
// datagram gets the prefix 0x01 0x2C; only the low 16 bits of the size are written.
void frame(Bytes& out, const Bytes& datagram) {
  out.push_back(static_cast<uint8_t>(datagram.size() >> 8));
  out.push_back(static_cast<uint8_t>(datagram.size()));
  out.insert(out.end(), datagram.begin(), datagram.end());
}

// Finalises with the given rate flag and the fixed arguments 4000 and 2, copies Data() up to
// Length(), then resets the datagram so the same object can collect the next one; exchange()
// depends on that reset between its datagrams.
Bytes finished(Datagram& d, bool rateChanged = false) {
  d.Finalise(rateChanged, 4000, 2);
  Bytes bytes(d.Data(), d.Data() + d.Length());
  d.Reset();
  return bytes;
}

// Compresses into a buffer of three times the input plus 16 bytes (a 10-byte input gets 46), then
// trims the buffer to the count Compress returns; a zero or negative count leaves an empty result.
Bytes coded(const Bytes& plain) {
  CompressHuff huff;
  Bytes out(plain.size() * 3 + 16);
  const int32_t n = huff.Compress(plain.data(), out.data(), static_cast<int32_t>(plain.size()),
                                  static_cast<int32_t>(out.size()));
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// A short exchange on channels 0 and 1: reliable and unreliable messages,
// acknowledgements, a debug text and an old serial.
std::vector<Bytes> exchange() {
  // Four datagrams come out in order, and each is finished before the next messages are appended,
  // because finished() resets the shared Datagram.
  std::vector<Bytes> out;
  Datagram d;
  const char* texts[] = {"hello", "second message", "x"};
  for (uint32_t i = 0; i < 3; ++i) {
    const Bytes m(texts[i], texts[i] + std::strlen(texts[i]));
    // The three texts differ in the last two numeric fields: texts 0 and 2 set the third field and
    // text 1 clears it, and only text 2 gets 0 as the fourth field instead of 0xFFFFFFFF.
    d.AppendMessage(MessageBlock{0, i, i != 1, i == 2 ? 0u : 0xFFFFFFFFu, m});
  }
  d.AppendAcknowledgement(0, 0);
  // Only this first datagram is finalised with the rate flag set; the later calls use the default
  // of false.
  out.push_back(finished(d, true));
  const Bytes m1(20, 'c');
  d.AppendMessage(MessageBlock{1, 0, 1, 0xFFFFFFFFu, m1});
  d.AppendAcknowledgement(0, 1);
  d.AppendAcknowledgement(1, 0);
  out.push_back(finished(d));
  const char debug[] = " ----- Ch 0 -----\nss1\tsds0\trs0\tlrs-1\trds-1\n";
  // sizeof counts the terminating zero, so the text goes out with its trailing NUL as the last
  // payload byte, on channel value 0xFFFF.
  d.AppendMessage(MessageBlock{0xFFFF, 0, 0, 0, Bytes(debug, debug + sizeof debug)});
  out.push_back(finished(d));
  d.AppendMessage(MessageBlock{0, 7, 1, 0xFFFFFFFFu, m1});  // ahead of the window
  out.push_back(finished(d));
  return out;
}

// Fills a zeroed buffer of size bytes (84 by default) with "alpha" at the start and five
// big-endian words at offset 64: channels, window, 0, 1, 1. 64 + 5 * 4 is exactly 84, so a size of
// 83 drops the last byte of the fifth word.
Bytes reply(uint32_t channels, uint32_t window, size_t size = 84) {
  Bytes r(size, 0);
  std::memcpy(r.data(), "alpha", 5);
  const uint32_t words[5] = {channels, window, 0, 1, 1};
  for (int i = 0; i < 5; ++i)
    for (int k = 0; k < 4; ++k)
      if (64 + 4 * i + k < static_cast<int>(size)) r[64 + 4 * i + k] = static_cast<uint8_t>(words[i] >> (24 - 8 * k));
  return r;
}

// Writes through the platform's atomic file writer and reports only the file name on failure.
bool put(const std::filesystem::path& dir, const char* name, const Bytes& bytes) {
  if (platform::writeFileAtomic((dir / name).string(), std::string(bytes.begin(), bytes.end())))
    return true;
  std::fprintf(stderr, "net_seeds: cannot write %s\n", name);
  return false;
}

// Serialises one packet record with net::WritePacket into a fresh PacketBuffer and writes its
// bytes to one file.
template <typename Record>
bool putPacket(const std::filesystem::path& dir, const char* name, const Record& record) {
  net::PacketBuffer b;
  net::WritePacket(b, record);
  return put(dir, name, Bytes(b.Data(), b.Data() + b.Length()));
}

// Each later write runs only if all earlier ones succeeded, so the first failure stops the rest
// and the function returns false.
bool packetSeeds(const std::filesystem::path& dir) {
  bool ok = putPacket(dir, "robot.bin", net::RobotShortPacket{3, 10, 100, -1, 5, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 0xE4});
  ok = ok && putPacket(dir, "newbot.bin", net::NewBotPacket{4, 2, "pilot", 2, "flag.jpg"});
  ok = ok && putPacket(dir, "bullet.bin", net::CreateBulletPacket{100, 2, 5, 1, -2, 3, {0xBC, 0x23, 0x1A}, 8});
  ok = ok && putPacket(dir, "chat.bin", net::ChatPacket{0xFFFFFFFFu, 4, "hello"});
  ok = ok && putPacket(dir, "grid.bin", net::TerritoryPacket{{0x0B, 0x03}});
  ok = ok && putPacket(dir, "counters.bin", net::PodCountersPacket{{1, 2}, {5, 6}});
  ok = ok && putPacket(dir, "pairs.bin", net::CounterPairsPacket{{1, 2}, {3, 4}, {5, 6}});
  return ok && putPacket(dir, "config.bin", net::ConfigValuePacket{"gravity", "12"});
}

}  // namespace

int main(int argc, char** argv) {
  // kind stays empty unless there are exactly two arguments, so any other count fails the check
  // below and prints the usage.
  const std::string kind = argc == 3 ? argv[1] : "";
  if (kind != "datagram" && kind != "handshake" && kind != "packet") {
    std::fprintf(stderr, "usage: net_seeds datagram|handshake|packet DIR\n");
    return 2;
  }
  const std::filesystem::path dir = argv[2];
  std::error_code error;
  // The error_code form does not throw when the directory exists or cannot be made; a real failure
  // shows up as a failed write later.
  std::filesystem::create_directories(dir, error);
  bool ok = true;
  if (kind == "packet") return packetSeeds(dir) ? 0 : 1;
  if (kind == "datagram") {
    // The first byte is the flag: 0 marks the plain stream and 1 the stream whose datagrams were
    // compressed with coded().
    Bytes plain{0}, packed{1};
    for (const Bytes& d : exchange()) {
      frame(plain, d);
      frame(packed, coded(d));
    }
    ok = put(dir, "plain.bin", plain) && put(dir, "coded.bin", packed);
    Bytes many{0};
    Datagram d;
    // Sixty acknowledgements go into one datagram, each call passing Datagram::kPayloadLimit as
    // the third argument.
    for (int i = 0; i < 60; ++i) d.AppendAcknowledgement(0, static_cast<uint32_t>(i), Datagram::kPayloadLimit);
    frame(many, finished(d));
    ok = ok && put(dir, "acks.bin", many);
  } else {
    // The reply and odd streams start with flag 0 and the request stream with flag 1.
    Bytes good{0}, odd{0}, request{1};
    frame(good, reply(2, 8));
    for (const Bytes& d : exchange()) frame(good, d);
    // The odd replies are one byte short (83), with zero channels, and with 64 channels and a 1024
    // window.
    frame(odd, reply(1, 8, 83));
    frame(odd, reply(0, 8));
    frame(odd, reply(64, 1024));
    // The request is 64 bytes: "alpha" and zeros, the same prefix a reply has before its words.
    Bytes ask(64, 0);
    std::memcpy(ask.data(), "alpha", 5);
    frame(request, ask);
    for (const Bytes& d : exchange()) frame(request, d);
    ok = put(dir, "reply.bin", good) && put(dir, "odd.bin", odd) && put(dir, "request.bin", request);
  }
  return ok ? 0 : 1;
}
