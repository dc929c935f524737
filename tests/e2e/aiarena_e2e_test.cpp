// The AI arena run headless: the turret confirms its line with phantoms
// before real fire and hurts the pod; a sneaking pod never manoeuvres; the
// output repeats for the same arguments.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace {

struct Line {
  int tick, id;
  std::string event;
  std::vector<int> values;
};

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
    while (fields >> v) l.values.push_back(v == "turn" ? -1 : std::stoi(v));
    lines.push_back(l);
  }
  return lines;
}

TEST(AiArenaE2e, TurretFiresOnlyAfterAPhantomHit) {
  std::string first, second;
  const auto lines = RunArena({"turret"}, &first);
  RunArena({"turret"}, &second);
  EXPECT_EQ(first, second);
  int notice = -1, phantom = -1, phantomHit = -1, fire = -1, damage = -1;
  for (size_t i = 0; i < lines.size(); ++i) {
    const Line& l = lines[i];
    const int at = static_cast<int>(i);
    if (l.event == "notice" && l.id == 10 && l.values[0] == 20 && notice < 0) notice = at;
    if (l.event == "phantom" && phantom < 0) phantom = at;
    if (l.event == "hit" && l.values[1] == 1 && phantomHit < 0) phantomHit = at;
    if (l.event == "fire" && fire < 0) fire = at;
    if (l.event == "damage" && l.id == 20 && damage < 0) damage = at;
  }
  ASSERT_GE(notice, 0);
  ASSERT_GT(phantom, notice);
  ASSERT_GT(phantomHit, phantom);
  ASSERT_GT(fire, phantomHit);
  EXPECT_GT(damage, fire);
}

TEST(AiArenaE2e, SneakingPodsNeverManoeuvre) {
  int manoeuvres = 0;
  for (const Line& l : RunArena({"duel"})) manoeuvres += l.event == "manoeuvre";
  EXPECT_GT(manoeuvres, 0);
  for (const Line& l : RunArena({"duel", "trait=PT_SNEAK:666"})) EXPECT_NE(l.event, "manoeuvre");
}

TEST(AiArenaE2e, BadArgumentsAreRefused) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{}, {"maze"}, {"duel", "trait=PT_NOPE:1"}, {"duel", "trait=PT_SNEAK"},
        {"duel", "steps=-1"}, {"duel", "seed=99999999999"}, {"duel", "colour=red"}}) {
    test_support::TempDir dir;
    const auto run = test_support::runProgram(test_support::binDir() / "aiarena", args, dir.path(), {});
    EXPECT_EQ(run.exitCode, 2) << (args.empty() ? "" : args.back());
  }
}

}  // namespace
