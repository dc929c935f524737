// A mission of the sample campaign in a real run: the squad file that the
// front end's campaign reader and writer make from the mission's inventory
// arms the client's pods, and the mission ends by the console's victory.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/console_input.h"
#include "tests/support/temp_dir.h"
#include "tools/sample_world/sample_world.h"
#include "tools/sample_world/shop_files.h"

namespace {

using e2e::console;

// The mission's inventory file, as its library holds it.
std::string inventoryOf(int32_t mission) {
  std::string error;
  const std::string name = "terall" + std::to_string(mission) + ".inv";
  for (const auto& library : sample_world::campaignMissions(&error)) {
    for (const auto& file : library.files)
      if (file.name == name) return std::string(file.bytes.begin(), file.bytes.end());
  }
  return {};
}

TEST(DirectCampaignE2e, TheNorthRidgesSquadFileArmsThePods) {
  test_support::TempDir dir;
  ASSERT_TRUE(sample_world::build(dir.str()));
  dir.write("GAME.CFG", "logfile 1\r\n");
  const std::string inventory = inventoryOf(60);
  ASSERT_FALSE(inventory.empty());
  dir.write("terall60.inv", inventory);
  const auto frontEnd =
      test_support::runProgram(test_support::binDir() / "campaign_tool",
                               {"read", "terall60.inv", "loadout"}, dir.path(), {});
  ASSERT_EQ(frontEnd.exitCode, 0) << frontEnd.stderrText;
  const std::string squad = test_support::readText(dir / "terall60.cfg");
  ASSERT_NE(squad.find("POD_SLOT_BEGIN"), std::string::npos) << squad;

  dir.write("keys.txt", console(10, "/wobbin") + console(20, "/victory") + "3000 close\n");
  const auto run =
      test_support::runProgram(test_support::binDir() / "direct", {"script", "terall60", "notimer"},
                               dir.path(), {"VORANTIS_INPUT=" + (dir / "keys.txt").string()});
  EXPECT_EQ(run.exitCode, 0) << run.stderrText;
  const std::string log = test_support::readText(dir / "bug.lst");
  const std::string results = test_support::readText(dir / "GamesOut.cfg");
  // Every module the front end wrote is one of the client's types, and
  // each found its pod: the player's comes home with its pulse laser and
  // shield, the wingman's (the script's "full" pod) took its rockets.
  EXPECT_EQ(log.find("unknown module type"), std::string::npos) << log;
  const size_t salvage = results.find("ADD_SALVAGE_BEGIN\r\n");
  ASSERT_NE(salvage, std::string::npos) << results;
  const std::string home = results.substr(salvage, results.find("ADD_SALVAGE_END") - salvage);
  EXPECT_NE(home.find("\nM_PULSE,1\r\n"), std::string::npos) << results;
  EXPECT_NE(home.find("\nM_HSHIELD,1\r\n"), std::string::npos) << results;
  EXPECT_NE(log.find("Adding module M_TROCKET for Kell Ingram"), std::string::npos) << log;
  EXPECT_NE(results.find("PRIMARY_END_GAME=1\r\n"), std::string::npos) << results;
  // The models' marker polygons look up no texture, and the world's end
  // finds the relay tower's record still there to take out.
  EXPECT_EQ(log.find("Failed to locate texture ''"), std::string::npos) << log;
  EXPECT_EQ(log.find("FAILED TO LOCATE A TOWER"), std::string::npos) << log;
  // The mission's own inventory file is the campaign's: the end of the
  // mission leaves it as it was.
  EXPECT_EQ(test_support::readText(dir / "terall60.inv"), inventory);
}

}  // namespace
