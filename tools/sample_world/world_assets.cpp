#include "tools/sample_world/world_assets.h"

#include <algorithm>
#include <cmath>
#include <string>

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
  char n[8];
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
    // The info box: 32 whole textures as frames.
    for (int32_t i = 1; i <= 32; ++i)
      t.push_back(tex("info" + std::to_string(i),
                      sheet(64, 64, 32, i - 1, Ramp::Green, true, scale)));
  } else if (name == "anim") {
    for (const Anim& a : kAnims)
      for (int32_t i = 1; i <= a.frames; ++i)
        t.push_back(tex(numbered(a.stem, i), sheet(32, 32, a.frames, i - 1, a.ramp, a.rings, scale)));
    t.push_back(tex("wpoint", sheet(32, 32, 1, 0, Ramp::Gold, true, scale)));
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

// A member or model box with its markers. Polygon numbers below 200 are
// markers and are never drawn, so the faces are numbered 200 as the mesh
// compiler numbers its first material, and the name list carries "WALL" at
// entry 200 behind 199 empty marker names.
aw::Mesh3db box(float half, float height, std::vector<std::vector<float>> markers) {
  std::vector<std::string> names(199);
  names.push_back("WALL");
  aw::Mesh3db m = aw::boxMesh(-half, 0, -half, half, height, half, 200, std::move(names));
  for (const auto& k : markers) aw::addMarker(m, int32_t(k[0]), k[1], k[2], k[3]);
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

std::vector<slb_writer::Member> modelFiles() {
  std::vector<slb_writer::Member> out;
  auto mesh = [&](const std::string& name, const aw::Mesh3db& m) {
    out.push_back({name + ".3DB", aw::write3db(m)});
  };
  // Every model the world loads, as a box of roughly its size.
  const char* models[] = {"monoaf", "muleb", "fight", "ufo", "prapc", "parasite", "bigspin",
                          "bmarker", "bomb", "contain", "mod00", "mod01", "mod02", "mod03",
                          "mod04", "mod05", "cratea", "pcrate", "mine", "laser", "pilot", "alien",
                          "eject", "mortar", "mass", "proton", "gauss", "grenade", "roller",
                          "rocket", "missile", "nuke1a", "libouta", "liboutb", "tankdest",
                          "chunk1", "chunk2", "chunk3", "chunk4", "chunk5", "chunk6", "marker",
                          "cluster", "bomblet", "shock", "mshock", "debris1", "debris2",
                          "debris3", "debris4", "jammer2a", "tower", "mtower", "spin", "mspin"};
  for (const char* name : models) mesh(name, box(200, 300, {{150, 0, 300, 0}}));
  // Detail-level twins of a few: the same box with fewer faces further off.
  for (const char* name : {"fight", "ufo", "tower"}) {
    aw::Mesh3db far = box(200, 300, {});
    far.faces.resize(4);
    mesh(std::string(name) + "1", far);
  }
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
  // The walking pods: twenty members over one set of part meshes; the body
  // (member 1) carries the links of the others.
  std::vector<aw::LstMember> podMembers;
  for (int32_t k = 0; k < 20; ++k) {
    const std::string part = "podpart" + std::to_string(k);
    if (k == 1) {
      std::vector<std::vector<float>> links;
      for (int32_t j = 0; j < 20; ++j)
        if (j != 1) links.push_back({float(100 + (j < 1 ? j : j - 1)), float(j * 20 - 200), 150, 0});
      mesh(part, box(150, 150, links));
    } else {
      const int32_t target = 120 + (k < 1 ? k : k - 1);
      mesh(part, box(40, 80, {{float(target), 0, 80, 0}, {float(150 + (k % 30)), 0, 0, 40}}));
    }
    podMembers.push_back({part, k == 0 ? "0.5" : ""});
  }
  for (const char* set : {"spod", "pod", "hpod", "gpod", "spod2", "pod2", "hpod2", "gpod2"})
    out.push_back({std::string(set) + ".LST", bytes(aw::writeLst(podMembers))});
  // A walk cycle of 16 frames for each of the part files of the four sets.
  const char* parts[4][8] = {
      {"pod", "body", "leg_upper_right", "leg_lower_right", "foot_right", "leg_upper_left",
       "leg_lower_left", "foot_left"},
      {"s_pod", "s_body", "s_leg_upper_right", "s_leg_lower_right", "s_foot_right",
       "s_leg_upper_left", "s_leg_lower_left", "s_foot_left"},
      {"hwhead", "hwbody", "hwuplegr", "hwlowlegr", "hwfootr", "hwuplegl", "hwlowlegl", "hwfootl"},
      {"hshead", "hsbody", "hsuplegr", "hslowlegr", "hsfootr", "hsuplegl", "hslowlegl", "hsfootl"}};
  for (const auto& set : parts) {
    for (int32_t slot = 0; slot < 8; ++slot) {
      std::vector<aw::DatFrame> frames(16);
      // Right and left legs swing half a cycle apart.
      const float phase = slot >= 5 ? 3.14159265f : 0.0f;
      for (int32_t f = 0; f < 16; ++f) {
        const float a = float(f) / 16.0f * 6.2831853f + phase;
        aw::DatFrame& fr = frames[size_t(f)];
        fr.t[1] = slot == 1 ? 2.0f * std::fabs(std::sin(a)) : 0.0f;
        fr.t[3] = slot >= 2 ? 60.0f * std::sin(a) : 0.0f;
        fr.t[4] = slot == 0 ? 20.0f * std::sin(a / 2) : 0.0f;
      }
      out.push_back({std::string(set[slot]) + ".dat", bytes(aw::writeDat(frames))});
    }
  }
  // The pose tables of the walking body, kept with the part sets.
  out.push_back({"podpose.dat", bytes(aw::writePodPoses(aw::plainWalkPoses()))});
  return out;
}

}  // namespace sample_world
