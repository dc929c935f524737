// Both ends of a connection over loopback, for tests and people:
//   netpeer serve PORT KEY [--window N] [--compress] [link options]
//     accepts one connection on 127.0.0.1:PORT (0 picks a free port, which
//     is printed) and echoes every message delivered to it, reliably, until
//     the connection has been quiet for 10 s (or closes).
//   netpeer send udp://HOST:PORT KEY COUNT [link options]
//     sends COUNT numbered reliable messages, waits for their echoes and
//     tells whether all came back once and in order (exit 0) or not.
// Link options, faults of what this side sends: --loss P --dup P --reorder P
// (percent) --seed S.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/net/conn.h"
#include "tests/support/net_sim.h"

namespace {

// Each message is 32 bytes: the numbered text padded with dots, sent without its terminator.
constexpr int kMessageSize = 32;
constexpr uint32_t kQuietMs = 10000;
constexpr uint32_t kSendLimitMs = 300000;
// serve stops waiting for a client once NetNow() itself passes this value, not once this much time
// has passed since serve began.
constexpr uint32_t kWaitLimitMs = 600000;

int usage() {
  std::fprintf(stderr,
               "usage: netpeer serve PORT KEY [--window N] [--compress] [--loss P --dup P "
               "--reorder P --seed S]\n"
               "       netpeer send udp://HOST:PORT KEY COUNT [--loss P --dup P --reorder P "
               "--seed S]\n");
  // Exit status 2 marks bad usage, apart from 1 for a run that failed.
  return 2;
}

// Accepts only a whole decimal string within [low, high]. Empty text, trailing characters and
// out-of-range values all fail.
bool number(const char* text, long low, long high, long& out) {
  char* end = nullptr;
  out = std::strtol(text, &end, 10);
  return end != text && *end == 0 && out >= low && out <= high;
}

// Options from argv[first] on; false on anything unknown.
bool options(int argc, char** argv, int first, LinkFaults& faults, AcceptOptions* accept) {
  for (int i = first; i < argc; ++i) {
    const std::string name = argv[i];
    long value = 0;
    // --compress is the only option without a value. It and --window are taken only when accept is
    // given, so send rejects both.
    if (name == "--compress" && accept != nullptr) {
      accept->compressOutgoing = accept->expandIncoming = true;
      continue;
    }
    // Every other option needs a value, so a trailing name without one fails.
    if (i + 1 >= argc) return false;
    const char* arg = argv[++i];
    if (name == "--window" && accept != nullptr && number(arg, 1, CONN::kMaxWindow, value)) {
      accept->window = static_cast<int32_t>(value);
    } else if (name == "--loss" && number(arg, 0, 100, value)) {
      faults.lossPercent = static_cast<int>(value);
    } else if (name == "--dup" && number(arg, 0, 100, value)) {
      faults.duplicatePercent = static_cast<int>(value);
    } else if (name == "--reorder" && number(arg, 0, 100, value)) {
      faults.reorderPercent = static_cast<int>(value);
    } else if (name == "--seed" && number(arg, 0, 0x7FFFFFFF, value)) {
      faults.seed = static_cast<uint32_t>(value);
    } else {
      return false;
    }
  }
  return true;
}

int serve(int argc, char** argv) {
  long port = 0;
  // Port 0 asks for a free port; the port actually bound is printed below so a test can read it.
  if (argc < 4 || !number(argv[2], 0, 65535, port)) return usage();
  LinkFaults faults;
  AcceptOptions accept;
  if (!options(argc, argv, 4, faults, &accept)) return usage();
  NetLibraryStart();
  // Installed before Listen, so the listening link is wrapped too.
  installLossyLinks(faults);
  const std::string local = "udp://127.0.0.1:" + std::to_string(port);
  CONN* conn = CONN::Listen(local.c_str(), argv[3], accept);
  if (conn == nullptr) {
    std::fprintf(stderr, "netpeer: %s\n", CONN::ErrorText());
    return 1;
  }
  std::printf("netpeer: serving on 127.0.0.1:%u\n", conn->Transport()->LocalPort());
  std::fflush(stdout);
  int status = 0;
  for (;;) {
    // Echoes each message reliably on the channel it came in on.
    serviceConnection(conn, 20, [conn](int32_t channel, std::span<const uint8_t> m) {
      conn->SendReliable(channel, m.data(), static_cast<int32_t>(m.size()));
    });
    if (conn->State() == CONN::kStateClosed) {
      std::fprintf(stderr, "netpeer: %s\n", CONN::ErrorText());
      status = 1;
      break;
    }
    const uint32_t now = NetNow();
    // Ends with status 0 once a connected peer has delivered nothing for kQuietMs.
    if (conn->State() == CONN::kStateConnected && now - conn->Stats().LastDelivery() > kQuietMs)
      break;
    if (conn->State() == CONN::kStateWaiting && now > kWaitLimitMs) break;
  }
  CONN::Destroy(conn);
  NetLibraryShutdown();
  return status;
}

int send(int argc, char** argv) {
  long count = 0;
  // COUNT is capped at 10,000,000, so the number always fits the ten-digit field.
  if (argc < 5 || !number(argv[4], 1, 10000000, count)) return usage();
  LinkFaults faults;
  if (!options(argc, argv, 5, faults, nullptr)) return usage();
  NetLibraryStart();
  installLossyLinks(faults);
  CONN* conn = CONN::Create(argv[2], argv[3]);
  if (conn == nullptr) {
    std::fprintf(stderr, "netpeer: %s\n", CONN::ErrorText());
    NetLibraryShutdown();
    return 1;
  }
  std::printf("netpeer: connected to %s\n", argv[2]);
  std::fflush(stdout);
  long sent = 0;
  long inOrder = 0;
  bool sound = true;
  const uint32_t start = NetNow();
  while (inOrder < count && conn->State() != CONN::kStateClosed &&
         NetNow() - start < kSendLimitMs) {
    // Keeps at most 64 messages queued, and stops filling early when SendReliable refuses one.
    while (sent < count && conn->Queued() < 64) {
      char text[kMessageSize + 1];
      std::memset(text, '.', sizeof text);
      // Example: sent 7 gives "netpeer 0000000007 ", 19 characters. The terminator at index 19
      // becomes a dot, so all 32 bytes sent are text.
      const int used = std::snprintf(text, sizeof text, "netpeer %010ld ", sent);
      text[used] = '.';
      if (conn->SendReliable(0, reinterpret_cast<const uint8_t*>(text), kMessageSize) < 0) break;
      ++sent;
    }
    serviceConnection(conn, 10, [&](int32_t, std::span<const uint8_t> m) {
      const std::string text(m.begin(), m.end());
      long n = -1;
      // An echo of the wrong size or number marks the run unsound and does not advance inOrder, so
      // a repeat or a gap shows up here.
      if (m.size() != kMessageSize || std::sscanf(text.c_str(), "netpeer %ld", &n) != 1 || n != inOrder) {
        sound = false;
        return;
      }
      ++inOrder;
    });
  }
  conn->Flush();
  int32_t srtt = 0;
  conn->GetStats(&srtt, nullptr, nullptr, nullptr);
  if (sound)
    std::printf("delivered %ld/%ld in order, once\n", inOrder, count);
  else
    std::printf("delivered %ld/%ld, some out of order or repeated\n", inOrder, count);
  std::printf("srtt %d ms, resends %u\n", srtt, conn->TotalResends());
  if (conn->State() == CONN::kStateClosed) std::fprintf(stderr, "netpeer: %s\n", CONN::ErrorText());
  // Success needs every echo, each one in order and none unexpected.
  const bool ok = sound && inOrder == count;
  CONN::Destroy(conn);
  NetLibraryShutdown();
  return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "serve") == 0) return serve(argc, argv);
  if (argc >= 2 && std::strcmp(argv[1], "send") == 0) return send(argc, argv);
  return usage();
}
