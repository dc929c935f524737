// unitsim: runs the world headless, single player, in the current
// directory (the sample world, whose game values it reads). One command a
// line on stdin, one line of output each; a bad line prints "error <why>".
//   set KEY VALUE                              ok
//   spawn TYPE X Y Z TEAM STATUS [SUBTYPE]     id N (-1 when refused)
//   step N                                     ok (N simulation steps)
//   unit ID                  unit ID TYPE X Y Z ALIVE VISIBLE, or unit ID gone
//   power X Z TEAM                             the tower energy there
//   influence X Z                              the four teams' fields
//   drop TYPE TEAM X Z                         queued or refused
// Types are codes or names (E_TOWER). Exit 0 at the end of input.
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "client/core/client_services.h"
#include "client/core/id_registry.h"
#include "client/core/message_system.h"
#include "client/core/timed_messages.h"
#include "client/core/type_codes.h"
#include "client/render/sin_cos_tables.h"
#include "client/sim/drop_requests.h"
#include "client/sim/tower_list.h"
#include "client/sim/unit.h"
#include "client/sim/world.h"
#include "client/util/game_values.h"

namespace {

struct Clock : ClientServices {
  uint32_t GameTicks() override { return ticks; }
  uint32_t ticks = 0;
};

bool parseInt(const std::string& s, int64_t lo, int64_t hi, int64_t* out) {
  if (s.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s.c_str(), &end, 0);
  if (errno != 0 || *end != '\0' || v < lo || v > hi) return false;
  *out = v;
  return true;
}

bool parseType(const std::string& s, int32_t* out) {
  int64_t v = 0;
  if (parseInt(s, 0, 100000, &v)) {
    *out = static_cast<int32_t>(v);
    return true;
  }
  const int32_t code = TypeCodeFromName(s.c_str());
  if (code <= 0) return false;
  *out = code;
  return true;
}

Unit* unitOf(int32_t id) {
  const IdEntry* e = IdRegistry::Find(id);
  if (!e) return nullptr;
  return static_cast<Unit*>(MessageSystem::objectOf(e->handle));
}

std::string run(const std::vector<std::string>& w, Clock& clock) {
  const std::string& cmd = w[0];
  int64_t a[6] = {};
  auto ints = [&](size_t first, size_t n) {
    for (size_t i = 0; i < n; ++i) {
      if (!parseInt(w[first + i], INT32_MIN, INT32_MAX, &a[i])) return false;
    }
    return true;
  };
  if (cmd == "set") {
    if (w.size() != 3) return "error usage: set KEY VALUE";
    return SetValueLine((w[1] + " " + w[2]).c_str()) ? "ok" : "error unknown or refused value";
  }
  if (cmd == "spawn") {
    if (w.size() != 7 && w.size() != 8) return "error usage: spawn TYPE X Y Z TEAM STATUS [SUBTYPE]";
    int32_t type = 0;
    if (!parseType(w[1], &type)) return "error bad type";
    if (!ints(2, 4)) return "error bad number";
    int64_t status = 0;
    if (!parseInt(w[6], INT32_MIN, UINT32_MAX, &status)) return "error bad status";
    int32_t subtype = 0;
    if (w.size() == 8 && !parseType(w[7], &subtype)) return "error bad subtype";
    const int32_t id = World::CreateEntity(
        type, subtype, -1, static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]),
        static_cast<int32_t>(a[2]), 0, 0, 0, -1, static_cast<uint32_t>(status),
        static_cast<int32_t>(a[3]));
    return "id " + std::to_string(id);
  }
  if (cmd == "step") {
    int64_t n = 0;
    if (w.size() != 2 || !parseInt(w[1], 0, 10000000, &n)) return "error usage: step N";
    for (int64_t i = 0; i < n; ++i) {
      ++clock.ticks;
      TimedMessages::DeliverDue();
      World::UpdateAll();
    }
    return "ok";
  }
  if (cmd == "unit") {
    if (w.size() != 2 || !ints(1, 1)) return "error usage: unit ID";
    const int32_t id = static_cast<int32_t>(a[0]);
    Unit* u = unitOf(id);
    if (!u) return "unit " + std::to_string(id) + " gone";
    const char* name = TypeCodeName(u->type);
    std::ostringstream out;
    out << "unit " << id << ' ' << (name ? name : std::to_string(u->type).c_str()) << ' '
        << u->position.x << ' ' << u->position.y << ' ' << u->position.z << ' '
        << int(u->alive) << ' ' << (u->Visible() ? 1 : 0);
    return out.str();
  }
  if (cmd == "power") {
    if (w.size() != 4 || !ints(1, 3)) return "error usage: power X Z TEAM";
    return std::to_string(TowerList::Power(static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]),
                                           static_cast<int32_t>(a[2]), 0, false));
  }
  if (cmd == "influence") {
    if (w.size() != 3 || !ints(1, 2)) return "error usage: influence X Z";
    int32_t out[4];
    TowerList::Influence(static_cast<int32_t>(a[0]), static_cast<int32_t>(a[1]), out);
    return std::to_string(out[0]) + " " + std::to_string(out[1]) + " " + std::to_string(out[2]) +
           " " + std::to_string(out[3]);
  }
  if (cmd == "drop") {
    int32_t type = 0;
    if (w.size() != 5 || !parseType(w[1], &type)) return "error usage: drop TYPE TEAM X Z";
    if (!ints(2, 3)) return "error bad number";
    const WorldPoint p{static_cast<int32_t>(a[1]), 0, static_cast<int32_t>(a[2])};
    return DropRequests::CheckDropPoint(type, static_cast<int32_t>(a[0]), -1, p) ? "queued"
                                                                                 : "refused";
  }
  return "error unknown command " + cmd;
}

}  // namespace

int main() {
  Clock clock;
  setClientServices(&clock);
  ResetGameValues();
  // The sample world's values, when the current directory holds them.
  LoadConfigValues(true, false);
  SinCosTables::Build();
  MessageSystem::Init();
  IdRegistry::Init();
  TimedMessages::Init();
  UnitGrid().Init();
  World::Init();
  DropRequests::Init();

  std::string line;
  while (std::getline(std::cin, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    if (words.empty()) {
      std::puts("error empty line");
      continue;
    }
    std::puts(run(words, clock).c_str());
    std::fflush(stdout);
  }

  DropRequests::Shutdown();
  World::Shutdown();
  UnitGrid().Shutdown();
  TimedMessages::Shutdown();
  IdRegistry::Shutdown();
  MessageSystem::Shutdown();
  setClientServices(nullptr);
  return 0;
}
