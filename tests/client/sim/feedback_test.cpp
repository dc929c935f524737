/*
 * Checks the pieces that give feedback to the player: city buildings bound to mesh polygons,
 * cockpit direction markers and ladders, orbit points, the ray line pool, info boxes, the waypoint
 * and the target marker. Each suite installs a recording fake for the services the code calls
 * (city services, overlay lines and world, ray canvas, HUD text, marker world), drives the public
 * calls, and reads back what the fake recorded. Fixtures install their fakes in SetUp and clear
 * the globals in TearDown, because the marker list, the info-box slots and the ray pool are
 * program-wide state.
 */
#include <gtest/gtest.h>

#include <deque>
#include <limits>
#include <string>
#include <vector>

#include "client/core/message_system.h"
#include "client/core/type_codes.h"
#include "client/render/renderer.h"
#include "client/sim/city_buildings.h"
#include "client/sim/cockpit_overlay.h"
#include "client/sim/info_box.h"
#include "client/sim/perf_stats.h"
#include "client/sim/physical_object.h"
#include "client/sim/ray_display.h"

namespace {

// --- city buildings ------------------------------------------------------------

class FakeCity : public CityBuildingServices {
 public:
  // Objects go into a deque, so earlier pointers stay valid. Ids start at 501 and each handle is
  // -2.
  PhysicalObject* CreateStaticObject(int32_t type, int32_t x, int32_t y, int32_t z, int32_t maxHull,
                                     uint32_t value, int32_t team) override {
    PhysicalObject& o = objects.emplace_back();
    o.id = 500 + static_cast<int32_t>(objects.size());
    o.type = type;
    o.position = {x, y, z};
    o.maxHull = maxHull;
    o.value = value;
    o.team = team;
    o.handle = -2;
    return &o;
  }
  // Counts only the calls that turn a shield on.
  void SetShielded(PhysicalObject*, bool shielded) override { shieldedCount += shielded; }
  // Gives 0 for type 3 and 25 for any other type; HitsAndValues checks these values.
  int32_t TypeValue(int32_t type) override { return type == 3 ? 0 : 25; }
  void ThrowParticles(const CityPolygon&) override { ++particles; }
  // Asserts that the 800 radius is used.
  bool GlowsNear(const int32_t*, int32_t radius) override {
    EXPECT_EQ(radius, 800);
    return glowsNear;
  }
  // Adds one per point swept, so a building of 30 three-vertex polygons sweeps 90.
  void RemoveGlowsNear(std::span<const WorldPoint> points, int32_t radius) override {
    EXPECT_EQ(radius, 800);
    glowSweeps += static_cast<int>(points.size());
  }
  void LaySprite(int32_t kind, int32_t frame, uint32_t colour) override {
    sprites.push_back({kind, frame, static_cast<int32_t>(colour)});
  }
  // Always succeeds, and counts each start.
  bool MakeArcEffect() override { return ++arcs, true; }
  void EndArcEffect() override { ++arcEnds; }
  void ArcSpireOff(int32_t spire) override { spiresOff.push_back(spire); }
  void UpdateArcEffect() override { ++arcUpdates; }
  bool Paused() override { return paused; }
  // Fixed at 77, which is the frame expected in a laid sprite.
  uint32_t Ticks() override { return 77; }

  std::deque<PhysicalObject> objects;
  int shieldedCount = 0, particles = 0, glowSweeps = 0, arcs = 0, arcEnds = 0, arcUpdates = 0;
  std::vector<std::vector<int32_t>> sprites;
  std::vector<int32_t> spiresOff;
  bool paused = false;
  bool glowsNear = true;
};

// Places three vertices at offsets (0,0,0), (100,0,0) and (0,50,200) from (x, y, z); 0x80 is
// always set in the flags.
CityPolygon box(int32_t material, float x, float y, float z, uint32_t flags = 0) {
  CityPolygon p;
  p.material = material;
  p.flags = flags | 0x80u;  // three vertices
  const float offsets[3][3] = {{0, 0, 0}, {100, 0, 0}, {0, 50, 200}};
  for (int v = 0; v < 3; ++v)
    for (int k = 0; k < 3; ++k) p.vertices[v][k] = (k == 0 ? x : k == 1 ? y : z) + offsets[v][k];
  return p;
}

// Collects the building ids that onBroadcast sees announced as gone.
std::vector<int32_t> gGone;
MsgWord onBroadcast(void*, int32_t kind, const MsgArgs& args) {
  if (kind == MSG_XMESHGONE) gGone.push_back(static_cast<int32_t>(args[0]));
  return 0;
}

class CityBuildingsTest : public ::testing::Test {
 protected:
  // listener_ is registered for script messages so that city broadcasts reach onBroadcast.
  void SetUp() override {
    gGone.clear();
    MessageSystem::Init();
    MessageSystem::setHandler(MSG_SCRIPT, onBroadcast);
    MessageSystem::Register(MSG_SCRIPT, &listener_);
  }
  void TearDown() override {
    MessageSystem::clearHandlers();
    MessageSystem::Shutdown();
  }
  FakeCity fake_;
  CityBuildings city_;
  int listener_ = 0;
};

// Materials 1000 to 1511 map to buildings 0 to 511, and 2001 to 2255 map to 257 to 511; 999, 1512,
// 2000, 2256 and negative numbers name no building.
TEST_F(CityBuildingsTest, MaterialNumbersNameBuildings) {
  struct Case {
    int32_t material, building;
  } cases[] = {{999, -1},  {1000, 0},   {1511, 511}, {1512, -1}, {2000, -1},
               {2001, 257}, {2255, 511}, {2256, -1},  {-5, -1}};
  for (const Case& c : cases)
    EXPECT_EQ(CityBuildings::BuildingOfMaterial(c.material), c.building) << c.material;
}

TEST_F(CityBuildingsTest, InitBindsPolygonsAndMakesObjects) {
  std::vector<CityPolygon> mesh = {box(1003, 0, 0, 0), box(1003, 1000, -20, 500, 4),
                                   box(5, 0, 0, 0), box(2001, 10, 10, 10)};
  mesh.push_back(box(1004, 0, 0, 0));
  mesh.back().vertices[1][0] = std::numeric_limits<float>::quiet_NaN();
  mesh.back().vertices[2][1] = std::numeric_limits<float>::infinity();
  city_.Init(mesh, 2, &fake_);
  // The building's polygon gains bit 0x2, and its building index 3 is kept in the top 16 bits.
  EXPECT_EQ(mesh[0].flags, 0x80u | 0x2u | (3u << 16));
  EXPECT_EQ(mesh[2].flags, 0x80u);  // not a building
  EXPECT_EQ(mesh[3].flags >> 16, 257u);
  const CityBuildings::Building& b = city_.At(3);
  // The box is the union of both polygons of building 3: x from 0 to 1100, y from -20 to 50, z
  // from 0 to 700.
  EXPECT_EQ(b.hull, 4000);
  EXPECT_TRUE(b.shielded);
  EXPECT_EQ(std::vector<int32_t>(b.box, b.box + 6),
            (std::vector<int32_t>{0, -20, 0, 1100, 50, 700}));
  // A vertex that is not finite does not stretch the box.
  const CityBuildings::Building& odd = city_.At(4);
  // A vertex with any non-finite coordinate is left out, so only (0,0,0) counts toward the box.
  EXPECT_EQ(std::vector<int32_t>(odd.box, odd.box + 6), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
  // Buildings 3, 257 and 4 each get an object; the material-5 polygon makes none.
  ASSERT_EQ(fake_.objects.size(), 3u);
  const PhysicalObject& o = fake_.objects[0];
  EXPECT_EQ(o.type, E_XMESH);
  EXPECT_EQ(o.value, 3u);
  EXPECT_EQ(o.team, 6);
  EXPECT_EQ(o.maxHull, 4000);
  // The object sits at the box centre: 1100 / 2 = 550, (-20 + 50) / 2 = 15 and 700 / 2 = 350.
  EXPECT_EQ(o.position.x, 550);
  EXPECT_EQ(o.position.y, 15);
  EXPECT_EQ(o.position.z, 350);
  // Only the polygon with flag 4 makes its building shielded.
  EXPECT_EQ(fake_.shieldedCount, 1);
  EXPECT_EQ(city_.Value(o), 3u);
  EXPECT_EQ(city_.ObjectId(3), o.id);
}

TEST_F(CityBuildingsTest, CitiesElevenAndNineteen) {
  std::vector<CityPolygon> mesh;
  for (int32_t m = 1000; m < 1010; ++m) mesh.push_back(box(m, 0, 0, 0));
  city_.Init(mesh, 11, &fake_);
  // City 11 gives every building the largest int32 hull.
  ASSERT_EQ(fake_.objects.size(), 10u);
  for (const PhysicalObject& o : fake_.objects) EXPECT_EQ(o.maxHull, 0x7FFFFFFF);
  FakeCity other;
  CityBuildings city19;
  city19.Init(mesh, 19, &other);
  // City 19 skips buildings whose values are 4 to 6, leaving 7 of the 10.
  ASSERT_EQ(other.objects.size(), 7u);
  for (const PhysicalObject& o : other.objects) EXPECT_TRUE(o.value < 4 || o.value > 6);
}

TEST_F(CityBuildingsTest, DestroyingABuildingHidesItOnce) {
  std::vector<CityPolygon> mesh;
  for (int i = 0; i < 30; ++i) {
    mesh.push_back(box(1042, static_cast<float>(i), 0, 0));
    mesh.push_back(box(1043, 0, 0, 0));
  }
  city_.Init(mesh, 2, &fake_);
  ASSERT_EQ(city_.PolygonsOf(42).size(), 30u);
  city_.Destroyed(42);
  // Only 20 of the 30 polygons throw particles.
  EXPECT_EQ(fake_.particles, 20);
  // Thirty polygons of three points each make 90 points swept.
  EXPECT_EQ(fake_.glowSweeps, 90);
  for (size_t i = 0; i < mesh.size(); ++i)
    EXPECT_EQ(city_.PolygonHidden(static_cast<int32_t>(i)), i % 2 == 0) << i;
  city_.Destroyed(42);
  city_.Destroyed(99);   // never built
  city_.Destroyed(-1);
  city_.Destroyed(512);
  // A repeated destruction, a building never built and out-of-range ids broadcast nothing.
  EXPECT_EQ(gGone, (std::vector<int32_t>{42}));
  EXPECT_EQ(fake_.particles, 20);
  EXPECT_EQ(city_.ObjectId(42), -1);
  // Without a glow near its box a building's vertices are not swept.
  fake_.glowsNear = false;
  city_.Destroyed(43);
  EXPECT_EQ(fake_.glowSweeps, 90);
  EXPECT_TRUE(city_.PolygonHidden(1));
  // The drawn flags are the stored flags with kPolyHidden added; an index past the end reads as
  // not hidden.
  EXPECT_EQ(city_.DrawnFlags(1), mesh[1].flags | kPolyHidden);
  EXPECT_FALSE(city_.PolygonHidden(static_cast<int32_t>(mesh.size())));
  // A city loaded again stands whole.
  city_.Init(mesh, 2, &fake_);
  EXPECT_FALSE(city_.PolygonHidden(0));
}

TEST_F(CityBuildingsTest, HitsAndValues) {
  std::vector<CityPolygon> mesh = {box(1001, 0, 0, 0)};
  city_.Init(mesh, 2, &fake_);
  PhysicalObject stranger;
  stranger.id = 9;
  stranger.value = 1;
  // An object the city did not make has value 0; a building object's value is its index, here 1.
  EXPECT_EQ(city_.Value(stranger), 0u);
  EXPECT_EQ(city_.Value(fake_.objects[0]), 1u);
  // The player's pod (7) shooting a building of no team of its own.
  struct Roster : PerfWorld {
    bool Multiplayer() override { return false; }
    int32_t PlayerId() override { return 7; }
    int32_t PlayerTeam() override { return 0; }
    // Answers only for the player, id 7, and for the building, on team 5.
    bool Object(int32_t id, int32_t* type, int32_t* team) override {
      if (id != 7 && id != building) return false;
      *type = id == 7 ? E_VORANPOD : E_XMESH;
      *team = id == 7 ? 0 : 5;
      return true;
    }
    int32_t building = 0;
  } roster;
  roster.building = fake_.objects[0].id;
  PerfStats::Reset();
  PerfStats::SetWorld(&roster);
  // Only the 25 that the fake's TypeValue gives for types other than 3 is credited to the player.
  city_.OnHit(fake_.objects[0], 3, 7);  // no damage: nothing sent or counted
  EXPECT_EQ(PerfStats::Current().player.damageInflicted, 0);
  city_.OnHit(fake_.objects[0], 4, 7);  // to the null handle, answered 0
  EXPECT_EQ(PerfStats::Current().player.damageInflicted, 25);
  // PerfStats is global, so it is detached and reset afterwards.
  PerfStats::SetWorld(nullptr);
  PerfStats::Reset();
}

TEST_F(CityBuildingsTest, ShieldAndArcEffects) {
  std::vector<CityPolygon> mesh = {box(1001, 0, 0, 0), box(1001, 0, 0, 0, 4), box(1002, 0, 0, 0),
                                   box(1003, 0, 0, 0)};
  city_.Init(mesh, 6, &fake_);
  // The shield barrier on building 2 covers its polygon and sets effect state 1; Update then lays
  // sprite kind 1 at the fake's tick 77.
  city_.SetSpecial(E_SHIELDBARRIER, 2);
  EXPECT_EQ(mesh[2].flags & kPolyEffectCovered, kPolyEffectCovered);
  EXPECT_EQ(city_.EffectState(), 1);
  city_.Update();
  EXPECT_EQ(fake_.sprites.back(), (std::vector<int32_t>{1, 77, static_cast<int32_t>(0xC14040FF)}));

  // Hand of god on building 1 covers only its shield-capable polygon, the one with flag 4.
  city_.SetSpecial(E_HANDOFGOD, 1);
  EXPECT_EQ(mesh[0].flags & 0x10u, 0u);  // only shield-capable polygons
  EXPECT_EQ(mesh[1].flags & kPolyEffectCovered, kPolyEffectCovered);
  city_.SetSpecial(E_SPIRE2, 3);
  // Each unpaused Update calls UpdateArcEffect; 23 of them leave the arc frame at 0.
  for (int i = 0; i < 23; ++i) city_.Update();
  EXPECT_EQ(city_.ArcFrame(), 0);
  EXPECT_EQ(fake_.arcUpdates, 23);
  // While paused, Update makes no arc call.
  fake_.paused = true;
  city_.Update();
  EXPECT_EQ(fake_.arcUpdates, 23);
  // Destroying building 3, named in the spire setting, turns off spire 2; destroying building 1
  // ends the arc effect once.
  city_.Destroyed(3);
  EXPECT_EQ(fake_.spiresOff, (std::vector<int32_t>{2}));
  city_.Destroyed(1);
  EXPECT_EQ(fake_.arcEnds, 1);
}

// --- markers and lines ------------------------------------------------------------

struct RecordingLines : OverlayLines {
  void Begin() override { ++begins; }
  void Line(float x1, float y1, float x2, float y2, uint32_t colour) override {
    // Keeps only the low byte of the colour, which is enough to tell marker lines (0x44) from
    // ladder lines (0x00).
    lines.push_back({x1, y1, x2, y2, static_cast<float>(colour & 0xFF)});
  }
  void End() override { ++ends; }
  int begins = 0, ends = 0;
  std::vector<std::vector<float>> lines;
};

struct FixedWorld : OverlayWorld {
  // Places the player level at the origin, with a heading a test can set.
  bool PlayerAim(WorldPoint* p, int32_t* h, int32_t* t, int32_t* pitch) override {
    *p = {0, 0, 0};
    *h = heading;
    *t = 0;
    *pitch = 0;
    return true;
  }
  // Only id 7 resolves, 5000 straight ahead along z.
  bool TargetPoint(int32_t id, WorldPoint* out) override {
    if (id != 7) return false;
    *out = {0, 0, 5000};
    return true;
  }
  int32_t heading = 0;
};

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    CockpitOverlay::SetLines(&lines_);
    CockpitOverlay::SetWorld(&world_);
    // The centre of the view is (320, 240).
    CockpitOverlay::SetViewSize(640, 480);
  }
  void TearDown() override {
    CockpitOverlay::SetLines(nullptr);
    CockpitOverlay::SetWorld(nullptr);
  }
  size_t markerLines() {
    size_t n = 0;
    for (const auto& l : lines_.lines) n += l[4] == 0x44;
    return n;
  }
  RecordingLines lines_;
  FixedWorld world_;
};

TEST_F(OverlayTest, MarkersWithoutATargetDrawNothing) {
  // Targets 0 and 8 do not resolve, so neither marker draws.
  DirectionMarker none;
  none.Init(0, 0xFF000044u);
  DirectionMarker gone;
  gone.Init(8, 0xFF000044u);
  CockpitOverlay::DrawMarkers(0xFFFFFF00u);
  EXPECT_EQ(markerLines(), 0u);
  // Each draw makes one Begin/End pair even with nothing to mark, because the ladders still draw.
  EXPECT_EQ(lines_.begins, 1);
  EXPECT_EQ(lines_.ends, 1);
  EXPECT_FALSE(lines_.lines.empty());  // the ladders
  // A marker pointed at a place needs no object; clearing its target ends it.
  none.SetPoint(WorldPoint{5000, 0, 0});
  CockpitOverlay::DrawMarkers(0xFFFFFF00u);
  // An arrow is made of four lines.
  EXPECT_EQ(markerLines(), 4u);
  none.SetTarget(0);
  lines_.lines.clear();
  CockpitOverlay::DrawMarkers(0xFFFFFF00u);
  EXPECT_EQ(markerLines(), 0u);
}

TEST_F(OverlayTest, RealLinesDrawThroughTheActiveBackEnd) {
  // With no line sink installed, the overlay draws through the active renderer, bracketed by
  // untextured mode on and off.
  CockpitOverlay::SetLines(nullptr);
  RecordingRenderer renderer;
  SetRendererForTest(&renderer);
  DirectionMarker m;
  m.Init(7, 0xFF000044u);
  CockpitOverlay::DrawMarkers(0xFFFFFF00u);
  SetRendererForTest(nullptr);
  ASSERT_GE(renderer.calls.size(), 6u);
  EXPECT_EQ(renderer.calls.front(), "SetUntexturedMode 1");
  EXPECT_EQ(renderer.calls.back(), "SetUntexturedMode 0");
  // The arrow's stem, straight ahead: from radius 80 above the centre.
  EXPECT_EQ(renderer.calls[1], "DrawLine FF000044 320 160 320 144");
  size_t ladder = 0;
  for (const std::string& c : renderer.calls) ladder += c.starts_with("DrawLine FFFFFF00");
  EXPECT_GT(ladder, 4u);
}

TEST_F(OverlayTest, ArrowsTurnWithTheBearing) {
  float up[4][4], right[4][4];
  CockpitOverlay::ArrowAt(0, up);
  CockpitOverlay::ArrowAt(1024, right);
  // At bearing 0 the arrow's stem runs straight up from radius 80.
  EXPECT_FLOAT_EQ(up[0][0], 0);
  EXPECT_FLOAT_EQ(up[0][1], -80);
  EXPECT_FLOAT_EQ(up[0][3], -96);
  // A quarter turn takes the stem's foot to (-80, 0): x' = y sin a.
  EXPECT_NEAR(right[0][0], -80, 1e-3);
  EXPECT_NEAR(right[0][1], 0, 1e-3);
  EXPECT_NEAR(right[0][2], -96, 1e-3);

  DirectionMarker m;
  m.Init(7, 0xFF000044u);
  world_.heading = 1024;  // the target lies a quarter turn to the left
  CockpitOverlay::DrawMarkers(0xFFFFFF00u);
  ASSERT_EQ(markerLines(), 4u);
  const auto& stem = lines_.lines[0];
  // The stem's foot lies 80 right of centre, at (400, 240).
  EXPECT_NEAR(stem[0], 320 + 80, 1e-3);
  EXPECT_NEAR(stem[1], 240, 1e-3);
}

TEST_F(OverlayTest, MarkersLeaveTheListWhenDestroyed) {
  // The waypoint arrow, once made, stays in the list for the program's life.
  DirectionMarker* const earlier = DirectionMarker::First();
  DirectionMarker a;
  a.Init(7, 0xFF000044u);
  {
    DirectionMarker b;
    b.Init(7, 0xFF000044u);
    // A second Init on a linked marker leaves it linked once.
    b.Init(7, 0xFF000044u);  // a second Init does not link it twice
    EXPECT_EQ(DirectionMarker::First(), &b);
    EXPECT_EQ(b.Next(), &a);
  }
  // b's destructor unlinked it, so a heads the list again and points at whatever was first before.
  EXPECT_EQ(DirectionMarker::First(), &a);
  EXPECT_EQ(a.Next(), earlier);
  CockpitOverlay::DrawMarkers(0xFFFFFF00u);
  EXPECT_EQ(markerLines(), 4u);
}

TEST(OrbitPointTest, CirclesTheCentre) {
  OrbitPoint p;
  p.centre[0] = 1000;
  p.centre[1] = 200;
  p.centre[2] = -1000;
  p.heightOffset = 300;
  p.radius = 500;
  p.angle = 1024;
  p.extra = 9;
  int32_t x, y, z, angle, extra;
  p.Get(&x, &y, &z, &angle, &extra);
  // At angle 1024, a quarter turn, x is the centre plus the radius (1500) and z stays -1000; y is
  // the centre minus heightOffset, -100.
  EXPECT_EQ(x, 1500);
  EXPECT_EQ(y, -100);
  EXPECT_EQ(z, -1000);
  EXPECT_EQ(angle, 1024);
  EXPECT_EQ(extra, 9);
  p.angle = 4090;
  // Advance adds 20 and wraps at 4096: 4090 + 20 - 4096 = 14.
  p.Advance();
  EXPECT_EQ(p.angle, 14);
}

struct RecordingCanvas : RayCanvas {
  // Refuses kind 999, so Draw frees that line.
  bool DrawQuad(const RayLine& line, const char* texture, int32_t set) override {
    EXPECT_STREQ(texture, "1arc");
    sets.push_back(set);
    return line.kind != 999;
  }
  std::vector<int32_t> sets;
};

TEST(RayDisplayTest, LinesAgeOutAndThePoolFills) {
  RayDisplay::Reset();
  const float from[3] = {0, 0, 0}, to[3] = {0, 0, 1000};
  // After three Expire calls the line is still shown, and the fourth removes it.
  ASSERT_TRUE(RayDisplay::AddLine(E_RAYHIT, 4, from, to, 10, 20, 1));
  const RayLine* line = RayDisplay::Pool().First();
  // Widths 10 and 20 set the quad's y extent from -10 to 20.
  EXPECT_FLOAT_EQ(line->quad[0].y, -10);  // tick 1: broad along y
  EXPECT_FLOAT_EQ(line->quad[2].y, 20);
  EXPECT_FLOAT_EQ(line->quad[2].u, 1);
  for (int i = 0; i < 3; ++i) RayDisplay::Expire();
  EXPECT_EQ(RayDisplay::Pool().ShownCount(), 1);
  RayDisplay::Expire();
  EXPECT_EQ(RayDisplay::Pool().ShownCount(), 0);

  int added = 0;
  while (RayDisplay::AddLine(E_LIGHTNING, 4, from, to, 1, 1, 0)) ++added;
  EXPECT_EQ(added, RayDisplay::kPoolSize);
  RayDisplay::Reset();

  RecordingCanvas canvas;
  RayDisplay::SetCanvas(&canvas);
  RayDisplay::AddLine(E_RAYHIT, 4, from, to, 1, 1, 0);
  RayDisplay::AddLine(E_RAYMISS, 4, from, to, 1, 1, 0);
  RayDisplay::AddLine(999, 4, from, to, 1, 1, 0);
  RayDisplay::Draw();
  // RAYHIT draws with set 0, RAYMISS with set 2, and any other kind with set 1.
  EXPECT_EQ(canvas.sets, (std::vector<int32_t>{0, 2, 1}));
  EXPECT_EQ(RayDisplay::Pool().ShownCount(), 2);  // the refused line is freed
  RayDisplay::SetCanvas(nullptr);
  RayDisplay::Reset();
}

// --- info boxes, waypoint and target marker --------------------------------------

struct RecordingText : HudText {
  // Records each image as "surface on image frame".
  bool Create(const char* surface, const char* image, int32_t frame) override {
    images.push_back(std::string(surface) + " on " + image + " " + std::to_string(frame));
    return true;
  }
  // drawable decides whether Begin lets drawing start.
  bool Begin(const char*) override { return drawable; }
  void Release(const char* surface) override { released.emplace_back(surface); }
  void Print(int32_t x, int32_t y, uint32_t colour, const char* text) override {
    printed.push_back(std::to_string(x) + "," + std::to_string(y) + " " + text);
    (void)colour;
  }
  void End() override {}
  std::vector<std::string> images, printed, released;
  bool drawable = true;
};

struct ScriptedWorld : MarkerWorld {
  // Only pod 12 exists; its value 33 shows in debug labels.
  bool PodState(int32_t id, int32_t* state, int32_t* value) override {
    if (id != 12) return false;
    *state = podState;
    *value = 33;
    return true;
  }
  int32_t CurrentTarget() override { return current; }
  void SetCurrentTarget(int32_t id) override {
    current = id;
    sets.push_back(id);
  }
  int32_t ViewedPod() override { return viewed; }
  // Always writes the status, but knows only the id in known.
  bool PlayerKnows(int32_t id, int32_t* s) override {
    *s = status;
    return id == known;
  }
  bool Object(int32_t id, int32_t* team, int32_t* type, WorldPoint* p, int32_t* h) override {
    // vanished hides the object even when the player knows it.
    if (id != known || vanished) return false;
    *team = teamIndex;
    *type = objectType;
    *p = {0, 0, 0};
    *h = 0;
    return true;
  }
  // Every point projects to (sx, sy).
  bool Project(const WorldPoint&, float* x, float* y) override {
    *x = sx;
    *y = sy;
    return true;
  }
  void PlaceCorners(float x, float y, bool off, int32_t colour) override {
    placed.push_back({static_cast<int32_t>(x), static_cast<int32_t>(y), off, colour});
  }
  int32_t PlayerTeamIndex() override { return 0; }
  bool DebugDisplay() override { return debug; }
  int32_t podState = 0, current = -1, viewed = -1, known = 12, status = 0, teamIndex = 1,
          objectType = 5;
  float sx = 100, sy = 100;
  bool debug = false, vanished = false;
  std::vector<int32_t> sets;
  std::vector<std::vector<int32_t>> placed;
};

class HudPiecesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetHudText(&text_);
    SetMarkerWorld(&world_);
    InfoBox::ResetSlots();
    // A target marker is created anew for each test.
    TargetMarker::Create();
  }
  void TearDown() override {
    SetHudText(nullptr);
    SetMarkerWorld(nullptr);
    InfoBox::ResetSlots();
  }
  RecordingText text_;
  ScriptedWorld world_;
};

TEST_F(HudPiecesTest, InfoBoxesTakeSlotsAndShowTheirPod) {
  std::vector<InfoBox> boxes(33);
  // The 33 boxes on pod 12 fill slots 0 to 31, and the 33rd shares slot 0.
  for (int32_t i = 0; i < 33; ++i) boxes[i].Create(0, 12, "Hawk");
  EXPECT_EQ(boxes[31].Slot(), 31);
  EXPECT_EQ(boxes[32].Slot(), 0);  // all taken: slot 0 is shared
  // Release frees slot 5 and releases its surface; the next Create takes that slot.
  boxes[5].Release();
  InfoBox again;
  again.Create(0, 12, nullptr);
  EXPECT_EQ(again.Slot(), 5);
  EXPECT_EQ(again.Label(), "null");
  // A surface name is the label, a colon and the pod id, followed by the info path.
  EXPECT_EQ(boxes[0].SurfaceName(), "Hawk:12 GameClient\\game\\info");
  EXPECT_EQ(text_.images[31], "Hawk:12 GameClient\\game\\info on info1 31")
      << "each slot draws on its own frame of the info sprite";
  EXPECT_EQ(text_.released, (std::vector<std::string>{"Hawk:12 GameClient\\game\\info"}));
  const std::string longName(5000, 'n');
  InfoBox big;
  big.Create(0, 12, longName.c_str());
  // A 5000-character label is cut so the name stays under 96 characters.
  EXPECT_LT(big.SurfaceName().size(), 96u);

  boxes[0].distance = 42;
  boxes[0].Draw();
  // Distance 42 prints as 420 ft beneath the label; debug mode adds " : " and the pod's value, 33.
  EXPECT_EQ(text_.printed, (std::vector<std::string>{"32,15 420 ft", "32,4 Hawk"}));
  world_.debug = true;
  text_.printed.clear();
  boxes[0].Draw();
  EXPECT_EQ(text_.printed.back(), "32,4 Hawk : 33");
  world_.podState = 128;
  text_.printed.clear();
  // Pod state 128 draws nothing, and a pod the world does not know draws nothing either.
  boxes[0].Draw();
  EXPECT_TRUE(text_.printed.empty());
  InfoBox lost;
  lost.Create(0, 99, "Gone");
  lost.Draw();
  EXPECT_TRUE(text_.printed.empty());
}

TEST_F(HudPiecesTest, WaypointFadesToGrey) {
  WaypointMarker w;
  w.Create();
  EXPECT_EQ(text_.images.back(), "waypoint on wpoint.pcx 0");
  struct Case {
    int32_t distance;
    uint32_t grey;
  } cases[] = {{0, 255}, {1, 239}, {7, 143}, {9, 130}, {100000, 130}, {2000000000, 130}};
  for (const Case& c : cases) {
    w.distance = c.distance;
    w.Colour();
    EXPECT_EQ(w.colour, 0xFF000000u | c.grey << 16 | c.grey << 8 | c.grey) << c.distance;
  }
  w.distance = 3;
  w.Draw();
  // Distance 3 prints as "30 ft" and as the raw 3.
  EXPECT_EQ(text_.printed, (std::vector<std::string>{"16,14 30 ft", "16,24 3"}));

  // Redrawn when the distance moved, once; not while nothing can be drawn.
  text_.printed.clear();
  // A redraw happens only after the distance has changed; at distance 3 the grey is 255 - 48 =
  // 207, or 0xCF.
  EXPECT_TRUE(w.RedrawWhenDue());
  EXPECT_EQ(w.colour, 0xFFCFCFCFu);
  EXPECT_FALSE(w.RedrawWhenDue());
  w.distance = 4;
  // When Begin refuses, the redraw waits and happens on the first call once drawing is possible.
  text_.drawable = false;
  EXPECT_FALSE(w.RedrawWhenDue());
  text_.drawable = true;
  EXPECT_TRUE(w.RedrawWhenDue());
  EXPECT_EQ(text_.printed.size(), 4u);
  // Release also clears the colour.
  w.Release();
  EXPECT_EQ(text_.released.back(), "waypoint");
  EXPECT_EQ(w.colour, 0u);
}

TEST_F(HudPiecesTest, TargetMarkerKeepsTheTargetValid) {
  world_.current = 12;
  TargetMarker::Update();
  EXPECT_EQ(TargetMarker::Held(), 12);
  EXPECT_EQ(TargetMarker::Colour(), 1);
  ASSERT_EQ(world_.placed.size(), 1u);
  // The corners go at the projected point, on screen, in colour 1.
  EXPECT_EQ(world_.placed[0], (std::vector<int32_t>{100, 100, 0, 1}));

  world_.sx = -50;
  world_.sy = 9000;
  // An off-screen projection is clamped to (1, 479) with the off flag set.
  TargetMarker::Update();
  EXPECT_EQ(world_.placed.back(), (std::vector<int32_t>{1, 479, 1, 1}));

  // Lost, then known again: selected again.
  world_.current = -1;
  // The current target was cleared while the player still knows it, so the marker selects 12
  // again.
  TargetMarker::Update();
  EXPECT_EQ(world_.sets, (std::vector<int32_t>{12}));

  // Another team's object gone from sight is dropped.
  world_.status = 0x20;
  // Status 0x20 on an object of another team drops it with SetCurrentTarget(-1).
  TargetMarker::Update();
  EXPECT_EQ(world_.sets.back(), -1);

  // Unknown to the player: dropped.
  world_.status = 0;
  world_.known = 77;
  world_.current = 12;
  TargetMarker::Update();
  EXPECT_EQ(world_.current, -1);

  // Known but its object gone: dropped and not selected again.
  world_.known = 12;
  world_.current = 12;
  world_.vanished = true;
  TargetMarker::Update();
  EXPECT_EQ(world_.current, -1);
  EXPECT_EQ(TargetMarker::Held(), -1);
  // A target that vanished is not selected again on later updates.
  const size_t selections = world_.sets.size();
  TargetMarker::Update();
  EXPECT_EQ(world_.sets.size(), selections);
  world_.vanished = false;

  // Nothing while the target is the viewed pod.
  world_.current = 12;
  world_.viewed = 12;
  const size_t placed = world_.placed.size();
  // While the target is the viewed pod, no corners are placed.
  TargetMarker::Update();
  EXPECT_EQ(world_.placed.size(), placed);
}

}  // namespace
