// A game server for tests and people: serves one client on 127.0.0.1.
//   testserver --port P [--pair P2 [--script2 FILE]] [--key K] [--script FILE] [--quiet S]
//              [--loss P --dup P --reorder P --seed S]
// The link options are faults of what the server sends (percentages of its
// datagrams lost, duplicated, reordered), as netpeer's.
// Prints a line for every packet the client sends ("recv logon key=alpha
// version=17") and plays a script of server packets, one a line ('#' starts
// a comment):
//   assign ID FIRST LAST       the player's id and object id range
//   newbot ID TEAM NAME CLASS  a pod joins
//   drop ID X Y Z              the pod is dropped in
//   chat SENDER TYPE TEXT...   a chat line (sender -1: the server)
//   config NAME VALUE          a privileged console line
//   timeleft SECONDS
//   score A B C D              the player's four counters (credits, rates, score)
//   scoreline POINTS MULT TEXT a score line (multiplier in tenths)
//   counter ID VALUE           a pod's single counter (bounty)
//   pair ID A B                a pod's counter pair
//   player KEY X Y FONT COLOUR TEXT...  a text of the power panel's page
//   territory CELL VALUE ...   territory cells (0..80) and their owners
//   packet HEX...              any bytes as one packet
//   big SIZE                   a server chat line "BIG<SIZE>xxx..." whose
//                              packet is SIZE bytes, sent raw (below)
//   wait MS                    pause the script
//   await WORD [N]             pause the script until the client has sent
//                              N (default 1) packets whose lines start with
//                              WORD ("robot": its pod plays)
//   awaitpeer WORD [N]         the same for the packets of the other client
//                              of a paired run
//   hostile                    short, overlong, unterminated and out-of-range
//                              packets of every type, and malformed datagrams
// Packets longer than the connection's own send path takes (324 bytes)
// leave raw: one datagram holding the one message, as a server that fills
// its datagrams would send it. A datagram holds at most 500 bytes after its
// header, so 484 is the longest packet that can arrive; longer ones are
// sent all the same and the client must drop them.
//   silent                     send nothing more
// Without a script: ASSIGN (id 1), the player's NEWBOT, the drop-in and a
// chat line.
// With --pair P2 a second client is served on port P2 (--script2 FILE for
// its script) and each client's pod state goes on to the other as the
// server's robot packet, so that each sees the other's pod play. Without
// scripts the first client is player 1 ("alpha", team 0, dropped at 0 0 0)
// and the second player 2 ("beta", team 1, dropped at 0 0 -8000); each
// knows both pods. Once the script has run, a time-left packet goes out every
// second until `silent`. The server ends when the connection closes or
// nothing has gone either way for the quiet time (default 30 s).
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "client/net/conn.h"
#include "client/net/game_packets.h"
#include "tests/support/net_sim.h"

using namespace net;

namespace {

using Bytes = std::vector<uint8_t>;

// What one datagram can carry after its header and the message's own.
constexpr int kLongestPacket = Datagram::kPayloadLimit - Datagram::kMessageHeader;

int usage() {
  std::fprintf(stderr,
               "usage: testserver --port P [--pair P2 [--script2 FILE]] [--key K] [--script FILE] "
               "[--quiet S] [--loss P --dup P --reorder P --seed S]\n");
  return 2;
}

template <typename Record>
Bytes encode(Record r) {
  PacketBuffer b;
  WritePacket(b, std::move(r));
  return Bytes(b.Data(), b.Data() + b.Length());
}

// --- What the client sends ------------------------------------------------

std::string describe(const uint8_t* data, size_t length) {
  PacketBuffer b;
  if (!b.StartReading(data, length)) return "bad length=" + std::to_string(length);
  char line[1200];
  auto read = [&](auto record, auto&& print) {
    if (!ReadPacket(b, record)) {
      std::snprintf(line, sizeof line, "short type=%d length=%zu", b.Type(), length);
      return;
    }
    print(record);
  };
  switch (b.Type()) {
    case LogonPacket::kType:
      read(LogonPacket{}, [&](const LogonPacket& p) {
        std::snprintf(line, sizeof line, "logon key=%s version=%u", p.key.c_str(), p.version);
      });
      break;
    case RobotStatePacket::kType:
      read(RobotStatePacket{}, [&](const RobotStatePacket& p) {
        std::snprintf(line, sizeof line, "robot id=%u time=%u pos=%d,%d,%d", p.id, p.time,
                      int32_t(p.x), int32_t(p.y), int32_t(p.z));
      });
      break;
    case ActionPacket::kType:
      read(ActionPacket{}, [&](const ActionPacket& p) {
        std::snprintf(line, sizeof line, "action id=%u action=%u type=%u", p.id, p.action, p.type);
      });
      break;
    case DamagePacket::kType:
      read(DamagePacket{}, [&](const DamagePacket& p) {
        std::snprintf(line, sizeof line, "damage value=%u target=%u kind=%u", p.value, p.target,
                      p.type);
      });
      break;
    case ChatOutPacket::kType:
      read(ChatOutPacket{}, [&](const ChatOutPacket& p) {
        std::snprintf(line, sizeof line, "chat to=%u type=%u text=%s", p.to, p.chatType,
                      p.text.c_str());
      });
      break;
    case EjectPacket::kType:
      read(EjectPacket{}, [&](const EjectPacket& p) {
        std::snprintf(line, sizeof line, "eject bay=%u", p.bay);
      });
      break;
    case UseModBayPacket::kType:
      read(UseModBayPacket{}, [&](const UseModBayPacket& p) {
        std::snprintf(line, sizeof line, "usemod bay=%u", p.bay);
      });
      break;
    case ExplosionPacket::kType:
      read(ExplosionPacket{}, [&](const ExplosionPacket& p) {
        std::snprintf(line, sizeof line, "explosion value=%u pos=%d,%d,%d", p.value, int32_t(p.x),
                      int32_t(p.y), int32_t(p.z));
      });
      break;
    case StatusValuePacket::kType:
      read(StatusValuePacket{}, [&](const StatusValuePacket& p) {
        std::snprintf(line, sizeof line, "status value=%u", p.value);
      });
      break;
    case AckPacket::kType:
      read(AckPacket{}, [&](const AckPacket& p) {
        std::snprintf(line, sizeof line, "ack id=%u value=%u", p.ackId, p.value);
      });
      break;
    default:
      std::snprintf(line, sizeof line, "packet type=%d length=%zu", b.Type(), length);
      break;
  }
  return line;
}

// A server chat line whose packet is exactly size bytes (at least 11).
Bytes bigChat(size_t size) {
  ChatPacket p;
  p.sender = 0xFFFFFFFFu;
  p.text = "BIG" + std::to_string(size);
  p.text.resize(std::max<size_t>(size, 11) - 7, 'x');
  return encode(p);
}

// --- The hostile set ---------------------------------------------------------

// A well-formed packet of every server type, with its texts and lists long.
std::vector<Bytes> everyType() {
  const std::string name(40, 'N');
  std::vector<Bytes> all;
  all.push_back(encode(RobotLongPacket{}));
  all.push_back(encode(RobotShortPacket{}));
  all.push_back(encode(NewBotPacket{1, 0, name, 2, name}));
  all.push_back(encode(DropRobotPacket{1, 0, 0, 0}));
  all.push_back(encode(ActionPacket{1, 5, 0}));
  all.push_back(encode(DestroyPacket{}));
  all.push_back(encode(CreatePacket{}));
  all.push_back(encode(CreateBulletPacket{}));
  all.push_back(encode(UpdatePacket{}));
  all.push_back(encode(OwnStatusPacket{}));
  all.push_back(encode(SetBayPacket{}));
  all.push_back(encode(GuppyDestPacket{}));
  all.push_back(encode(LogoutPacket{}));
  all.push_back(encode(ChatPacket{1, 0, name}));
  all.push_back(encode(WeatherPacket{}));
  all.push_back(encode(TurretHintPacket{}));
  all.push_back(encode(ConfigValuePacket{name, name}));
  all.push_back(encode(AllowedModulesPacket{Bytes(40, 250)}));
  all.push_back(encode(TerritoryPacket{Bytes(40, 200)}));
  all.push_back(encode(PodCountersPacket{Bytes(20, 40), std::vector<uint32_t>(5, 7)}));
  all.push_back(encode(ScorePacket{}));
  all.push_back(encode(ScoreReceivedPacket{0xFFFFFFFFu, 255, name}));
  all.push_back(encode(Unused29Packet{}));
  all.push_back(encode(TimeLeftPacket{}));
  all.push_back(encode(Unused31Packet{}));
  all.push_back(encode(JumpPacket{}));
  all.push_back(encode(PodStatusPacket{}));
  all.push_back(encode(PlayerEntryPacket{}));
  all.push_back(encode(CounterPairsPacket{Bytes(30, 40), Bytes(3, 9), Bytes(7, 9)}));
  all.push_back(encode(ClassChangePacket{}));
  return all;
}

std::vector<Bytes> hostilePackets() {
  std::vector<Bytes> out;
  for (const Bytes& p : everyType()) {
    for (size_t n = 1; n < p.size(); ++n) out.emplace_back(p.begin(), p.begin() + long(n));
    for (size_t size : {size_t(kLongestPacket), size_t(1024)}) {
      Bytes overlong = p;
      overlong.resize(size, 0xEE);
      out.push_back(overlong);
    }
    // Unterminated: every byte after the type non-zero to the end.
    Bytes open(p.size() + 40, 'A');
    open[0] = p[0];
    out.push_back(open);
    // Out of range: every field at its largest.
    Bytes high(p.size(), 0xFF);
    high[0] = p[0];
    out.push_back(high);
  }
  // Types no case reads, and the largest packet.
  for (int type : {0, 7, 13, 15, 16, 21, 33, 37, 39, 200, 255}) out.push_back(Bytes(9, uint8_t(type)));
  out.push_back(Bytes(kLongestPacket, 11));
  out.push_back(Bytes(1024, 11));
  return out;
}

std::vector<Bytes> malformedDatagrams() {
  std::vector<Bytes> out;
  out.push_back(Bytes{});
  out.push_back(Bytes{0});
  out.push_back(Bytes(3, 0xFF));
  out.push_back(Bytes(64, 0));
  out.push_back(Bytes(84, 0xAB));
  out.push_back(Bytes(349, 0x5A));
  Bytes counting(200);
  for (size_t i = 0; i < counting.size(); ++i) counting[i] = uint8_t(i * 37);
  out.push_back(counting);
  return out;
}

// --- The script ---------------------------------------------------------------

struct Step {
  enum Kind { kPacket, kWait, kAwait, kHostile, kSilent } kind = kPacket;
  Bytes bytes;
  uint32_t ms = 0;
  std::string word;  // kAwait
  uint32_t count = 1;  // kAwait: how many such packets
  bool peer = false;   // kAwait: the other client's packets
};

bool parseHex(std::istringstream& in, Bytes& out) {
  std::string word;
  while (in >> word) {
    char* end = nullptr;
    const long v = std::strtol(word.c_str(), &end, 16);
    if (*end != 0 || v < 0 || v > 255) return false;
    out.push_back(uint8_t(v));
  }
  return !out.empty();
}

std::string rest(std::istringstream& in) {
  std::string text;
  std::getline(in >> std::ws, text);
  return text;
}

// False, with a message, on a line it cannot read.
bool parseLine(const std::string& line, std::vector<Step>& steps, std::string& problem) {
  std::istringstream in(line);
  std::string word;
  if (!(in >> word) || word[0] == '#') return true;
  Step step;
  bool ok = true;
  if (word == "assign") {
    AssignPacket p;
    ok = bool(in >> p.ownId >> p.first >> p.last);
    step.bytes = encode(p);
  } else if (word == "newbot") {
    NewBotPacket p;
    unsigned team = 0, podClass = 0;
    ok = bool(in >> p.id >> team >> p.name >> podClass);
    p.team = uint8_t(team);
    p.podClass = uint8_t(podClass);
    step.bytes = encode(p);
  } else if (word == "drop") {
    DropRobotPacket p;
    int32_t x = 0, y = 0, z = 0;
    ok = bool(in >> p.id >> x >> y >> z);
    p.x = uint32_t(x);
    p.y = uint32_t(y);
    p.z = uint32_t(z);
    step.bytes = encode(p);
  } else if (word == "chat") {
    ChatPacket p;
    int32_t sender = 0;
    unsigned type = 0;
    ok = bool(in >> sender >> type);
    p.sender = uint32_t(sender);
    p.chatType = uint8_t(type);
    p.text = rest(in);
    step.bytes = encode(p);
  } else if (word == "config") {
    ConfigValuePacket p;
    ok = bool(in >> p.name >> p.value);
    step.bytes = encode(p);
  } else if (word == "timeleft") {
    TimeLeftPacket p;
    ok = bool(in >> p.seconds);
    step.bytes = encode(p);
  } else if (word == "score") {
    ScorePacket p;
    int first = 0, second = 0, third = 0;
    ok = bool(in >> first >> second >> third >> p.fourth);
    p.first = int16_t(first);
    p.second = int8_t(second);
    p.third = int8_t(third);
    step.bytes = encode(p);
  } else if (word == "scoreline") {
    ScoreReceivedPacket p;
    unsigned multiplier = 0;
    ok = bool(in >> p.points >> multiplier);
    p.multiplier = uint8_t(multiplier);
    p.text = rest(in);
    step.bytes = encode(p);
  } else if (word == "counter") {
    PodCountersPacket p;
    unsigned id = 0;
    uint32_t value = 0;
    ok = bool(in >> id >> value);
    p.ids = {uint8_t(id + 1)};
    p.values = {value + 1};
    step.bytes = encode(p);
  } else if (word == "pair") {
    CounterPairsPacket p;
    unsigned id = 0, a = 0, b = 0;
    ok = bool(in >> id >> a >> b);
    p.ids = {uint8_t(id + 1)};
    p.first = {uint8_t(a + 1)};
    p.second = {uint8_t(b + 1)};
    step.bytes = encode(p);
  } else if (word == "player") {
    PlayerEntryPacket p;
    unsigned key = 0, x = 0, y = 0, font = 0, colour = 0;
    ok = bool(in >> key >> x >> y >> font >> colour);
    p.b1 = uint8_t(key);
    p.b4 = uint8_t(x);
    p.b5 = uint8_t(y);
    p.b3 = uint8_t(font);
    p.b2 = uint8_t(colour);
    p.name = rest(in);
    step.bytes = encode(p);
  } else if (word == "territory") {
    TerritoryPacket p;
    unsigned cell = 0, value = 0;
    while (in >> cell >> value) {
      p.cells.push_back(uint8_t(cell + 1));
      p.cells.push_back(uint8_t(value + 1));
    }
    ok = !p.cells.empty();
    step.bytes = encode(p);
  } else if (word == "packet") {
    ok = parseHex(in, step.bytes);
  } else if (word == "big") {
    size_t size = 0;
    ok = bool(in >> size) && size >= 11 && size <= 4096;
    if (ok) step.bytes = bigChat(size);
  } else if (word == "wait") {
    step.kind = Step::kWait;
    ok = bool(in >> step.ms);
  } else if (word == "await" || word == "awaitpeer") {
    step.kind = Step::kAwait;
    step.peer = word == "awaitpeer";
    ok = bool(in >> step.word);
    if (ok && !(in >> step.count)) step.count = 1;
  } else if (word == "hostile") {
    step.kind = Step::kHostile;
  } else if (word == "silent") {
    step.kind = Step::kSilent;
  } else {
    ok = false;
  }
  if (!ok) {
    problem = "cannot read: " + line;
    return false;
  }
  steps.push_back(std::move(step));
  return true;
}

std::vector<Step> scriptOf(const std::vector<std::string>& lines) {
  std::vector<Step> steps;
  std::string problem;
  for (const std::string& line : lines) parseLine(line, steps, problem);
  return steps;
}

// The two players of a paired run, each seeing its own pod first.
std::vector<Step> pairScript(int player) {
  const std::string alpha = "newbot 1 0 alpha 2", beta = "newbot 2 1 beta 2";
  const std::string dropAlpha = "drop 1 0 0 0", dropBeta = "drop 2 0 0 -8000";
  if (player == 1)
    return scriptOf({"assign 1 100 199", alpha, beta, dropAlpha, dropBeta,
                     "chat -1 0 Welcome to the test server."});
  return scriptOf({"assign 2 200 299", beta, alpha, dropBeta, dropAlpha,
                   "chat -1 0 Welcome to the test server."});
}

std::vector<Step> defaultScript(const std::string& key) {
  std::vector<Step> steps;
  std::string problem;
  for (const std::string& line :
       {std::string("assign 1 100 199"), "newbot 1 0 " + key + " 2", std::string("drop 1 0 0 0"),
        std::string("chat -1 0 Welcome to the test server.")})
    parseLine(line, steps, problem);
  return steps;
}

struct Server {
  CONN* conn = nullptr;
  bool silent = false;
  uint32_t sent = 0;
  uint32_t lastSend = 0;
  std::map<std::string, uint32_t> heard;  // first words of the client's packets so far

  void send(const Bytes& bytes) {
    if (silent || bytes.empty()) return;
    if (bytes.size() > size_t(Datagram::kMaxMessageData)) {
      sendRaw(bytes);
      return;
    }
    if (conn->SendReliable(0, bytes.data(), int32_t(bytes.size())) >= 0) ++sent;
    lastSend = NetNow();
  }
  // The packet as the next message on channel 0, sent once in a datagram
  // of its own. A one-byte packet the client ignores then takes the same
  // sequence number through the connection, so that both ends count on
  // together (the client drops it as a repeat, or takes it in place of the
  // packet when that datagram was too long to read).
  void sendRaw(const Bytes& bytes) {
    // Room for the filler: nothing queued, and its slot free.
    for (;;) {
      if (conn->State() != CONN::kStateConnected) return;
      const Channel& ch = conn->ChannelAt(0);
      if (conn->Queued() == 0 && !ch.send[ch.nextSend % ch.window].held) break;
      service(5);
    }
    conn->Flush();
    const Channel& ch = conn->ChannelAt(0);
    MessageBlock block;
    block.sequence = ch.nextSend;
    block.previousReliable = ch.lastReliableSent;
    block.data = bytes;
    // An old serial: parsed as any other, and no loss counted for it.
    const Bytes datagram = rawMessageDatagram(0, block);
    if (conn->Transport()->Send(datagram.data(), int32_t(datagram.size())) == 0) ++sent;
    const uint8_t filler = 21;
    conn->Send(0, &filler, 1);
    conn->Flush();
    lastSend = NetNow();
  }
  // Since anything last went either way.
  uint32_t quietFor(uint32_t now) const {
    const uint32_t delivered = now - conn->Stats().LastDelivery();
    const uint32_t sentAgo = now - lastSend;
    return delivered < sentAgo ? delivered : sentAgo;
  }
  void service(uint32_t ms) {
    serviceConnection(conn, ms, [this](int32_t, std::span<const uint8_t> m) {
      const std::string line = describe(m.data(), m.size());
      std::printf("recv %s\n", line.c_str());
      std::fflush(stdout);
      ++heard[line.substr(0, line.find(' '))];
      if (peer) peer->relayRobot(m);
    });
  }
  // The other client's pod state, as the server's robot packet (the two
  // forms share their layout), in order with the rest of the script's
  // packets on the one channel.
  void relayRobot(std::span<const uint8_t> m) {
    PacketBuffer b;
    if (!b.StartReading(m.data(), m.size()) || b.Type() != RobotStatePacket::kType) return;
    if (conn->State() != CONN::kStateConnected || conn->Queued() >= 64) return;
    send(Bytes(m.begin(), m.end()));
  }
  // The client that the robot packets go on to (a paired run).
  Server* peer = nullptr;
  // Sends, servicing while the connection's queue is full.
  void sendAll(const std::vector<Bytes>& packets) {
    for (const Bytes& p : packets) {
      while (conn->State() == CONN::kStateConnected && conn->Queued() >= 64) service(5);
      if (conn->State() != CONN::kStateConnected) return;
      send(p);
    }
  }
};

}  // namespace

namespace {

// One client's connection and the script played to it.
struct Session {
  Server server;
  std::vector<Step> steps;
  size_t next = 0;
  uint32_t resumeAt = 0;
  uint32_t lastBeat = 0;
  bool ended = false;
  int status = 0;

  bool awaiting() const {
    if (next >= steps.size() || steps[next].kind != Step::kAwait) return false;
    const Step& step = steps[next];
    // Without a second client nothing it sends ever comes.
    if (step.peer && !server.peer) return true;
    const auto& heard = step.peer ? server.peer->heard : server.heard;
    return !heard.count(step.word) || heard.at(step.word) < step.count;
  }
  // Plays what is due of the script; false once the session has ended.
  bool step(uint32_t quietMs) {
    if (ended) return false;
    CONN* conn = server.conn;
    if (conn->State() == CONN::kStateClosed) {
      std::fprintf(stderr, "testserver: %s\n", CONN::ErrorText());
      status = conn->Stats().LastDelivery() ? 0 : 1;
      ended = true;
      return false;
    }
    const uint32_t now = NetNow();
    // A client still loading sends nothing: while the script awaits its
    // first packet of a kind, the server gives it two minutes.
    if (server.quietFor(now) > (awaiting() ? std::max(quietMs, 120000u) : quietMs)) {
      ended = true;
      return false;
    }
    while (next < steps.size() && int32_t(now - resumeAt) >= 0 && !awaiting()) {
      const Step& step = steps[next++];
      switch (step.kind) {
        case Step::kPacket:
          server.send(step.bytes);
          break;
        case Step::kWait:
          resumeAt = now + step.ms;
          break;
        case Step::kAwait:
          break;
        case Step::kHostile:
          server.sendAll(hostilePackets());
          for (const Bytes& d : malformedDatagrams())
            conn->Transport()->Send(d.data(), int32_t(d.size()));
          std::printf("testserver: hostile set sent\n");
          break;
        case Step::kSilent:
          server.silent = true;
          std::printf("testserver: silent\n");
          break;
      }
      std::fflush(stdout);
    }
    if (next == steps.size() && now - lastBeat >= 1000) {
      lastBeat = now;
      server.send(encode(TimeLeftPacket{3600}));
    }
    return true;
  }
};

bool readScript(const std::string& file, std::vector<Step>& steps) {
  std::ifstream in(file);
  if (!in) {
    std::fprintf(stderr, "testserver: cannot open %s\n", file.c_str());
    return false;
  }
  std::string line, problem;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (!parseLine(line, steps, problem)) {
      std::fprintf(stderr, "testserver: %s\n", problem.c_str());
      return false;
    }
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  long port = -1, port2 = -1, quiet = 30;
  std::string key = "alpha", scriptFile, scriptFile2;
  LinkFaults faults;
  for (int i = 1; i < argc; ++i) {
    const std::string name = argv[i];
    if (i + 1 >= argc) return usage();
    const char* value = argv[++i];
    char* end = nullptr;
    if (name == "--port" || name == "--pair") {
      long& p = name == "--port" ? port : port2;
      p = std::strtol(value, &end, 10);
      if (*end != 0 || p < 0 || p > 65535) return usage();
    } else if (name == "--quiet") {
      quiet = std::strtol(value, &end, 10);
      if (*end != 0 || quiet < 1) return usage();
    } else if (name == "--key") {
      key = value;
    } else if (name == "--script") {
      scriptFile = value;
    } else if (name == "--script2") {
      scriptFile2 = value;
    } else if (name == "--loss" || name == "--dup" || name == "--reorder" || name == "--seed") {
      const long n = std::strtol(value, &end, 10);
      if (*end != 0 || n < 0 || n > (name == "--seed" ? 0x7FFFFFFF : 100)) return usage();
      if (name == "--loss") faults.lossPercent = int(n);
      if (name == "--dup") faults.duplicatePercent = int(n);
      if (name == "--reorder") faults.reorderPercent = int(n);
      if (name == "--seed") faults.seed = uint32_t(n);
    } else {
      return usage();
    }
  }
  if (port < 0) return usage();
  const bool paired = port2 >= 0;

  Session sessions[2];
  const int count = paired ? 2 : 1;
  for (int k = 0; k < count; ++k) {
    const std::string& file = k == 0 ? scriptFile : scriptFile2;
    if (!file.empty()) {
      if (!readScript(file, sessions[k].steps)) return 1;
    } else {
      sessions[k].steps = paired ? pairScript(k + 1) : defaultScript(key);
    }
  }

  NetLibraryStart();
  installLossyLinks(faults);
  for (int k = 0; k < count; ++k) {
    const std::string local = "udp://127.0.0.1:" + std::to_string(k == 0 ? port : port2);
    sessions[k].server.conn = CONN::Listen(local.c_str(), key.c_str(), AcceptOptions{});
    if (!sessions[k].server.conn) {
      std::fprintf(stderr, "testserver: %s\n", CONN::ErrorText());
      for (int j = 0; j < k; ++j) CONN::Destroy(sessions[j].server.conn);
      NetLibraryShutdown();
      return 1;
    }
  }
  if (paired) {
    sessions[0].server.peer = &sessions[1].server;
    sessions[1].server.peer = &sessions[0].server;
  }
  for (int k = 0; k < count; ++k)
    std::printf("testserver: serving on 127.0.0.1:%u\n",
                sessions[k].server.conn->Transport()->LocalPort());
  std::fflush(stdout);

  const uint32_t quietMs = uint32_t(quiet) * 1000u;
  // Wait for the clients and their logons before the scripts start.
  // A client that has logged on is serviced on while the other one comes.
  for (;;) {
    bool waiting = false;
    for (int k = 0; k < count; ++k)
      waiting = waiting || sessions[k].server.conn->State() == CONN::kStateWaiting;
    if (!waiting) break;
    for (int k = 0; k < count; ++k) sessions[k].server.service(paired ? 10 : 20);
  }
  const uint32_t start = NetNow();
  for (int k = 0; k < count; ++k) sessions[k].lastBeat = start;
  for (;;) {
    bool running = false;
    for (int k = 0; k < count; ++k) {
      if (sessions[k].ended) continue;
      sessions[k].server.service(paired ? 5 : 10);
      running = sessions[k].step(quietMs) || running;
    }
    if (!running) break;
  }
  int status = 0;
  uint32_t sent = 0;
  for (int k = 0; k < count; ++k) {
    status = std::max(status, sessions[k].status);
    sent += sessions[k].server.sent;
  }
  std::printf("testserver: sent %u packets\n", sent);
  for (int k = 0; k < count; ++k) CONN::Destroy(sessions[k].server.conn);
  NetLibraryShutdown();
  return status;
}
