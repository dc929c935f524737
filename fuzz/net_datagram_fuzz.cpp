// Received datagrams, plain or Huffman-coded (first byte, bit 0), through the
// datagram reader and an accepting connection that has taken a request.
#include <cstring>

#include "fuzz/net_fuzz_support.h"

namespace {

// Channels 0 to 3 exist; message bytes and acknowledged sequence numbers are summed, so the data
// of every delivered block is read.
struct AnySink : DatagramSink {
  bool ChannelExists(uint16_t channel) const override { return channel < 4; }
  void OnAllowedRate(int32_t) override {}
  void OnMessage(const MessageBlock& block) override {
    for (uint8_t b : block.data) sum += b;
  }
  void OnAcknowledgement(uint16_t, uint32_t sequence) override { sum += sequence; }
  uint32_t sum = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  // Only bit 0 of the first byte is used, and the datagrams start after that byte.
  const bool coded = (data[0] & 1) != 0;
  auto datagrams = net_fuzz::chunks(data + 1, size - 1);

  Datagram reader;
  AnySink sink;
  // The same datagrams first go through a bare reader, then are moved into the connection below.
  for (const auto& d : datagrams) reader.Parse(d.data(), static_cast<int>(d.size()), sink);

  net_fuzz::Clock clock;
  net_fuzz::Wait wait(clock);
  NetLibraryStart(&clock, &wait);
  AcceptOptions options;
  // The connection uses two channels and a window of 8, compressing and expanding only when the
  // coded bit is set.
  options.channels = 2;
  options.window = 8;
  options.compressOutgoing = options.expandIncoming = coded;
  CONN* conn = net_fuzz::acceptedConnection(std::move(datagrams), options);
  net_fuzz::drive(conn, clock, 8);
  conn->SendDebugDump();
  conn->Flush();
  // Connections are destroyed before the library is shut down, the reverse of the start order.
  CONN::DestroyAll();
  NetLibraryShutdown();
  return 0;
}
