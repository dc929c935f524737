// Connections over real sockets on 127.0.0.1 with the real clock, and the
// netpeer program at both ends.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/net/comm.h"
#include "client/net/conn.h"
#include "client/net/game_events.h"
#include "platform/net/net.h"
#include "tests/client/net/recording_game.h"
#include "tests/support/net_sim.h"

// Passed to `posix_spawn` so that the child programs inherit the test's environment.
extern char** environ;

namespace {

uint16_t freePort() {
  platform::net::Socket s = platform::net::openSocket(platform::net::SocketKind::kDatagram);
  EXPECT_TRUE(platform::net::bindSocket(s, {0x7F000001u, 0}));
  const uint16_t port = platform::net::localAddress(s)->port;
  platform::net::closeSocket(s);
  return port;
}

// Runs step until done() holds or a generous ceiling of wall time passes: a
// loaded machine may need many more turns than an idle one.
template <typename Step, typename Done>
bool until(Step step, Done done, uint32_t ceilingMs = 30000) {
  // Unsigned subtraction of the start time gives the elapsed time even if the millisecond counter
  // wraps.
  const uint32_t start = platform::net::monotonicMilliseconds();
  while (!done()) {
    // Returns false on timeout. Callers ignore this, but their own checks then fail.
    if (platform::net::monotonicMilliseconds() - start > ceilingMs) return false;
    step();
  }
  return true;
}

// poll() as usual, but 2 s after the start the accepting side opens on the
// port and takes part in every wait from then on.
class LateServerWait : public NetWait {
 public:
  // `start_` is taken at construction, so the delay counts from when the wait object is made.
  explicit LateServerWait(uint16_t port, uint32_t delayMs = 2000) : port_(port), delay_(delayMs) {}
  int wait(uint32_t ms, std::span<TRANS* const> transports, std::span<bool> ready) override {
    // `nested_` keeps a wait that starts while the server is being serviced from servicing it
    // again; such a wait only polls.
    if (!nested_) {
      nested_ = true;
      // The server opens once, and only when none has been set, which is why tests that set
      // `server` themselves never get a second one.
      if (server == nullptr && platform::net::monotonicMilliseconds() - start_ >= delay_) {
        const std::string local = "udp://127.0.0.1:" + std::to_string(port_);
        server = CONN::Listen(local.c_str(), "alpha", AcceptOptions{});
      }
      if (server != nullptr)
        serviceConnection(server, 0, [this](int32_t, std::span<const uint8_t> m) {
          got.emplace_back(m.begin(), m.end());
        });
      nested_ = false;
    }
    // Caps each wait at 20 ms, so the server is serviced at least that often even while the client
    // asks for a long wait.
    return NetPollWait().wait(std::min<uint32_t>(ms, 20), transports, ready);
  }

  CONN* server = nullptr;
  std::vector<std::string> got;

 private:
  uint16_t port_;
  uint32_t delay_;
  uint32_t start_ = platform::net::monotonicMilliseconds();
  bool nested_ = false;
};

TEST(ConnLoopback, AcceptingSideHoldsWhatItSendsUntilAsked) {
  // Port 0 and a server set right away mean the late opening never fires.
  LateServerWait wait(0);
  ASSERT_TRUE(NetLibraryStart(nullptr, &wait));
  wait.server = CONN::Listen("udp://127.0.0.1:0", "alpha", AcceptOptions{});
  ASSERT_NE(wait.server, nullptr) << CONN::ErrorText();
  const uint8_t early[5] = {'e', 'a', 'r', 'l', 'y'};
  // Both sends return 0 before any peer exists. Only the reliable one is held in the queue, which
  // stays at 1 after the flush.
  EXPECT_EQ(wait.server->SendReliable(0, early, 5), 0);
  EXPECT_EQ(wait.server->Send(0, early, 5), 0);
  wait.server->Flush();
  EXPECT_EQ(wait.server->State(), CONN::kStateWaiting);
  EXPECT_EQ(wait.server->Queued(), 1u);

  const std::string address = "udp://127.0.0.1:" + std::to_string(wait.server->Transport()->LocalPort());
  CONN* client = CONN::Create(address.c_str(), "alpha");
  ASSERT_NE(client, nullptr) << CONN::ErrorText();
  std::string got;
  // The client's first receipt must be the held reliable message, "early".
  until(
      [&] {
        // `PollAll` takes a list that ends with a null pointer.
        CONN* list[2] = {client, nullptr};
        CONN::PollAll(10, list);
        NetRunTimers();
        uint8_t buffer[64];
        int32_t channel = 0;
        const int32_t n = client->RecieveNext(&channel, buffer, sizeof buffer);
        if (n > 0) got.assign(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
      },
      [&] { return !got.empty(); });
  EXPECT_EQ(got, "early");
  NetLibraryShutdown();
}

TEST(ConnLoopback, AcceptingSideKeepsToTheFirstPeerThatAsked) {
  LateServerWait wait(0);
  ASSERT_TRUE(NetLibraryStart(nullptr, &wait));
  wait.server = CONN::Listen("udp://127.0.0.1:0", "alpha", AcceptOptions{});
  ASSERT_NE(wait.server, nullptr);
  const uint16_t port = wait.server->Transport()->LocalPort();
  platform::net::Socket stranger = platform::net::openSocket(platform::net::SocketKind::kDatagram);
  ASSERT_TRUE(platform::net::bindSocket(stranger, {0x7F000001u, 0}));
  // Non-blocking, so the final `receiveFrom` reports `kWouldBlock` instead of hanging when no
  // reply arrives.
  ASSERT_TRUE(platform::net::setNonBlocking(stranger));
  // Datagrams before any request connect nobody; an empty one kills nothing.
  const std::vector<uint8_t> junk(40, 0), empty;
  platform::net::sendBytesTo(stranger, junk, {0x7F000001u, port});
  platform::net::sendBytesTo(stranger, empty, {0x7F000001u, port});

  const std::string address = "udp://127.0.0.1:" + std::to_string(port);
  CONN* client = CONN::Create(address.c_str(), "alpha");
  ASSERT_NE(client, nullptr) << CONN::ErrorText();
  // The stranger asks too, later: no reply, and the peer stays.
  std::vector<uint8_t> request(64, 0);
  std::memcpy(request.data(), "alpha", 5);
  platform::net::sendBytesTo(stranger, request, {0x7F000001u, port});
  // Thirty rounds of 10 ms polling give the server time to take in the stranger's request.
  for (int i = 0; i < 30; ++i) {
    CONN* list[2] = {wait.server, nullptr};
    CONN::PollAll(10, list);
    NetRunTimers();
  }
  uint8_t buffer[128];
  EXPECT_EQ(platform::net::receiveFrom(stranger, buffer).code, platform::net::NetCode::kWouldBlock);
  // The server's peer must still be the client's own socket port, not the stranger's.
  EXPECT_EQ(wait.server->Transport()->PeerPort(), platform::net::localAddress(
      client->Transport()->Link()->socket())->port);
  EXPECT_NE(wait.server->State(), CONN::kStateClosed);
  platform::net::closeSocket(stranger);
  NetLibraryShutdown();
}

TEST(ConnLoopback, ServerStartedTwoSecondsLateIsReached) {
  const uint16_t port = freePort();
  LateServerWait wait(port);
  ASSERT_TRUE(NetLibraryStart(nullptr, &wait));
  const uint32_t start = platform::net::monotonicMilliseconds();
  const std::string address = "udp://127.0.0.1:" + std::to_string(port);
  // `Create` returns only after at least 2000 ms, so it keeps trying while the wait object opens
  // the late server.
  CONN* client = CONN::Create(address.c_str(), "alpha");
  ASSERT_NE(client, nullptr) << CONN::ErrorText();
  EXPECT_GE(platform::net::monotonicMilliseconds() - start, 2000u);
  const uint8_t hello[5] = {'h', 'e', 'l', 'l', 'o'};
  ASSERT_EQ(client->SendReliable(0, hello, 5), 0);
  client->Flush();
  until(
      [&] {
        CONN* list[2] = {client, nullptr};
        CONN::PollAll(10, list);
        NetRunTimers();
      },
      [&] { return !wait.got.empty(); });
  EXPECT_EQ(wait.got, std::vector<std::string>{"hello"});
  // Connections are destroyed before the library shuts down.
  CONN::DestroyAll();
  NetLibraryShutdown();
}

// A child program whose standard output is read through a pipe.
struct Child {
  pid_t pid = -1;
  int out = -1;
};

// The child's standard output is joined to the pipe's write end, and the read end is closed in the
// child. On a pipe failure the returned `Child` keeps pid -1.
Child spawn(const std::vector<std::string>& args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  Child child;
  // `posix_spawn` does not search `PATH`, so `argv[0]` must be a full path, as `kNetpeer` is.
  if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  // The parent closes its copy of the write end, so a read sees end of file once the child exits.
  close(fds[1]);
  child.out = fds[0];
  return child;
}

// Reads until the text holds `until` (or the pipe closes, or time is up).
std::string readUntil(int fd, const std::string& until, int timeoutMs) {
  std::string text;
  const uint32_t start = platform::net::monotonicMilliseconds();
  while (text.find(until) == std::string::npos) {
    // The time left is worked out again on each turn, so all the waits together stay within
    // `timeoutMs`.
    const int left = timeoutMs - static_cast<int>(platform::net::monotonicMilliseconds() - start);
    if (left <= 0) break;
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, left) <= 0) break;
    char buffer[256];
    const ssize_t n = read(fd, buffer, sizeof buffer);
    if (n <= 0) break;
    text.append(buffer, static_cast<size_t>(n));
  }
  return text;
}

uint16_t servedPort(const Child& server) {
  // The server's first output line ends with ":port". Without a colon the result is 0, and callers
  // treat 0 as a failure.
  const std::string line = readUntil(server.out, "\n", 10000);
  const size_t colon = line.rfind(':');
  return colon == std::string::npos ? 0 : static_cast<uint16_t>(std::stoi(line.substr(colon + 1)));
}

// The server must still be running (no crash, no sanitizer report); then it
// is stopped.
void stopServer(Child& server) {
  int status = 0;
  // `WNOHANG` returns 0 while the child is still running, which is what shows the server did not
  // end early.
  EXPECT_EQ(waitpid(server.pid, &status, WNOHANG), 0) << "the server ended early";
  kill(server.pid, SIGTERM);
  waitpid(server.pid, &status, 0);
  close(server.out);
}

// Checks every 10 ms. After the timeout the child is killed with `SIGKILL` and the result is -1; a
// child that ended on a signal also gives -1.
int finish(Child& child, int timeoutMs) {
  int status = 0;
  const uint32_t start = platform::net::monotonicMilliseconds();
  while (waitpid(child.pid, &status, WNOHANG) == 0) {
    if (static_cast<int>(platform::net::monotonicMilliseconds() - start) > timeoutMs) {
      kill(child.pid, SIGKILL);
      waitpid(child.pid, &status, 0);
      return -1;
    }
    usleep(10000);
  }
  close(child.out);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const std::string kNetpeer = std::string(VORANTIS_TEST_BIN_DIR) + "/netpeer";

TEST(Netpeer, ThousandMessagesUnderLossComeBackInOrderOnce) {
  // Both ends drop 5% of datagrams, with fixed seeds so every run sees the same losses.
  Child server = spawn({kNetpeer, "serve", "0", "alpha", "--loss", "5", "--seed", "1"});
  ASSERT_GT(server.pid, 0);
  const uint16_t port = servedPort(server);
  ASSERT_NE(port, 0);
  Child sender = spawn({kNetpeer, "send", "udp://127.0.0.1:" + std::to_string(port), "alpha",
                        "1000", "--loss", "5", "--seed", "2"});
  // Waits up to 240 s for the sender's report, which contains "resends".
  const std::string out = readUntil(sender.out, "resends", 240000);
  EXPECT_EQ(finish(sender, 10000), 0) << out;
  EXPECT_NE(out.find("delivered 1000/1000 in order, once\n"), std::string::npos) << out;
  stopServer(server);
}

TEST(Netpeer, ServerFloodedFromAThirdSocketCompletesTheTransfer) {
  Child server = spawn({kNetpeer, "serve", "0", "alpha", "--compress", "--window", "16"});
  ASSERT_GT(server.pid, 0);
  const uint16_t port = servedPort(server);
  ASSERT_NE(port, 0);
  Child sender = spawn({kNetpeer, "send", "udp://127.0.0.1:" + std::to_string(port), "alpha", "300"});
  ASSERT_GT(sender.pid, 0);
  // The flood starts once the sender holds the connection: the server takes
  // the first request naming its key, whoever sends it.
  std::string out = readUntil(sender.out, "connected", 20000);
  ASSERT_NE(out.find("connected"), std::string::npos);
  // Non-blocking, so reading the sender's output inside the flood loop never stalls the flood.
  fcntl(sender.out, F_SETFL, O_NONBLOCK);

  platform::net::Socket flood = platform::net::openSocket(platform::net::SocketKind::kDatagram);
  const platform::net::Ipv4Address to{0x7F000001u, port};
  uint32_t seed = 99;
  // A linear congruential generator with a fixed seed, so every run sends the same flood; each
  // call yields 15 bits.
  auto next = [&seed] { seed = seed * 214013u + 2531011u; return (seed >> 16) & 0x7FFF; };
  std::vector<uint8_t> request(64, 0), datagram;
  std::memcpy(request.data(), "alpha", 5);
  int status = 0;
  const uint32_t start = platform::net::monotonicMilliseconds();
  int sent = 0;
  // The flood goes on until the sender exits or 120 s pass.
  while (waitpid(sender.pid, &status, WNOHANG) == 0 &&
         platform::net::monotonicMilliseconds() - start < 120000) {
    for (int i = 0; i < 20; ++i, ++sent) {
      // A quarter of the datagrams are key requests, a quarter are zero-filled at 0 to 699 bytes,
      // and half are random at 10 to 409 bytes with the first two bytes cleared.
      switch (next() % 4) {
        case 0: datagram = request; break;  // another client asking for the key
        case 1: datagram.assign(next() % 700, 0); break;
        default: {
          // Headers with random words and blocks, and random bytes.
          datagram.assign(10 + next() % 400, 0);
          for (auto& b : datagram) b = static_cast<uint8_t>(next());
          datagram[0] = datagram[1] = 0;
        }
      }
      platform::net::sendBytesTo(flood, datagram, to);
    }
    char buffer[256];
    const ssize_t n = read(sender.out, buffer, sizeof buffer);
    if (n > 0) out.append(buffer, static_cast<size_t>(n));
    usleep(2000);
  }
  platform::net::closeSocket(flood);
  // Collects whatever output the sender still has.
  out += readUntil(sender.out, "resends", 2000);
  ASSERT_TRUE(WIFEXITED(status)) << out;
  EXPECT_EQ(WEXITSTATUS(status), 0) << out;
  EXPECT_NE(out.find("delivered 300/300 in order, once\n"), std::string::npos) << out;
  // At least one burst went out while the delivery ran (how many is the
  // machine's pace).
  EXPECT_GE(sent, 20);
  close(sender.out);
  stopServer(server);
}

// The client's own connect and statistics over a real socket to a netpeer
// that echoes every packet back.
TEST(CommLoopback, StatsAgeFromTheLastEchoOnTheRealClock) {
  Child server = spawn({kNetpeer, "serve", "0", "alpha"});
  ASSERT_GT(server.pid, 0);
  const uint16_t port = servedPort(server);
  ASSERT_NE(port, 0);
  // Reading the clock first does not take the library's start from the
  // connect.
  NetNow();
  RecordingGame game;
  std::vector<std::string> ended;
  net::CommHooks hooks;
  hooks.shutdown = [&ended](const char* reason, const char* detail, int) {
    ended.push_back(std::string(reason) + " / " + detail);
  };
  hooks.game = &game;
  net::CommSetHooks(hooks);
  // This guard calls `CommShutdown` even if an `ASSERT` returns early; in the normal path it runs
  // again after the explicit call near the end.
  struct Shutdown {
    ~Shutdown() { net::CommShutdown(); }
  } shutdown;
  // `CommConnect` returns 1 when the connection is made.
  ASSERT_EQ(net::CommConnect("127.0.0.1", port, "alpha"), 1) << CONN::ErrorText();
  // The peer flushes its echo at the next datagram it takes in after 151 ms
  // (nothing flushes by the clock alone): the client keeps sending.
  const auto echo = [] {
    int turn = 0;
    bool got = false;
    return until(
        [&] {
          // A logon goes out every 30 turns, about every 300 ms, because the peer sends its echo
          // only when a new datagram arrives.
          if (turn++ % 30 == 0) net::SendLogon("alpha");
          got = net::CommReceive();
          if (!got) usleep(10000);
        },
        [&] { return got; });
  };
  ASSERT_TRUE(echo());
  uint32_t since = 0;
  net::CommGetStats(nullptr, &since, nullptr, nullptr);
  // Right after an echo, the time since the last receipt is small.
  EXPECT_LT(since, 500u);
  // After sleeping 1.2 s, the age must have grown by at least that much on the real clock, while
  // staying under 5000.
  usleep(1200000);
  net::CommGetStats(nullptr, &since, nullptr, nullptr);
  EXPECT_GE(since, 1200u);
  EXPECT_LT(since, 5000u);
  ASSERT_TRUE(echo());
  net::CommGetStats(nullptr, &since, nullptr, nullptr);
  EXPECT_LT(since, 500u);
  // The 1.2 s sleep alone puts the library's clock at 1200 ms or more.
  EXPECT_GE(NetNow(), 1200u);
  EXPECT_TRUE(ended.empty());
  net::CommShutdown();
  // The shutdown also stops the net library.
  EXPECT_FALSE(NetLibraryStarted());
  stopServer(server);
}

}  // namespace
