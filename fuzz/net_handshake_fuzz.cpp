// Handshake datagrams: replies to a connecting side (first byte, bit 0 clear)
// or requests to an accepting side (bit 0 set), then whatever follows them.
#include "fuzz/net_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > 65536) return 0;
  const bool accepting = (data[0] & 1) != 0;
  net_fuzz::Clock clock;
  net_fuzz::Wait wait(clock);
  NetLibraryStart(&clock, &wait);
  auto link = std::make_unique<net_fuzz::Link>();
  link->in = net_fuzz::chunks(data + 1, size - 1);
  TRANS* trans = TRANS::CreateOver(std::move(link), {0x7F000001u, 1}, true);
  CONN* conn = accepting ? CONN::AcceptOn(trans, "alpha", AcceptOptions{})
                         : CONN::CreateOn(trans, "alpha");
  if (conn != nullptr) net_fuzz::drive(conn, clock, 8);
  CONN::DestroyAll();
  NetLibraryShutdown();
  return 0;
}
