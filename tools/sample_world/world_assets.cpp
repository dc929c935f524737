#include "tools/sample_world/world_assets.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "tools/asset_writers/asset_writers.h"
#include "tools/sample_world/city_textures.h"

namespace sample_world {
namespace {

namespace aw = asset_writers;

std::vector<uint8_t> bytes(const std::string& s) {
  return std::vector<uint8_t>(s.begin(), s.end());
}

// Colour ramps: index 0 stays black (transparent once remapped), the rest
// run from dark to the ramp's bright end.
enum class Ramp { Fire, Smoke, Blue, Green, White, Gold, Stone };

std::vector<uint8_t> palette(Ramp ramp) {
  std::vector<uint8_t> p(768, 0);
  for (int i = 1; i < 256; ++i) {
    const float t = float(i) / 255.0f;
    float r = t, g = t, b = t;
    switch (ramp) {
      case Ramp::Fire: r = std::min(1.0f, t * 2.0f); g = std::max(0.0f, t * 2.0f - 0.6f); b = std::max(0.0f, t * 3.0f - 2.2f); break;
      case Ramp::Smoke: r = g = b = 0.15f + 0.6f * t; break;
      case Ramp::Blue: r = std::max(0.0f, t * 2.0f - 1.0f); g = std::max(0.0f, t * 1.6f - 0.5f); b = std::min(1.0f, t * 1.5f); break;
      case Ramp::Green: r = std::max(0.0f, t * 2.0f - 1.2f); g = std::min(1.0f, t * 1.4f); b = std::max(0.0f, t * 2.0f - 1.4f); break;
      case Ramp::White: break;
      case Ramp::Gold: r = std::min(1.0f, t * 1.3f); g = std::min(1.0f, t * 1.1f); b = t * 0.4f; break;
      case Ramp::Stone: r = 0.3f + 0.5f * t; g = 0.28f + 0.45f * t; b = 0.25f + 0.4f * t; break;
    }
    p[size_t(3 * i)] = uint8_t(std::clamp(r, 0.0f, 1.0f) * 255);
    p[size_t(3 * i + 1)] = uint8_t(std::clamp(g, 0.0f, 1.0f) * 255);
    p[size_t(3 * i + 2)] = uint8_t(std::clamp(b, 0.0f, 1.0f) * 255);
  }
  return p;
}

// A soft round puff of radius r (cells of a sheet share the call).
void puff(image_writers::Picture& p, int32_t x0, int32_t y0, int32_t w, int32_t h, float radius,
          float strength, float ring) {
  const float cx = float(x0) + float(w) / 2, cy = float(y0) + float(h) / 2;
  for (int32_t y = y0; y < y0 + h; ++y) {
    for (int32_t x = x0; x < x0 + w; ++x) {
      const float d = std::hypot(float(x) + 0.5f - cx, float(y) + 0.5f - cy) / std::max(radius, 1.0f);
      // A ring peaks at its radius; a puff at its centre.
      float v = ring > 0 ? 1.0f - std::fabs(d - ring) * 3.0f : 1.0f - d;
      // A little grain so that puffs do not look like discs.
      v += 0.08f * float(((x * 7 + y * 13) ^ (x * y)) % 5) / 5.0f - 0.04f;
      v = std::clamp(v * strength, 0.0f, 1.0f);
      p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = uint8_t(v * 255);
    }
  }
}

// A sheet of cells; frame i of n grows and fades (or, with rings, spreads).
image_writers::Picture sheet(int32_t size, int32_t cell, int32_t frames, int32_t firstFrame,
                             Ramp ramp, bool rings, int32_t scale) {
  image_writers::Picture p;
  p.width = p.height = size / scale;
  p.pixels.assign(size_t(p.width) * size_t(p.height), 0);
  p.palette = palette(ramp);
  const int32_t c = std::max(1, cell / scale);
  const int32_t perRow = std::max(1, p.width / c);
  const int32_t cells = perRow * std::max(1, p.height / c);
  for (int32_t i = 0; i < cells; ++i) {
    const int32_t frame = firstFrame + i;
    const float t = frames > 1 ? float(std::min(frame, frames - 1)) / float(frames - 1) : 0.5f;
    const float radius = float(c) * (0.2f + 0.3f * t);
    puff(p, (i % perRow) * c, (i / perRow) * c, c, c, radius, 1.4f - 0.8f * t, rings ? 0.8f : 0.0f);
  }
  return p;
}

struct Effect {
  const char* name;
  int32_t size, cell, frames;  // frames across the sheet and any following textures
  Ramp ramp;
  bool rings;
};

// Textures of the effect sprites, in the order the databases keep them:
// animations continue into the textures that follow.
const Effect kGameEffects[] = {
    {"hitflash", 128, 32, 16, Ramp::Fire, false}, {"phit", 128, 32, 16, Ramp::Blue, false},
    {"b1flash", 128, 128, 7, Ramp::Fire, false},  {"dsmoke", 128, 32, 16, Ramp::Smoke, false},
    {"wsmoke", 128, 32, 16, Ramp::White, false},  {"b8flash", 128, 32, 16, Ramp::Gold, false},
    {"plasma1", 128, 64, 8, Ramp::Green, false},  {"firegrad", 64, 64, 1, Ramp::Fire, false},
    {"1shock", 64, 64, 16, Ramp::Blue, true},     {"mshock", 64, 64, 16, Ramp::Green, true},
    {"ravblad1", 128, 32, 8, Ramp::Stone, true},  {"module00", 128, 16, 32, Ramp::Gold, true},
    {"light", 128, 16, 8, Ramp::White, false},    {"1shield", 64, 64, 16, Ramp::Blue, true},
    {"module01", 128, 32, 14, Ramp::Gold, true},  {"1ord", 128, 16, 8, Ramp::Fire, true},
    {"mark", 128, 32, 16, Ramp::White, true},     {"info1", 64, 64, 32, Ramp::Green, true},
    {"1arc", 64, 64, 23, Ramp::Blue, false},
};

// Whole-texture animations bound by name: NAME01, NAME02, ...
struct Anim {
  const char* stem;
  int32_t frames;
  Ramp ramp;
  bool rings;
};
const Anim kAnims[] = {
    {"firnew", 8, Ramp::Fire, false}, {"marker", 4, Ramp::Green, true},
    {"plas", 4, Ramp::Green, false},  {"burst", 8, Ramp::Gold, true},
    {"firdeb", 4, Ramp::Fire, false}, {"blupuf", 6, Ramp::Blue, false},
    {"muzzle", 4, Ramp::Gold, false}, {"redpop", 4, Ramp::Fire, true},
    {"redpuf", 6, Ramp::Fire, false}, {"deimos", 4, Ramp::Stone, true},
    {"blucld", 4, Ramp::Blue, false}, {"firpuf", 6, Ramp::Fire, false},
    {"firjet", 4, Ramp::Fire, false},
};

std::string numbered(const std::string& stem, int32_t i) {
  char n[12];
  std::snprintf(n, sizeof n, "%02d", i);
  return stem + n;
}

aw::Tx3Texture tex(const std::string& name, image_writers::Picture picture) {
  aw::Tx3Texture t;
  t.name = name;
  t.picture = std::move(picture);
  t.format = aw::ImageFormat::Pcx;
  return t;
}

// Frames beyond one sheet continue in sheets named like the first with its
// last character counting on.
std::vector<aw::Tx3Texture> effectTextures(const Effect& e, int32_t scale) {
  std::vector<aw::Tx3Texture> out;
  const int32_t perSheet = (e.size / e.cell) * (e.size / e.cell);
  const int32_t sheets = std::max(1, (e.frames + perSheet - 1) / perSheet);
  for (int32_t s = 0; s < sheets; ++s) {
    std::string name = e.name;
    if (s > 0) name += std::to_string(s + 1);
    out.push_back(tex(name, sheet(e.size, e.cell, e.frames, s * perSheet, e.ramp, e.rings, scale)));
  }
  return out;
}

// Surfaces of buildings and streets: bricks, paving and plates.
image_writers::Picture surface(int32_t size, int32_t kind, int32_t scale) {
  image_writers::Picture p;
  p.width = p.height = size / scale;
  p.palette = palette(Ramp::Stone);
  p.pixels.resize(size_t(p.width) * size_t(p.height));
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      const int32_t X = x * scale, Y = y * scale;
      int32_t v;
      if (kind == 0) {  // bricks
        const bool mortar = Y % 16 < 2 || (X + (Y / 16 % 2) * 16) % 32 < 2;
        v = mortar ? 200 : 90 + (X * 3 + Y * 5) % 40;
      } else if (kind == 1) {  // road with a centre line
        v = std::abs(X - size / 2) < 3 && Y % 32 < 18 ? 250 : 50 + (X * 7 ^ Y * 3) % 25;
      } else {  // roof plates
        v = X % 32 < 2 || Y % 32 < 2 ? 60 : 140 + (X + Y) % 20;
      }
      p.pixels[size_t(y) * size_t(p.width) + size_t(x)] = uint8_t(v);
    }
  }
  return p;
}

std::vector<uint8_t> database(const std::string& name, int32_t scale) {
  std::vector<aw::Tx3Texture> t;
  if (name == "game") {
    for (const Effect& e : kGameEffects) {
      if (std::string(e.name) == "info1") continue;
      for (auto& x : effectTextures(e, scale)) t.push_back(std::move(x));
    }
    // The environment sprite's glow is bound with the effects.
    t.push_back(tex("glow02", sheet(64, 64, 1, 0, Ramp::White, false, scale)));
    // Every pod's body keeps a sprite of the sky beside its shield's.
    t.push_back(tex("ssky", sheet(64, 64, 1, 0, Ramp::Blue, false, scale)));
    // The info box: 32 whole textures as frames. The HUD draws the boxes'
    // texts into them at their full size in either set, so they keep it.
    for (int32_t i = 1; i <= 32; ++i)
      t.push_back(tex("info" + std::to_string(i), sheet(64, 64, 32, i - 1, Ramp::Green, true, 1)));
    // The team skins: SKIN000 (plain) and one frame after it for each of
    // the red, green and blue teams' skin numbers.
    const Ramp skins[4] = {Ramp::Stone, Ramp::Fire, Ramp::Green, Ramp::Blue};
    for (int32_t i = 0; i < 4; ++i)
      t.push_back(tex("SKIN00" + std::to_string(i), sheet(32, 32, 1, 0, skins[i], true, scale)));
  } else if (name == "anim") {
    for (const Anim& a : kAnims)
      for (int32_t i = 1; i <= a.frames; ++i)
        t.push_back(tex(numbered(a.stem, i), sheet(32, 32, a.frames, i - 1, a.ramp, a.rings, scale)));
    // The waypoint marker's distance is printed into it: full size, too.
    t.push_back(tex("wpoint", sheet(32, 32, 1, 0, Ramp::Gold, true, 1)));
  } else if (name == "glow") {
    t.push_back(tex("glow01", sheet(64, 64, 1, 0, Ramp::Gold, false, scale)));
    t.push_back(tex("glow02", sheet(64, 64, 1, 0, Ramp::White, false, scale)));
  } else if (name == "logo") {
    // The loading pictures: single player, multi-player.
    t.push_back(tex("logo1", sheet(256, 256, 1, 0, Ramp::Blue, true, scale)));
    t.push_back(tex("logo2", sheet(256, 256, 1, 0, Ramp::Fire, true, scale)));
  } else if (name == "clans") {
    const Ramp ramps[4] = {Ramp::Fire, Ramp::Blue, Ramp::Green, Ramp::Gold};
    for (int32_t i = 0; i < 4; ++i)
      t.push_back(tex(numbered("clan", i + 1), sheet(32, 32, 1, 0, ramps[i], true, scale)));
  } else if (name == "help") {
    for (int32_t i = 1; i <= 3; ++i) t.push_back(tex(numbered("help", i), surface(64, 2, scale)));
  } else if (name == "city") {
    t.push_back(tex("WALL", surface(64, 0, scale)));
    t.push_back(tex("ROAD", surface(64, 1, scale)));
    t.push_back(tex("ROOF", surface(64, 2, scale)));
    t[0].linked = "ROOF";
    t[0].value = 4.0f;
    for (auto& x : cityTextures(scale)) t.push_back(std::move(x));
  } else if (name == "city7") {
    t = cityTextures(scale);
  }
  return aw::writeTx3(t);
}

// The material names of a model. Polygon numbers below 200 are markers and
// are never drawn, so the faces are numbered from 200 as the mesh compiler
// numbers its first material, and the list carries the materials from entry
// 200 on. The loader looks every polygon's number up in the list, the
// markers' too: entries 1 to 199 name a texture the databases hold.
std::vector<std::string> modelNames(std::initializer_list<const char*> materials) {
  std::vector<std::string> names(199, "WALL");
  for (const char* m : materials) names.push_back(m);
  return names;
}

// A member or model box with its markers. Heights grow upwards (negative y),
// as the pods' do: the box stands on its origin, and a marker's height is
// given upwards, so guns and joints sit above the ground, not under it.
aw::Mesh3db box(float half, float height, std::vector<std::vector<float>> markers) {
  aw::Mesh3db m = aw::boxMesh(-half, -height, -half, half, 0, half, 200, modelNames({"WALL"}));
  for (const auto& k : markers) aw::addMarker(m, int32_t(k[0]), k[1], -k[2], k[3]);
  return m;
}

}  // namespace

std::vector<slb_writer::Member> textureDatabases() {
  std::vector<slb_writer::Member> out;
  for (const char* name : {"game", "clans", "help", "glow", "anim", "city", "city7", "logo"}) {
    std::string upper;
    for (const char* c = name; *c; ++c) upper += char(std::toupper(static_cast<unsigned char>(*c)));
    out.push_back({upper + "A.TX3", database(name, 2)});
    out.push_back({upper + ".TX3", database(name, 1)});
  }
  return out;
}

namespace {

// ---- the walking pods ----
// A pod is twenty members: head (0), body (1), right leg upper, lower and
// foot (2..4), the left leg (5..7), and the fittings the status shows (8..19:
// fin, guns, launchers, dishes). The body is the root; the legs hang from
// the hips and the head sits on top, each member turning about its own
// joint. Heights grow upwards (negative y), heading 0 looks along +z.
struct PodBuild {
  float width;   // across
  float height;  // up
  float bulk;    // the thickness of legs and fittings
};

std::vector<std::pair<const char*, PodBuild>> podBuilds() {
  const PodBuild light{0.8f, 0.85f, 0.8f}, middle{1.0f, 1.0f, 1.0f}, heavy{1.4f, 1.1f, 1.5f},
      guard{1.25f, 1.05f, 1.3f};
  return {{"spod", light},  {"pod", middle},  {"hpod", heavy},  {"gpod", guard},
          {"spod2", light}, {"pod2", middle}, {"hpod2", heavy}, {"gpod2", guard}};
}

// Adds a box of six faces of the material to a mesh.
void addBox(aw::Mesh3db& m, float x0, float y0, float z0, float x1, float y1, float z1,
            uint32_t material) {
  const int32_t v[8] = {m.addVertex(x0, y0, z0), m.addVertex(x1, y0, z0), m.addVertex(x1, y1, z0),
                        m.addVertex(x0, y1, z0), m.addVertex(x0, y0, z1), m.addVertex(x1, y0, z1),
                        m.addVertex(x1, y1, z1), m.addVertex(x0, y1, z1)};
  m.addFace(material, {v[0], v[3], v[2], v[1]});
  m.addFace(material, {v[4], v[5], v[6], v[7]});
  m.addFace(material, {v[0], v[1], v[5], v[4]});
  m.addFace(material, {v[3], v[7], v[6], v[2]});
  m.addFace(material, {v[0], v[4], v[7], v[3]});
  m.addFace(material, {v[1], v[2], v[6], v[5]});
}

std::vector<aw::Mesh3db> podModel(const std::string& set, const PodBuild& b) {
  (void)set;
  constexpr uint32_t kHull = 201;  // "ROOF": riveted plates
  const std::vector<std::string> names = modelNames({"WALL", "ROOF"});
  const float w = b.width, h = b.height, t = b.bulk;
  auto Y = [h](float up) { return -up * h; };
  // A box centred on (cx, cz) across and along, from height lo to hi.
  auto slab = [&](aw::Mesh3db& m, float cx, float hx, float lo, float hi, float cz, float hz) {
    addBox(m, cx - hx, Y(hi), cz - hz, cx + hx, Y(lo), cz + hz, kHull);
  };
  auto marker = [](aw::Mesh3db& m, int32_t number, float x, float y, float z) {
    aw::addMarker(m, number, x, y, z);
  };
  // The link numbers: a child's target is 120 + n, its parent's mark 100 + n.
  auto n = [](int32_t member) { return member == 0 ? 0 : member - 1; };
  std::vector<aw::Mesh3db> out(20);
  for (auto& m : out) m.names = names;
  const float hipX = 120 * w, hipY = 520, kneeY = 280, ankleY = 40;
  const float bodyLo = 470, bodyHi = 700;
  // Head: a cockpit with a visor looking forward.
  slab(out[0], 0, 115 * w, bodyHi, 850, 20, 130);
  slab(out[0], 0, 85 * w, 730, 815, 170, 30);
  marker(out[0], 120 + n(0), 0, Y(bodyHi), 0);
  marker(out[0], 150 + 1, 0, Y(775), 205);
  marker(out[0], 150 + 20, 0, Y(800), 205);
  // Body: the hull the legs and fittings hang from.
  slab(out[1], 0, 175 * w, bodyLo, bodyHi, 0, 150);
  marker(out[1], 100 + n(0), 0, Y(bodyHi), 0);
  for (int32_t side = 0; side < 2; ++side) {
    const float sx = side == 0 ? hipX : -hipX;
    const int32_t upper = side == 0 ? 2 : 5;
    marker(out[1], 100 + n(upper), sx, Y(hipY), 0);
    // The upper leg, the lower leg and the foot, each linking the next.
    slab(out[size_t(upper)], sx, 42 * t, kneeY, hipY + 20, 0, 42 * t);
    marker(out[size_t(upper)], 120 + n(upper), sx, Y(hipY), 0);
    marker(out[size_t(upper)], 100 + n(upper + 1), sx, Y(kneeY), 0);
    slab(out[size_t(upper + 1)], sx, 34 * t, ankleY, kneeY, 0, 34 * t);
    marker(out[size_t(upper + 1)], 120 + n(upper + 1), sx, Y(kneeY), 0);
    marker(out[size_t(upper + 1)], 100 + n(upper + 2), sx, Y(ankleY), 0);
    slab(out[size_t(upper + 2)], sx, 55 * t, 0, ankleY, 40, 110);
    marker(out[size_t(upper + 2)], 120 + n(upper + 2), sx, Y(ankleY), 0);
  }
  // Fittings: centre across, half width, low and high, centre along, half
  // length.
  struct Fitting {
    int32_t member;
    float cx, hx, lo, hi, cz, hz;
  };
  const float side = 175 * w;
  const Fitting fittings[] = {
      {8, 0, 12, bodyHi, bodyHi + 90, -120, 30},             // fin, in the team's colour
      {9, side + 25 * t, 18 * t, 590, 640, 90, 130},          // right gun
      {16, side + 30 * t, 26 * t, 580, 650, 110, 150},        // its heavy barrel
      {18, -side - 25 * t, 18 * t, 590, 640, 90, 130},        // left gun
      {19, -side - 30 * t, 26 * t, 580, 650, 110, 150},       // its heavy barrel
      {10, 110 * w, 35 * t, bodyHi, bodyHi + 60, -60, 60},    // rocket pod
      {11, -110 * w, 35 * t, bodyHi, bodyHi + 60, -60, 60},   // lobber
      {12, 0, 60 * w, 480, 560, -175, 25},                    // mine layer
      {13, side + 15 * t, 15 * t, 480, 530, -40, 30},         // dish
      {14, -side - 15 * t, 15 * t, 480, 530, -40, 30},        // dish
      {15, 0, 40 * t, 620, 690, -190, 40},                    // rocket
      {17, 0, 10, 600, 620, 0, 10},                           // where the shield shows
  };
  for (const Fitting& f : fittings) {
    aw::Mesh3db& m = out[size_t(f.member)];
    slab(m, f.cx, f.hx, f.lo, f.hi, f.cz, f.hz);
    marker(m, 120 + n(f.member), f.cx, Y(f.lo), f.cz);
    marker(out[1], 100 + n(f.member), f.cx, Y(f.lo), f.cz);
  }
  // Muzzles and jets: guns at the front of the body, launcher tubes along
  // the top, the jets under the back.
  marker(out[1], 150 + 16, side + 30 * t, Y(615), 260);
  for (int32_t k = 4; k <= 11; ++k)
    marker(out[1], 150 + k, (k % 2 ? 1.0f : -1.0f) * 110 * w, Y(bodyHi + 30), 10 + 10 * float(k));
  for (int32_t k = 13; k <= 15; ++k) marker(out[1], 150 + k, 0, Y(690), -150 + 20 * float(k - 13));
  marker(out[1], 150 + 18, 90 * w, Y(bodyLo), -150);
  marker(out[1], 150 + 19, -90 * w, Y(bodyLo), -150);
  for (auto& m : out) m.fitBounds();
  return out;
}

// ---- the towers ----
// A tower stands on its base point and rises (negative y) to the head from
// which its beam leaves: 1780 up for a tower, 2020 for a mega tower. The
// plinth and the mast are brick, the head plates; the mast is stacked in
// courses so that the bricks keep their size. The spinner sits on top.
struct TowerBuild {
  float plinth;  // half width of the plinth
  float mast;    // half width of the mast
  float head;    // half width of the head
  float top;     // where the head ends: the beam's height
};

// detail 0: plinth, coursed mast and head; detail 1: three boxes.
aw::Mesh3db towerBody(const TowerBuild& b, bool far) {
  constexpr uint32_t kBrick = 200, kPlate = 201;
  aw::Mesh3db m;
  m.names = modelNames({"WALL", "ROOF"});
  const float plinthTop = 160, headBottom = b.top - 130;
  addBox(m, -b.plinth, -plinthTop, -b.plinth, b.plinth, 0, b.plinth, kBrick);
  const float course = 2 * b.mast;
  for (float y = plinthTop; y < headBottom; y += far ? headBottom : course) {
    const float next = std::min(headBottom, far ? headBottom : y + course);
    addBox(m, -b.mast, -next, -b.mast, b.mast, -y, b.mast, kBrick);
  }
  addBox(m, -b.head, -b.top, -b.head, b.head, -headBottom, b.head, kPlate);
  m.fitBounds();
  return m;
}

// Two crossed vanes and a hub just above the head.
aw::Mesh3db towerSpinner(const TowerBuild& b) {
  constexpr uint32_t kPlate = 201;
  aw::Mesh3db m;
  m.names = modelNames({"WALL", "ROOF"});
  const float low = b.top + 20, high = b.top + 80, reach = 1.7f * b.head, vane = 22;
  addBox(m, -reach, -high, -vane, reach, -low, vane, kPlate);
  addBox(m, -vane, -high, -reach, vane, -low, reach, kPlate);
  addBox(m, -40, -(high + 60), -40, 40, -b.top, 40, kPlate);
  m.fitBounds();
  return m;
}

}  // namespace

std::vector<slb_writer::Member> modelFiles() {
  std::vector<slb_writer::Member> out;
  auto mesh = [&](const std::string& name, const aw::Mesh3db& m) {
    out.push_back({name + ".3DB", aw::write3db(m)});
  };
  // Every model the world loads, as a box of roughly its size.
  const char* models[] = {
      "monoaf",  "muleb",   "fight",    "ufo",     "prapc",  "parasite", "bigspin", "bmarker",
      "bomb",    "contain", "mod00",    "mod01",   "mod02",  "mod03",    "mod04",   "mod05",
      "cratea",  "pcrate",  "mine",     "laser",   "pilot",  "alien",    "eject",   "mortar",
      "mass",    "proton",  "gauss",    "grenade", "roller", "rocket",   "missile", "nuke1a",
      "libouta", "liboutb", "tankdest", "chunk1",  "chunk2", "chunk3",   "chunk4",  "chunk5",
      "chunk6",  "marker",  "cluster",  "bomblet", "shock",  "mshock",   "debris1", "debris2",
      "debris3", "debris4", "jammer2a"};
  for (const char* name : models) mesh(name, box(200, 300, {{150, 0, 300, 0}}));
  // The models a city of its own loads (its elevators, platforms and rail
  // car): every city plays the sample city's streets.
  for (const char* name : {"lgolosa", "lgolosb", "elevate", "libplat", "lshielda", "lshieldb",
                           "frailcar", "lgesloa", "lgeslob", "lgesloc", "lchima", "lchimb"})
    mesh(name, box(200, 300, {{150, 0, 300, 0}}));
  // Detail-level twins of a few: the same box with fewer faces further off.
  for (const char* name : {"fight", "ufo"}) {
    aw::Mesh3db far = box(200, 300, {});
    far.faces.resize(4);
    mesh(std::string(name) + "1", far);
  }
  const TowerBuild tower{220, 80, 150, 1780}, mega{260, 100, 180, 2020};
  mesh("tower", towerBody(tower, false));
  mesh("tower1", towerBody(tower, true));
  mesh("mtower", towerBody(mega, false));
  mesh("spin", towerSpinner(tower));
  mesh("mspin", towerSpinner(mega));
  // Hierarchies of four members: a base linking three parts on top.
  std::vector<std::string> jointed = {"raven", "dship", "jam", "based", "monod", "duald", "aird",
                                      "hover"};
  for (const char* n : {"based", "monod", "duald", "aird", "hover"}) jointed.push_back(std::string(n) + "2");
  for (const std::string& h : jointed) {
    std::vector<aw::LstMember> members;
    for (int32_t k = 0; k < 4; ++k) {
      const std::string part = h + "m" + std::to_string(k);
      if (k == 0)
        mesh(part, box(300, 200, {{101, -150, 200, 0}, {102, 0, 200, 0}, {103, 150, 200, 0},
                                  {150, 0, 200, 300}}));
      else
        mesh(part, box(80, 120, {{float(120 + k), 0, 0, 0}, {float(150 + k), 0, 120, 0}}));
      members.push_back({part, ""});
    }
    out.push_back({h + ".LST", bytes(aw::writeLst(members))});
  }
  // The walking pods: twenty members each, in four builds.
  for (const auto& [set, build] : podBuilds()) {
    std::vector<aw::LstMember> podMembers;
    const auto meshes = podModel(set, build);
    for (size_t k = 0; k < meshes.size(); ++k) {
      const std::string part = std::string(set) + "m" + std::to_string(k);
      mesh(part, meshes[k]);
      podMembers.push_back({part, ""});
    }
    out.push_back({std::string(set) + ".LST", bytes(aw::writeLst(podMembers))});
  }
  // The part sets that walk them, and the jump table kept beside them.
  for (const auto& [name, text] : aw::podPartFiles()) out.push_back({name, bytes(text)});
  out.push_back({"podpose.dat", bytes(aw::writePodPoses(aw::plainJumpPoses()))});
  return out;
}

}  // namespace sample_world
