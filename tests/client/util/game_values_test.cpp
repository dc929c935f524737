/*
 * Tests the table of game values: the 379 integer rows behind gValues, their defaults, parsing
 * single lines with SetValueLine, the range checks that refuse a value, and loading values.cfg or
 * mpvalues.cfg. The InTempDir fixture runs each test in a fresh directory with the defaults
 * restored. logDirectory indexes that directory as it stands, so it must be called after the test
 * writes its files for LoadConfigValues to find them. The last test drives ValueTable directly
 * with a two-row table to check saving and reading back.
 */
#include "client/util/game_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include <set>
#include <string>

#include "client/util/debug_log.h"
#include "client/util/value_table.h"
#include "platform/os/file.h"
#include "platform/os/path.h"
#include "tests/support/temp_dir.h"
#include "tools/slb/slb_writer.h"

namespace {

// Runs a test inside a fresh directory with the game values at their
// defaults.
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = platform::currentDirectory().value_or(".");
    ASSERT_TRUE(platform::setCurrentDirectory(dir_.str()));
    ResetGameValues();
  }
  void TearDown() override {
    resources_.reset();
    ResetGameValues();
    platform::setCurrentDirectory(old_);
  }
  // Files are found through the logged directory, indexed as it is now.
  void logDirectory() {
    // Dropping the old index first means files written since the last call are seen.
    resources_.reset();
    resources_.emplace(dir_.str());
  }
  test_support::TempDir dir_;
  std::string old_;
  std::optional<slb_writer::ScopedResources> resources_;
};

TEST(GameValues, TableHoldsEveryValueOnceInRowOrder) {
  EXPECT_EQ(kGameValueCount, 379);
  std::set<std::string> names;
  int rows = 0;
  // The list ends at a row with a null name. Names are compared lowercased because lookups ignore
  // case, so two names that differ only in case would count as a duplicate.
  for (const ValueRow* row = GameValueRows(); row->name; ++row, ++rows) {
    std::string lower = row->name;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(names.insert(lower).second) << row->name;
    EXPECT_NE(row->intValue, nullptr);
    EXPECT_EQ(row->textValue, nullptr);
  }
  EXPECT_EQ(rows, 379);
  const ValueRow* rowsStart = GameValueRows();
  EXPECT_STREQ(rowsStart[0].name, "version");
  EXPECT_STREQ(rowsStart[4].name, "blast_radius");
  EXPECT_STREQ(rowsStart[378].name, "aliens");
}

TEST(GameValues, SpotDefaults) {
  ResetGameValues();
  EXPECT_EQ(gValues.blast_radius, 20000);
  EXPECT_EQ(gValues.GREEN_BASE_Z, 90000);
  EXPECT_EQ(gValues.BLUE_BASE_Z, -90000);
  EXPECT_EQ(gValues.jump_height_mk3, 70);
  EXPECT_EQ(gValues.gravity, 12);
  EXPECT_EQ(gValues.guppy_rand_dist, 150000);
  EXPECT_EQ(gValues.C_MK3, 30);
  EXPECT_EQ(gValues.blueskin, 3);
}

TEST_F(InTempDir, ParseLineCases) {
  ASSERT_TRUE(LoadConfigValues(true, false));  // no file: defaults stay
  EXPECT_EQ(gValues.gravity, 12);
  struct Case {
    const char* line;
    bool accepted;
  } cases[] = {
      {"POD_HEALTH 250", true},    // names ignore case
      {"gravity abc", true},       // non-numeric gives 0
      {"maxspeed 50 60", false},   // three tokens: ignored
      {"no_such_value 5", false},  // unknown name
      {"tower_range", false},      // one token
      {"12 34", false},            // a number is no name
      {"jump\t99 # comment\r\n", true},
      {"[rocket],-5", true},
      {"hand_range 99999999999", true},
  };
  // Accepted means the line named a known value. The checks below show what was stored:
  // 99999999999 saturates to INT32_MAX, brackets and a comma around a name still parse, a tab and
  // a trailing comment are skipped, and the rejected "maxspeed 50 60" leaves maxspeed at 100.
  for (const Case& c : cases) EXPECT_EQ(SetValueLine(c.line), c.accepted) << c.line;
  EXPECT_EQ(gValues.pod_health, 250);
  EXPECT_EQ(gValues.gravity, 0);
  EXPECT_EQ(gValues.maxspeed, 100);
  EXPECT_EQ(gValues.jump, 99);
  EXPECT_EQ(gValues.rocket, -5);
  EXPECT_EQ(gValues.hand_range, INT32_MAX);
}

TEST_F(InTempDir, RunTimeLinesMeetTheStartUpChecks) {
  ASSERT_TRUE(LoadConfigValues(true, false));
  debugLogReset();
  gLogFile = 1;
  // This byte copy of every value is compared with memcmp below, to show that no refused line
  // changed anything.
  const GameValues before = gValues;
  // Each refused line names a value, so it counts as handled; the old
  // value stays and one line is logged.
  const char* refused[] = {"heal_timer_period 0", "plasma_rate -4", "bomblet_count 65",
                           "mmortar_count -1", "gauss_rate abc"};
  for (const char* line : refused) EXPECT_TRUE(SetValueLine(line)) << line;
  EXPECT_EQ(std::memcmp(&gValues, &before, sizeof before), 0);
  const std::string log = test_support::readText(dir_.path() / "bug.lst");
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 5) << log;
  EXPECT_NE(log.find("heal_timer_period 0"), std::string::npos) << log;

  // These are the accepted edges next to the refusals: 64 bomblets against 65, and a plasma rate
  // of 1 against -4.
  EXPECT_TRUE(SetValueLine("bomblet_count 64"));
  EXPECT_TRUE(SetValueLine("plasma_rate 1"));
  EXPECT_EQ(gValues.bomblet_count, 64);
  EXPECT_EQ(gValues.plasma_rate, 1);
  debugLogReset();
  gLogFile = 0;
}

TEST_F(InTempDir, FileOverridesDefaultsLaterLinesWin) {
  // The later of the two gravity lines wins, the unknown bogus line is skipped without stopping
  // the rest, and the file ends without a line feed.
  dir_.write("values.cfg",
             "# tuned\r\ngravity 20\r\ngravity 21\r\nTOWER_RANGE 5\r\nbogus 1\r\nstart_credits 9");
  dir_.write("mpvalues.cfg", "gravity 30\n");
  logDirectory();
  ASSERT_TRUE(LoadConfigValues(true, false));
  EXPECT_EQ(gValues.gravity, 21);
  EXPECT_EQ(gValues.tower_range, 5);
  EXPECT_EQ(gValues.start_credits, 9);  // last line without a line feed
  EXPECT_EQ(gValues.maxspeed, 100);

  // Setting the second flag reads mpvalues.cfg and starts again from the defaults. tower_range
  // falls back to 1000 because this file does not set it, and the stored file name is upper-cased.
  ASSERT_TRUE(LoadConfigValues(true, true));
  EXPECT_EQ(gValues.gravity, 30);
  EXPECT_EQ(gValues.tower_range, 1000);
  EXPECT_EQ(GameValueTable()->FileName(), "MPVALUES.CFG");
}

TEST_F(InTempDir, SaveWritesEveryRowAndReadsBack) {
  int32_t number = 0;
  char text[8] = "";
  // Each row gives a name, an int pointer or a text buffer with its size, an integer default and a
  // text default. A row with a null name ends the list.
  const ValueRow rows[] = {
      {"number", &number, nullptr, 0, 42, ""},
      {"text", nullptr, text, sizeof text, 0, "abc"},
      {nullptr, nullptr, nullptr, 0, 0, nullptr},
  };
  ValueTable table;
  ASSERT_TRUE(table.Setup(rows, "Saved.cfg", true, false));
  EXPECT_EQ(number, 42);
  EXPECT_STREQ(text, "abc");
  ASSERT_TRUE(table.Save(nullptr));
  // Save with a null argument writes the table's own file: a comment header, then one "name value"
  // line per row, each ending in CRLF.
  EXPECT_EQ(test_support::readText(dir_ / "Saved.cfg"),
            "# Configuration file 'Saved.cfg'\r\nnumber 42\r\ntext abc\r\n");

  // Text values are cut to their buffer.
  EXPECT_TRUE(table.ParseLine("TEXT 0123456789"));
  EXPECT_STREQ(text, "0123456");
  number = 0;
  logDirectory();
  // The read-back finds Saved.cfg under the lowercase name through the index and restores both
  // rows, undoing the zero and the cut text.
  ASSERT_TRUE(table.Setup(rows, "saved.cfg", false, true));
  EXPECT_EQ(number, 42);
  EXPECT_STREQ(text, "abc");

  const ValueRow none[] = {{nullptr, nullptr, nullptr, 0, 0, nullptr}};
  EXPECT_FALSE(table.Setup(none, "x.cfg", true, true));
  ValueTable unnamed;
  EXPECT_FALSE(unnamed.Read(false));
}

}  // namespace
