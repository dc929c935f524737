// Any bytes as one received game packet: read by its type, written back,
// and read again to the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "client/net/game_packets.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  net::PacketBuffer in;
  if (!in.StartReading(data, size)) return 0;
  net::VisitServerPacket(in, [](auto record) {
    net::PacketBuffer out;
    net::WritePacket(out, record);
    if (out.Bad()) std::abort();
    net::PacketBuffer again;
    if (!again.StartReading(out.Data(), out.Length())) std::abort();
    decltype(record) back;
    if (!net::ReadPacket(again, back)) std::abort();
    net::PacketBuffer out2;
    net::WritePacket(out2, back);
    if (out2.Length() != out.Length() || std::memcmp(out2.Data(), out.Data(), out.Length()))
      std::abort();
  });
  return 0;
}
