// The AI arena run headless: the turret confirms its line with phantoms
// before real fire and hurts the pod; a sneaking pod never manoeuvres; the
// output repeats for the same arguments.
#include <gtest/gtest.h>

#include <cctype>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

// One parsed output row: the tick, the object id and the event name, then every further field in
// order.
struct Line {
  int tick, id;
  std::string event;
  std::vector<int> values;
  std::vector<std::string> words;  // names such as a mode's
};

// Runs aiarena through sh, which gets the program path as $0, single-quotes each argument and
// sends standard output to out.txt. Every row is then split into a Line. When raw is given, it
// receives the whole output unparsed.
std::vector<Line> RunArena(const std::vector<std::string>& args, std::string* raw = nullptr) {
  test_support::TempDir dir;
  std::string command = "exec \"$0\"";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " > out.txt";
  const auto run = test_support::runProgram(
      "/bin/sh", {"-c", command, (test_support::binDir() / "aiarena").string()}, dir.path(), {});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  std::ifstream in(dir / "out.txt");
  std::stringstream all;
  all << in.rdbuf();
  if (raw) *raw = all.str();
  std::vector<Line> lines;
  std::istringstream text(all.str());
  for (std::string row; std::getline(text, row);) {
    std::istringstream fields(row);
    Line l;
    fields >> l.tick >> l.id >> l.event;
    std::string v;
    while (fields >> v) {
      // A field counts as numeric when it starts with a digit or a minus sign.
      const bool number = !v.empty() && (std::isdigit(static_cast<unsigned char>(v[0])) || v[0] == '-');
      // Every field keeps its place in values: "turn" becomes -1, numbers keep their value and
      // other words become -2, so values[i] still matches the i-th field after the event name.
      l.values.push_back(v == "turn" ? -1 : number ? std::stoi(v) : -2);
      if (!number) l.words.push_back(v);
    }
    lines.push_back(l);
  }
  return lines;
}

TEST(AiArenaE2e, TurretFiresOnlyAfterAPhantomHit) {
  std::string first, second;
  const auto lines = RunArena({"turret"}, &first);
  RunArena({"turret"}, &second);
  // Two runs with the same arguments must print identical output.
  EXPECT_EQ(first, second);
  // Each marker holds the row index of the first matching event, or -1 if none occurs.
  int notice = -1, phantom = -1, phantomHit = -1, fire = -1, damage = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const int at = static_cast<int>(i);
    if (l.event == "notice" && l.id == 10 && l.values[0] == 20 && notice < 0) notice = at;
    if (l.event == "phantom" && phantom < 0) phantom = at;
    // A hit counts as the phantom hit when its second value is 1.
    if (l.event == "hit" && l.values[1] == 1 && phantomHit < 0) phantomHit = at;
    if (l.event == "fire" && fire < 0) fire = at;
    if (l.event == "damage" && l.id == 20 && damage < 0) damage = at;
  }
  // The chain of checks fixes the order notice, phantom, phantom hit, fire, damage; the first
  // missing event stops the test before later indexes are compared.
  ASSERT_GE(notice, 0);
  ASSERT_GT(phantom, notice);
  ASSERT_GT(phantomHit, phantom);
  ASSERT_GT(fire, phantomHit);
  EXPECT_GT(damage, fire);
}

TEST(AiArenaE2e, SneakingPodsNeverManoeuvre) {
  int manoeuvres = 0;
  for (const Line& l : RunArena({"duel"})) manoeuvres += l.event == "manoeuvre";
  // The plain duel must show manoeuvres, or the sneaking run below would pass without proving
  // anything.
  EXPECT_GT(manoeuvres, 0);
  for (const Line& l : RunArena({"duel", "trait=PT_SNEAK:666"})) EXPECT_NE(l.event, "manoeuvre");
}

TEST(AiArenaE2e, ATankBehindAWallGetsStuckRoutesAndArrives) {
  int stuck = -1, route = -1, arrived = -1;
  const auto lines = RunArena({"wall"});
  for (size_t i = 0; i < lines.size(); ++i) {
    const int at = static_cast<int>(i);
    if (lines[i].event == "stuck" && stuck < 0) stuck = at;
    if (lines[i].event == "route" && route < 0) route = at;
    if (lines[i].event == "arrived" && arrived < 0) arrived = at;
  }
  // First a stuck event must occur, then a route, then the arrival, each judged by its first
  // occurrence.
  ASSERT_GE(stuck, 0);
  EXPECT_GT(route, stuck);
  EXPECT_GT(arrived, route);
}

TEST(AiArenaE2e, FormationSlotsAndTheHandOverWhenTheLeaderGoes) {
  const auto lines = RunArena({"formation", "kill=600"});
  // The first slot of each follower: a V of pods and a column of tanks.
  std::map<int, std::pair<int, int>> first;
  int leader = -1, reachedAfter = 0;
  for (const Line& l : lines) {
    // first keeps only each follower's first slot row, taking its first two values.
    if (l.event == "slot" && !first.count(l.id)) first[l.id] = {l.values[0], l.values[1]};
    if (l.event == "leader" && leader < 0) leader = l.values[0];
    if (l.event == "reached" && l.tick > 600 && l.id == leader) ++reachedAfter;
  }
  const std::map<int, std::pair<int, int>> expected = {
      {10, {800, 4096 - 1760}}, {11, {800, 1760}},  {12, {1700, 4096 - 1760}},
      {13, {1700, 1760}},       {14, {3000, 2048}}, {15, {5000, 2048}}};
  EXPECT_EQ(first, expected);
  // The first leader row must name object 10, and object 10 must then report more than one reached
  // event after tick 600.
  EXPECT_EQ(leader, 10);
  EXPECT_GT(reachedAfter, 1);
}

TEST(AiArenaE2e, ADropshipHearsEachWaypointAndAPodWalksThem) {
  int nextdest = 0, reached = 0, complete = 0;
  for (const Line& l : RunArena({"path"})) {
    nextdest += l.event == "nextdest" && l.id == 30;
    reached += l.event == "reached" && l.id == 31;
    complete += l.event == "complete";
  }
  // Object 30 hears four nextdest events, object 31 reaches four points and two complete events
  // occur.
  EXPECT_EQ(nextdest, 4);
  EXPECT_EQ(reached, 4);
  EXPECT_EQ(complete, 2);
}

TEST(AiArenaE2e, BadArgumentsAreRefused) {
  // Every list, from an empty one to a trait lacking its value after the colon, a negative step
  // count and an eleven-digit seed, is expected to exit with code 2.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"maze"}, {"duel", "trait=PT_NOPE:1"}, {"duel", "trait=PT_SNEAK"},
        {"duel", "steps=-1"}, {"duel", "seed=99999999999"}, {"duel", "colour=red"}}) {
    test_support::TempDir dir;
    // The program runs directly rather than through sh, so the exit code is its own.
    const auto run = test_support::runProgram(test_support::binDir() / "aiarena", args, dir.path(), {});
    EXPECT_EQ(run.exitCode, 2) << (args.empty() ? "" : args.back());
  }
}

}  // namespace
