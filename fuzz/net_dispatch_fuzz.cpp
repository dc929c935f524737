// Any bytes as one received game packet handed to the dispatcher, over a
// game that knows every player and object, so that every case acts.
#include <cstddef>
#include <cstdint>

#include "fuzz/net_any_game.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static net_fuzz::AnyGame game;
  static bool once = [] {
    net::SetPacketSendHook([](const uint8_t*, size_t, bool) { return true; });
    net::SetMultiplayer(true);
    static const int32_t kDebug = 1;
    net::SetDebugFlag(&kDebug);
    return true;
  }();
  (void)once;
  net::NetSetPlayerId(1);
  net::DispatchPacket(game, data, size);
  return 0;
}
