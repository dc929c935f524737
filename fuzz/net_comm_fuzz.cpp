// Received datagrams into the client's connection wrapper on an accepted
// connection: every delivered packet goes through the dispatcher, the
// watchdog and the gauge run, and sends of both kinds go out between polls.
// Input datagrams are framed as in the other transport targets.
#include "client/net/comm.h"
#include "fuzz/net_any_game.h"
#include "fuzz/net_fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 65536) return 0;
  static net_fuzz::AnyGame game;
  auto datagrams = net_fuzz::chunks(data, size);

  net_fuzz::Clock clock;
  net_fuzz::Wait wait(clock);
  NetLibraryStart(&clock, &wait);
  CONN* conn = net_fuzz::acceptedConnection(std::move(datagrams), AcceptOptions{});

  bool ended = false;
  net::CommHooks hooks;
  hooks.shutdown = [&ended](const char*, const char*, int) { ended = true; };
  hooks.setLinkQuality = [](int percent) {
    if (percent < 0 || percent > 100) __builtin_trap();
  };
  hooks.game = &game;
  net::CommSetHooks(hooks);
  net::CommAttach(conn);
  net::ResetGameEvents();
  net::SetMultiplayer(true);
  net::NetSetPlayerId(1);
  for (int round = 0; round < 70 && !ended; ++round) {
    while (!ended && net::NetPollWithQuality()) {
    }
    net::SendChat(0, 1, "fuzz");
    net::SendRobotState(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13);
    clock.now += 250;
  }
  net::CommShutdown();
  CONN::DestroyAll();
  NetLibraryShutdown();
  return 0;
}
