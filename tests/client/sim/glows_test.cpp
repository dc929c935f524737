/*
 * Tests the glow list: saving and loading the text map file, runway chains, removal by distance,
 * blinking, types, lifetimes, the key editor and the axis line. Each GlowsTest case runs inside
 * the world fixture, sends HUD messages to a recording log, starts the glow list, and uses its own
 * temporary directory for the map file. TearDown shuts the glow list down and removes the
 * directory, so no case sees another's glows or files. The write and read helpers handle the
 * "<map>.glo" file as raw bytes, so the "\r\n" line ends match exactly.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "client/core/console.h"
#include "client/render/pipe/debug_shapes.h"
#include "client/render/renderer.h"
#include "client/render/stat_table.h"
#include "client/sim/glows.h"
#include "tools/glo_writer/glo_writer.h"
#include "world_fixture.h"

namespace {

// Records every HUD line, so a test can check the last message a glow call sent.
struct MessageLog : TestClock {
  void MessageHudAddLine(const char* text, int32_t) override { lines.emplace_back(text); }
  std::vector<std::string> lines;
};

class GlowsTest : public WorldTest {
 protected:
  void SetUp() override {
    WorldTest::SetUp();
    setClientServices(&log);
    Glows::Init();
    // The directory name includes the process id and the test name, so parallel runs and separate
    // cases never share a map file.
    dir = std::filesystem::temp_directory_path() /
          ("glows_test_" + std::to_string(::getpid()) + "_" +
           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    map = (dir / "city7").string();
  }
  // The glow list is shut down before the message sink is cleared, and the world fixture is torn
  // down last.
  void TearDown() override {
    Glows::Shutdown();
    setClientServices(nullptr);
    std::filesystem::remove_all(dir);
    WorldTest::TearDown();
  }
  void write(const std::string& text) {
    std::ofstream(map + ".glo", std::ios::binary) << text;
  }
  std::string read() {
    std::ifstream in(map + ".glo", std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Counts the glows now in the list.
  static int32_t count() { return Glows::List()->count(); }

  MessageLog log;
  std::filesystem::path dir;
  std::string map;
};

TEST_F(GlowsTest, SaveThenLoadGivesTheSameGlows) {
  Glow* a = Glows::Create({100, -200, 300}, 2, 3, 255, 10, 20, 30, 2.5f, -1);
  a->heightOffset = 40;
  a->period = 3;
  Glows::Create({0, 0, 0}, kGlowSun, 0, 255, 255, 255, 255, 1.0f, -1);
  const WorldPoint moving{5, 5, 5};
  Glows::CreateFollowing(&moving, 2, 1, 255, 1, 1, 1, 1.0f);
  Glows::Create({-7, 8, -9}, 4, 0, 255, 200, 100, 0, 1.0f, -1);
  // Save returns 4 because it walks all four records, even though it writes only two of them.
  EXPECT_EQ(Glows::Save(map.c_str()), 4) << "every record is walked";
  EXPECT_EQ(log.lines.back(), "** GLOWS SAVED");
  const std::string text = read();
  // The first tuple holds the height offset in its middle slot, and it is followed by the type,
  // flare and period.
  EXPECT_NE(text.find("GlowBulb0 (0,40,0) 2 3 3\r\n(100,-200,300)\r\n"), std::string::npos);
  EXPECT_EQ(text.find("GlowBulb1"), std::string::npos) << "no sun";
  EXPECT_EQ(text.find("GlowBulb2"), std::string::npos) << "no following glow";
  EXPECT_NE(text.find("GlowBulb3"), std::string::npos) << "numbers count skipped records";

  // Restarting the list empties it, so the load below cannot pick up glows that are still in
  // memory.
  Glows::Shutdown();
  Glows::Init();
  EXPECT_EQ(Glows::Load(map.c_str()), 2);
  Glow* b = Glows::List()->head();
  EXPECT_EQ(b->position.x, 100);
  EXPECT_EQ(b->position.y, -200);
  EXPECT_EQ(b->position.z, 300);
  EXPECT_EQ(b->heightOffset, 40);
  EXPECT_EQ(b->period, 3);
  EXPECT_EQ(b->flare, 3);
  EXPECT_FLOAT_EQ(b->scale, 2.5f);
  EXPECT_EQ(b->argb, 0xFF0A141Eu);
  EXPECT_EQ(Glows::List()->tail()->type, 4);
}

TEST_F(GlowsTest, SunsAndDuplicatesInAFileAreSkipped) {
  glo_writer::Bulb lamp;
  lamp.x = 50;
  glo_writer::Bulb sun;
  sun.type = kGlowSun;
  // The second lamp sits at the same position as the first, so it counts as a duplicate and is
  // skipped, and the sun is skipped too.
  write(glo_writer::Text({lamp, lamp, sun}));
  EXPECT_EQ(Glows::Load(map.c_str()), 1);
  EXPECT_EQ(count(), 1);
  // Loading a file that is not there adds nothing and returns 0.
  EXPECT_EQ(Glows::Load((dir / "missing").string().c_str()), 0);
}

TEST_F(GlowsTest, BadFilesReadCleanly) {
  glo_writer::Bulb lamp;
  lamp.x = 10;
  glo_writer::Bulb second;
  second.x = 20;
  second.scale = 0.01f;
  second.red = 900.0f;
  // A line is read in pieces of 100 characters: what follows the first 100
  // is the next line, here the position.
  std::string first = "GlowBulb7 (0,300,0) 2 0 0";
  // Padding the header to 100 characters makes the position that follows land in the next read,
  // just as a separate line would.
  first.resize(100, ' ');
  std::string text = first + "(5,6,7)\r\n[1,2,3]\r\n2.0\r\n" + glo_writer::Text({lamp, second});
  // A truncated fourth record.
  text += "GlowBulb9 (0,0,0) 2 1 0\r\n(1,2,3)\r\n";
  write(text);
  // Three records are loaded: the padded one, the lamp and the second lamp. The truncated fourth
  // record is dropped.
  EXPECT_EQ(Glows::Load(map.c_str()), 3);
  Glow* pieces = Glows::List()->head();
  EXPECT_EQ(pieces->position.x, 5);
  EXPECT_EQ(pieces->position.z, 7);
  EXPECT_EQ(pieces->heightOffset, 300);
  EXPECT_FLOAT_EQ(pieces->scale, 2.0f);
  Glow* g = Glows::List()->tail();
  // Out-of-range values are clamped: a scale of 0.01 is raised to 0.1, and a red of 900 is lowered
  // to 255.
  EXPECT_FLOAT_EQ(g->scale, 0.1f);
  EXPECT_FLOAT_EQ(g->red, 255.0f);

  // Unreadable fields keep their defaults; a record must start with a letter.
  const std::string odd = "Lamp junk\r\n(nan,1e300,-5)\r\n[a,b,c]\r\nxyz\r\n9bad\r\n(1,1,1)\r\n[1,1,1]\r\n1\r\n";
  // "Lamp junk" starts a record because it begins with a letter. Its nan coordinate stays 0, 1e300
  // saturates, and [a,b,c] and xyz keep their defaults. "9bad" starts no record, so the lines
  // after it are ignored.
  const std::vector<GloRecord> records =
      ParseGloText({reinterpret_cast<const uint8_t*>(odd.data()), odd.size()});
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].type, 2);
  EXPECT_EQ(records[0].flare, 1);
  EXPECT_EQ(records[0].position.x, 0);
  EXPECT_EQ(records[0].position.y, 2147483647);
  EXPECT_EQ(records[0].position.z, -5);
  EXPECT_FLOAT_EQ(records[0].scale, 1.0f);
}

TEST_F(GlowsTest, AFailedSaveKeepsWhatWasThere) {
  Glows::Create({1, 2, 3}, 2, 1, 255, 1, 1, 1, 1.0f, -1);
  // Saving into a directory that does not exist returns -1 and logs the failure.
  const std::string missing = (dir / "no_such_dir" / "city7").string();
  EXPECT_EQ(Glows::Save(missing.c_str()), -1);
  EXPECT_EQ(log.lines.back(), "** FAILED TO SAVE GLOWS");
  // The new file cannot replace what stands at its name: that stays, and
  // no half-written file is left beside it.
  std::filesystem::create_directory(map + ".glo");
  std::ofstream(map + ".glo/keep") << "x";
  // With a directory standing at the file's name, the save fails, the directory keeps its content,
  // and the temp directory holds nothing but that one entry.
  EXPECT_EQ(Glows::Save(map.c_str()), -1);
  EXPECT_TRUE(std::filesystem::exists(map + ".glo/keep"));
  int entries = 0;
  for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir)) ++entries;
  EXPECT_EQ(entries, 1);
}

TEST_F(GlowsTest, RunwayLights) {
  Glows::Create({0, 0, 0}, 2, 1, 255, 1, 1, 1, 1.0f, -1);
  Glows::Create({30, 0, 0}, 2, 1, 255, 1, 1, 1, 1.0f, -1);
  // Glows 30 apart lie within 40 of both ends, so no chain is made.
  EXPECT_EQ(Glows::MakeRunwayLights({0, 0, 0}, {40, 0, 0}), 0) << "40 or less: no chain";
  EXPECT_EQ(Glows::MakeRunwayLights({0, 0, 0}, {39, 0, 0}), 0);
  for (int i = 1; i <= 4; ++i) Glows::Create({i * 1000, 0, 0}, 2, 1, 255, 1, 1, 1, 1.0f, -1);
  Glows::RemoveNear({30, 0, 0}, 5);
  // With the glow at 30 removed, the glows at 0, 1000, 2000, 3000 and 4000 form a chain of 5.
  EXPECT_EQ(Glows::MakeRunwayLights({0, 0, 0}, {4000, 0, 0}), 5);
  Glow* first = Glows::FindNearest({0, 0, 0});
  Glow* g = first;
  for (int i = 0; i < 5; ++i) {
    ASSERT_NE(g->successor, nullptr);
    g = g->successor;
  }
  // The chain is walked through five successor links, which brings it back to where it started.
  EXPECT_EQ(g, first) << "the last links back to the first";
  EXPECT_EQ(first->lit, 1);
  EXPECT_EQ(first->successor->lit, 0);
  StatTable::Reset();
  // Two updates advance the flash by two steps, and each one adds the 5 glows to the stats record.
  Glows::Update();
  Glows::Update();
  EXPECT_EQ(first->successor->lit, 1) << "lit at the second flash step";
  EXPECT_EQ(StatTable::Record(kStatGlows).total, 2u * 5u) << "each update counts the glows";
  EXPECT_EQ(StatTable::Record(kStatGlows).count, 2);
}

TEST_F(GlowsTest, RemoveNearManyPointsKeepsTheSunAndTheFarOnes) {
  const WorldPoint moving{900, 0, 0};
  Glows::Create({0, 0, 800}, 2, 1, 255, 1, 1, 1, 1.0f, -1);          // within 800 of the first
  Glows::Create({5000, 0, 5790}, 2, 1, 255, 1, 1, 1, 1.0f, -1);      // within 800 of the second
  Glows::Create({5000, 0, 5900}, 2, 1, 255, 1, 1, 1, 1.0f, -1);      // just beyond it
  Glows::Create({2500, 0, 2500}, 2, 1, 255, 1, 1, 1, 1.0f, -1);      // in the box, near neither
  Glows::Create({0, 0, 0}, kGlowSun, 1, 255, 1, 1, 1, 1.0f, -1);     // the sun stays
  Glows::CreateFollowing(&moving, 2, 1, 255, 1, 1, 1, 1.0f);        // and so do moving ones
  const WorldPoint points[2] = {{0, 0, 0}, {5000, 0, 5000}};
  Glows::RemoveNear(points, 800);
  std::vector<WorldPoint> left;
  // The sun, the moving glow, the glow just beyond 800 and the glow in the box all remain.
  for (Glow* g = Glows::List()->head(); g; g = PooledList<Glow>::after(g)) left.push_back(g->position);
  ASSERT_EQ(left.size(), 4u);
  EXPECT_EQ(Glows::ExistsAt({5000, 0, 5900}), true);
  EXPECT_EQ(Glows::ExistsAt({2500, 0, 2500}), true);
  EXPECT_EQ(Glows::ExistsAt({0, 0, 800}), false);
  EXPECT_EQ(Glows::ExistsAt({5000, 0, 5790}), false);
}

TEST_F(GlowsTest, BlinkingAndTypes) {
  Glow* g = Glows::Create({0, 0, 0}, 2, 1, 255, 1, 1, 1, 1.0f, -1);
  g->period = 3;
  // With a period of 3, the level is checked at ticks 96, 97 and 192 against the 192-tick cycle.
  for (uint32_t t = 0; t < 8; ++t) Glows::Level(g, t);
  EXPECT_EQ(Glows::Level(g, 96), 8) << "bright while tick % 192 <= 96";
  EXPECT_EQ(Glows::Level(g, 97), 7);
  EXPECT_EQ(Glows::Level(g, 192), 8);
  // A type of -1 becomes type 5 and adds one smoke emitter.
  Glows::SetType(g, -1);
  EXPECT_EQ(g->type, 5);
  EXPECT_EQ(World::SmokeEmitters()->count(), 1);
  // A type of 7 becomes 0, while a type of 4 adds one world effect.
  Glows::SetType(g, 7);
  EXPECT_EQ(g->type, 0);
  Glows::SetType(g, 4);
  EXPECT_EQ(World::Effects()->count(), 1);
  Glows::Remove(g);
  World::UpdateAll();
  EXPECT_EQ(World::Effects()->count(), 0) << "its fire ends with it";
  // Each value is clamped to 0..255 and rounded: 300 gives 0xFF, -5 gives 0, 127.5 gives 0x80 and
  // 1.4 gives 1.
  EXPECT_EQ(ColorFromFloats(300.0f, -5.0f, 127.5f, 1.4f), 0xFF008001u);
}

TEST_F(GlowsTest, LifetimesAndFollowing) {
  auto* pos = new WorldPoint{1, 2, 3};
  Glow* f = Glows::CreateFollowing(pos, 2, 1, 255, 1, 1, 1, 1.0f);
  // The last argument, 2, is a lifetime counted in updates.
  Glows::Create({0, 0, 0}, 2, 1, 255, 1, 1, 1, 1.0f, 2);
  pos->x = 77;
  Glows::Update();
  EXPECT_EQ(f->position.x, 77);
  EXPECT_EQ(count(), 2);
  Glows::Update();
  Glows::Update();
  // The following glow still remains, and each update copies the pointed-to position into it.
  EXPECT_EQ(count(), 1) << "a lifetime of 2 ends after the third tick";
  // The owner removes its glow before its position goes away.
  Glows::Remove(f);
  delete pos;
  Glows::Update();
  EXPECT_EQ(count(), 0);
}

TEST_F(GlowsTest, TheEditorWritesTheMapBack) {
  Glows::setMapName(map.c_str());
  // Keys reach EditKey only while glowEdit is set, and it is cleared again at the end so later
  // cases are not affected.
  gConsole.glowEdit = 1;
  EXPECT_TRUE(Glows::EditKey('a'));
  EXPECT_TRUE(Glows::EditKey('r'));
  // After 'a' and 'r', the log shows the colour as (129,128,128).
  EXPECT_EQ(log.lines.back(), "(129.000000,128.000000,128.000000)");
  EXPECT_TRUE(Glows::EditKey('W'));
  // 'W' writes the map set by setMapName, and the file then holds the colour in square brackets.
  EXPECT_EQ(log.lines.back(), "WRITE " + map + " (1 glows)");
  EXPECT_NE(read().find("[129.000000,128.000000,128.000000]"), std::string::npos);
  // The one glow has a lens flare, so one of one is removed.
  Glows::RemoveLensFlares();
  EXPECT_EQ(log.lines.back(), "1 Lens Flares removed of 1.");
  gConsole.glowEdit = 0;
}

// The editor queues the selected glow's axis line again every frame it
// draws, so each queued line is drawn once and gone.
TEST(GlowPipeProjector, TheAxisLineLastsOneFrame) {
  // Both the shape queue and the renderer are global, so they are reset and restored around this
  // test.
  DebugShapes::Reset();
  RecordingRenderer renderer;
  SetRendererForTest(&renderer);
  Glows::PipeProjector().DrawLine({0, 0, 1000}, {0, -500, 1000}, 0xFF00FF00u);
  EXPECT_EQ(DebugShapes::Count(), 1);
  // A single Draw empties the queue, so the line does not come back in the next frame.
  DebugShapes::Draw();
  EXPECT_EQ(DebugShapes::Count(), 0);
  SetRendererForTest(nullptr);
  DebugShapes::Reset();
}

}  // namespace
