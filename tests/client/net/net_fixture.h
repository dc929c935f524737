// The transport library on a fake clock and simulated wires, with helpers to
// connect a pair and to look into the datagrams that cross.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/net/conn.h"
#include "tests/support/net_sim.h"

class NetFixture : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(NetLibraryStart(&clock, &sim)); }
  void TearDown() override {
    CONN::DestroyAll();
    NetLibraryShutdown();
    NetSetLinkWrapper(nullptr);
  }

  // The server side takes part whenever the client waits.
  void pumpServer(CONN* server) {
    sim.setPump([this, server] {
      serviceConnection(server, 0, [this](int32_t, std::span<const uint8_t> m) {
        serverGot.emplace_back(m.begin(), m.end());
      });
    });
  }

  // A connected pair; the server is pumped.
  void connect(const AcceptOptions& options = {}, const LinkFaults& toServer = {},
               const LinkFaults& toClient = {}) {
    auto [a, b] = sim.pair(toServer, toClient);
    server = CONN::AcceptOn(b, "alpha", options);
    ASSERT_NE(server, nullptr);
    pumpServer(server);
    client = CONN::CreateOn(a, "alpha");
    ASSERT_NE(client, nullptr) << CONN::ErrorText();
  }

  // Lets fake time pass on the client side, running timers.
  void runFor(uint32_t ms) {
    const uint32_t end = clock.milliseconds() + ms;
    while (static_cast<int32_t>(end - clock.milliseconds()) > 0) {
      CONN* list[2] = {client, nullptr};
      CONN::PollAll(10, list);
      NetRunTimers();
    }
  }

  FakeNetClock clock;
  SimNetwork sim{clock};
  CONN* client = nullptr;
  CONN* server = nullptr;
  std::vector<std::string> serverGot;
};

inline std::vector<uint8_t> replyBytes(const char* name, uint32_t channels, uint32_t window,
                                       size_t size = CONN::kReplySize) {
  std::vector<uint8_t> reply(size, 0);
  std::memcpy(reply.data(), name, std::strlen(name));
  const uint32_t words[5] = {channels, window, 0, 0, 0};
  for (int i = 0; i < 5 && 64 + 4 * i + 4 <= static_cast<int>(size); ++i)
    for (int k = 0; k < 4; ++k) reply[64 + 4 * i + k] = static_cast<uint8_t>(words[i] >> (24 - 8 * k));
  return reply;
}
