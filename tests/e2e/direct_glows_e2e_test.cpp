// The glow editor in a real run: the city's glows load with it, and the
// editor's W writes them back, without the sun and the duplicate the file
// also held.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "tests/e2e/console_input.h"
#include "tests/support/temp_dir.h"
#include "tools/glo_writer/glo_writer.h"
#include "tools/sample_world/sample_world.h"

namespace {

// The records without their numbers: the numbering also counts the glows
// that are never written (the sun made at start-up).
std::string unnumbered(const std::string& text) {
  return std::regex_replace(text, std::regex("GlowBulb[0-9]+ "), "GlowBulb ");
}

using e2e::console;

TEST(DirectGlowsE2e, GlowEditorWritesTheLoadedGlowsBack) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  std::vector<glo_writer::Bulb> bulbs = glo_writer::SampleCity();
  const std::string expected = glo_writer::Text(bulbs);
  glo_writer::Bulb sun;
  sun.type = 6;
  bulbs.push_back(sun);
  bulbs.push_back(bulbs.front());
  dir.write("city7.glo", glo_writer::Text(bulbs));
  dir.write("GAME.CFG", "logfile 1\r\n");
  std::string input = console(10, "/wobbin") + console(20, "/glowedit");
  input += "40 text W\n60 close\n";
  dir.write("keys.txt", input);
  const auto run =
      test_support::runProgram(test_support::binDir() / "direct", {"notimer"}, dir.path(),
                               {"VORANTIS_INPUT=" + (dir / "keys.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string log = test_support::readText(dir / "bug.lst");
  EXPECT_NE(log.find("WRITE"), std::string::npos) << log;
  EXPECT_EQ(unnumbered(test_support::readText(dir / "city7.glo")), unnumbered(expected));
}

}  // namespace
