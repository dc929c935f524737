// The world's shared render assets: effect sprites, meshes and hierarchies,
// and the choice of model for each entity.
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_map>

#include "client/sim/render_assets.h"
#include "client/sim/sim_state.h"
#include "client/sim/world_internal.h"

namespace world_detail {
namespace {

// Holds the world's shared render assets and picks each entity's model. loadModels fills
// name-keyed tables of meshes and hierarchies, LoadEffectSprites loads the texture databases and
// then creates or binds the effect sprites into one struct, and AssignModel gives an object its
// mesh or hierarchy, sprite, colour and extents from its type code. mesh() and hierarchy() return
// null for any name not loaded, so a model whose mesh was not loaded for this city simply stays
// null. gBigHead picks alternate names and scales both when loading and in AssignModel, so it must
// not change between the two, or lookups miss. forgetAssets empties the tables and sprite handles
// until the next load.
std::unordered_map<std::string, Object3D*>& meshes() {
  static std::unordered_map<std::string, Object3D*> m;
  return m;
}
// A function-local static, like the mesh table, so the map exists on first use.
std::unordered_map<std::string, Hierarchy*>& hierarchies() {
  static std::unordered_map<std::string, Hierarchy*> h;
  return h;
}

// Sprite handles filled by LoadEffectSprites. Every member starts null, and forgetAssets resets
// them all by assigning a fresh value, so each accessor returns null before loading or after
// forgetting.
struct Sprites {
  Sprite* info = nullptr;
  Sprite* hitflash = nullptr;
  Sprite* phit = nullptr;
  Sprite* b1flash = nullptr;
  Sprite* dsmoke = nullptr;
  Sprite* wsmoke = nullptr;
  Sprite* b8flash = nullptr;
  Sprite* plasma = nullptr;
  Sprite* firegrad = nullptr;
  Sprite* shock = nullptr;
  Sprite* mshock = nullptr;
  Sprite* ravblad = nullptr;
  Sprite* module00 = nullptr;
  Sprite* lightSmall = nullptr;
  Sprite* light = nullptr;
  Sprite* shield = nullptr;
  Sprite* module01 = nullptr;
  Sprite* mine = nullptr;
  // One marker sprite per team index 0..3, each tinted with the matching kMarkerColours entry.
  Sprite* mark[4] = {};
  Sprite* firnew = nullptr;
  Sprite* marker = nullptr;
  Sprite* plas = nullptr;
  Sprite* burst = nullptr;
  Sprite* firdeb = nullptr;
  Sprite* blupuf = nullptr;
  Sprite* muzzle = nullptr;
  Sprite* redpop = nullptr;
  Sprite* redpuf = nullptr;
  Sprite* deimos = nullptr;
  Sprite* blucld = nullptr;
  Sprite* firpuf = nullptr;
  Sprite* firjet = nullptr;
  Sprite* wpoint = nullptr;
  Sprite* glow = nullptr;
};
Sprites gSprites;

// Colours of the module groups and of the markers and towers by team.
constexpr uint32_t kModuleColourA = 0xFFC0C0C0;
constexpr uint32_t kModuleColourB = 0xFFC0A040;
constexpr uint32_t kModuleColourC = 0xFF40A0C0;
constexpr uint32_t kModuleColourD = 0xFFA040C0;
// Both tables are indexed by team index 0..3. The marker colours have a zero top byte, unlike the
// tower colours.
constexpr uint32_t kMarkerColours[4] = {0xFF00FF, 0xFF0000, 0x00FF00, 0x0000FF};
constexpr uint32_t kTowerColours[4] = {0xFFFF40FF, 0xFFFF4040, 0xFF40FF40, 0xFF4040FF};

// The load scale is global state set before the load, so it applies to this mesh and stays set
// afterwards. loadModels resets it to 1.0 at the end. A repeated name overwrites the earlier
// entry.
void loadMesh(const char* name, float scale) {
  Object3D::SetLoadScale(scale);
  meshes()[name] = LoadObject(name);
}
void loadHierarchy(const char* name) {
  hierarchies()[name] = LoadHierarchy(name);
}

// Returns the big-head variant name when gBigHead is set, matching the "2"-suffixed hierarchies
// loadModels loads in that mode.
const char* big(const char* normal, const char* bigHead) {
  return gBigHead ? bigHead : normal;
}

}  // namespace

// Uses find rather than operator[], so a miss returns null without inserting an entry. For
// example, "elevate" is null outside city 9.
Object3D* mesh(const char* name) {
  auto it = meshes().find(name);
  return it == meshes().end() ? nullptr : it->second;
}

Hierarchy* hierarchy(const char* name) {
  auto it = hierarchies().find(name);
  return it == hierarchies().end() ? nullptr : it->second;
}

// After this, mesh() and hierarchy() return null for every name and every sprite accessor returns
// null, until loadModels and LoadEffectSprites run again.
void forgetAssets() {
  meshes().clear();
  hierarchies().clear();
  gSprites = Sprites();
  ForgetRenderAssets();
}

// These accessors return null until LoadEffectSprites has run.
Sprite* smokeSprite() {
  return gSprites.dsmoke;
}
Sprite* exhaustSprite() {
  return gSprites.wsmoke;
}
Sprite* flameSprite() {
  return gSprites.firegrad;
}
Sprite* rainSprite() {
  return gSprites.lightSmall;
}
Sprite* plasmaSprite() {
  return gSprites.plasma;
}
Sprite* mineSprite() {
  return gSprites.mine;
}
Sprite* environmentSprite() {
  return gSprites.glow;
}

// Meshes common to every mission load first. A few city numbers add their own meshes, which are
// the ones AssignModel's case 208 picks by subtype.
void loadModels() {
  loadMesh("monoaf", 0.25f);
  loadMesh("muleb", 0.5f);
  for (const char* n : {"fight", "ufo", "prapc", "parasite"}) loadMesh(n, 1.0f);
  // Cities 15 and 17 share the shield meshes. Any other city number loads none of these, so those
  // lookups in AssignModel yield null.
  switch (gCityNumber) {
    case 2:
      loadMesh("lgolosa", 1.2f);
      loadMesh("lgolosb", 1.2f);
      break;
    case 9:
      loadMesh("elevate", 1.2f);
      break;
    case 13:
      loadMesh("libplat", 1.2f);
      break;
    case 15:
    case 17:
      loadMesh("lshielda", 1.2f);
      loadMesh("lshieldb", 1.2f);
      break;
    case 19:
      loadMesh("frailcar", 1.2f);
      break;
    case 23:
      loadMesh("lgesloa", 1.2f);
      loadMesh("lgeslob", 1.2f);
      loadMesh("lgesloc", 1.2f);
      break;
    case 24:
      loadMesh("lchima", 1.2f);
      loadMesh("lchimb", 1.2f);
      break;
    default:
      break;
  }
  for (const char* n : {"bigspin", "bmarker", "bomb", "contain", "mod00", "mod01", "mod02", "mod03",
                        "mod04", "mod05", "cratea", "pcrate", "mine", "laser", "pilot"}) {
    loadMesh(n, 1.0f);
  }
  // The alien mesh loads at 0.2 scale normally and at full scale in big-head mode.
  loadMesh("alien", gBigHead ? 1.0f : 0.2f);
  for (const char* n : {"eject", "mortar", "mass", "proton", "gauss", "grenade", "roller", "rocket",
                        "missile", "nuke1a", "libouta", "liboutb", "tankdest"}) {
    loadMesh(n, 1.0f);
  }
  const char* chunks[6] = {"chunk1", "chunk2", "chunk3", "chunk4", "chunk5", "chunk6"};
  // The scale grows by 0.1 per chunk: chunk1 at 1.8 up to chunk6 at 1.8 + 0.5 = 2.3.
  for (int i = 0; i < 6; ++i) loadMesh(chunks[i], 1.8f + 0.1f * static_cast<float>(i));
  // A default alpha of 255 applies only to the marker mesh. It goes back to 0 for every later
  // load.
  Object3D::SetDefaultAlpha(255);
  loadMesh("marker", 1.0f);
  Object3D::SetDefaultAlpha(0);
  loadMesh("cluster", 1.0f);
  loadMesh("bomblet", 2.0f);
  for (const char* n : {"shock", "mshock", "debris1", "debris2", "debris3", "debris4"}) {
    loadMesh(n, 1.0f);
  }
  for (const char* n : {"raven", "dship", "jam"}) loadHierarchy(n);
  loadMesh("jammer2a", 1.0f);
  for (const char* n : {"based", "monod", "duald", "aird", "hover"}) {
    // In big-head mode "based" becomes "based2", and so on. The temporary std::string lives until
    // the end of the full expression, which covers the call, and the map copies the name into its
    // own std::string key.
    loadHierarchy(gBigHead ? (std::string(n) + "2").c_str() : n);
  }
  loadMesh("tower", 1.0f);
  loadMesh("mtower", 1.0f);
  // The spin meshes load at double scale in big-head mode.
  loadMesh("spin", gBigHead ? 2.0f : 1.0f);
  loadMesh("mspin", gBigHead ? 2.0f : 1.0f);
  // Restores the scale so the last value set here (up to 2.0) is not left for later loads.
  Object3D::SetLoadScale(1.0f);
}

}  // namespace world_detail

using namespace world_detail;

// Sprites are created or bound only after every database, the city's own included, has been loaded
// and RelinkTextures has run.
void World::LoadEffectSprites() {
  LoadTextureDatabase("game", 1, 0);
  LoadTextureDatabase("clans", 1, 0);
  LoadTextureDatabase("anim", 0, 0);
  LoadTextureDatabase("city", 1, 15);
  LoadTextureDatabase("help", 1, 0);
  char own[16];
  // The 16-byte buffer fits "city" plus the longest int32 text "-2147483648" (4 + 11 = 15
  // characters) and the terminator. snprintf truncates rather than overflows.
  std::snprintf(own, sizeof own, "city%d", gCityNumber);
  LoadTextureDatabase(own, 1, 15);
  RelinkTextures();

  Sprites& s = gSprites;
  constexpr uint32_t grey = 0xFFC0C0C0;
  // The null check shows CreateSprite can fail. UseFrameTextures is called only on a created
  // sprite.
  s.info = CreateSprite("info1", 64, 64, 64, 64, 0, 1, 1, 0xFFFFFFFF);
  if (s.info) s.info->UseFrameTextures(32);
  s.hitflash = CreateSprite("hitflash", 128, 128, 32, 32, 0, 16, 0, grey);
  s.phit = CreateSprite("phit", 128, 128, 32, 32, 0, 16, 0, grey);
  s.b1flash = CreateSprite("b1flash", 128, 128, 128, 128, 0, 7, 1, grey);
  s.dsmoke = CreateSprite("dsmoke", 128, 128, 32, 32, 0, 16, 0, grey);
  s.wsmoke = CreateSprite("wsmoke", 128, 128, 32, 32, 0, 16, 0, grey);
  s.b8flash = CreateSprite("b8flash", 128, 128, 32, 32, 0, 16, 0, grey);
  s.plasma = CreateSprite("plasma1", 128, 128, 64, 64, 0, 8, 0, grey);
  s.firegrad = CreateSprite("firegrad", 64, 64, 64, 64, 0, 1, 0, grey);
  s.shock = CreateSprite("1shock", 64, 64, 64, 64, 0, 16, 0, grey);
  s.mshock = CreateSprite("mshock", 64, 64, 64, 64, 0, 16, 0, grey);
  s.ravblad = CreateSprite("ravblad1", 128, 128, 32, 32, 0, 8, 0, 0xFFFFFFFF);
  constexpr uint32_t clear = 0x00FFFFFF;
  s.module00 = CreateSprite("module00", 128, 128, 16, 16, 0, 32, 0, clear);
  // Two sprites share the "light" texture at 16 and 32 sizes. rainSprite returns the small one and
  // effect 167 uses the large one.
  s.lightSmall = CreateSprite("light", 128, 128, 16, 16, 0, 8, 0, clear);
  s.light = CreateSprite("light", 128, 128, 32, 32, 0, 16, 0, clear);
  s.shield = CreateSprite("1shield", 64, 64, 64, 64, 0, 16, 1, 0xF0C0C0C0);
  s.module01 = CreateSprite("module01", 128, 128, 32, 32, 0, 14, 0, clear);
  s.mine = CreateSprite("1ord", 128, 128, 16, 16, 0, 8, 0, clear);
  for (int t = 0; t < 4; ++t) {
    s.mark[t] = CreateSprite("mark", 128, 128, 32, 32, 0, 16, 0, kMarkerColours[t]);
  }
  // Bound sprites may be null if a name is missing. Only glow is checked before it is changed.
  s.firnew = BindSprite("firnew01");
  s.marker = BindSprite("marker01");
  s.plas = BindSprite("plas01");
  s.burst = BindSprite("burst01");
  s.firdeb = BindSprite("firdeb01");
  s.blupuf = BindSprite("blupuf01");
  s.muzzle = BindSprite("muzzle01");
  s.redpop = BindSprite("redpop01");
  s.redpuf = BindSprite("redpuf01");
  s.deimos = BindSprite("deimos01");
  s.blucld = BindSprite("blucld01");
  s.firpuf = BindSprite("firpuf01");
  s.firjet = BindSprite("firjet01");
  s.wpoint = BindSprite("wpoint");
  s.glow = BindSprite("glow02");
  // environmentSprite returns this sprite with the frame and tint set here.
  if (s.glow) {
    s.glow->SelectFrame(0, 1, 0);
    s.glow->SetColour(0x3FE0E0FF);
  }
}

// The range 109..115 is checked before the switch and maps wholly to b1flash. Codes not listed
// return null, as does every code before LoadEffectSprites.
Sprite* World::EffectSprite(int32_t type) {
  const Sprites& s = gSprites;
  if (type >= 109 && type <= 115) return s.b1flash;
  switch (type) {
    case 133:
    case 148:
      return s.redpuf;
    case 138:
      return s.wpoint;
    case 139:
    case 145:
      return s.firdeb;
    case 140:
    case 157:
    case 161:
      return s.b8flash;
    case 141:
      return s.hitflash;
    case 144:
      return s.burst;
    case 146:
      return s.blupuf;
    case 147:
      return s.redpop;
    case 150:
      return s.deimos;
    case 151:
      return s.blucld;
    case 152:
      return s.firnew;
    case 153:
      return s.info;
    case 154:
    case 155:
    case 159:
    case 160:
      return s.shock;
    case 158:
      return s.firpuf;
    case 165:
      return s.phit;
    case 166:
      return s.firjet;
    case 167:
      return s.light;
    case 179:
      return s.wsmoke;
    case 190:
    case 191:
    case 192:
    case 193:
      return s.marker;
    default:
      return nullptr;
  }
}

// The range check comes first. Inside 37..103, unlisted codes also give 0; for example 91 and 59
// return 0, while 83 returns 2.
int32_t ModuleCategory(int32_t type) {
  if (type < 37 || type > 103) return 0;
  switch (type) {
    case 37:
    case 38:
    case 49:
    case 50:
    case 53:
    case 57:
    case 61:
    case 62:
    case 63:
    case 64:
    case 65:
    case 66:
    case 67:
    case 83:
      return 2;
    case 39:
    case 68:
    case 70:
    case 71:
    case 72:
    case 73:
    case 75:
    case 102:
      return 4;
    case 40:
    case 41:
    case 44:
    case 54:
    case 60:
    case 69:
    case 74:
    case 76:
    case 78:
    case 80:
    case 86:
    case 87:
    case 89:
      return 3;
    case 42:
    case 45:
    case 46:
    case 47:
    case 48:
    case 58:
    case 79:
    case 81:
    case 82:
    case 85:
    case 103:
      return 5;
    case 43:
    case 51:
    case 52:
    case 101:
      return 1;
    case 55:
    case 84:
    case 88:
      return 7;
    case 56:
    case 77:
    case 90:
    case 92:
    case 93:
    case 94:
    case 95:
    case 96:
    case 97:
    case 98:
    case 99:
    case 100:
      return 6;
    default:
      return 0;
  }
}

// All five fields are cleared first, so an object given a new model keeps nothing from its earlier
// one, and a null model, hierarchy or sprite means nothing was chosen.
void World::AssignModel(PhysicalObject* object, int32_t type, int32_t subtype, int32_t team) {
  if (!object) return;
  object->model = nullptr;
  object->hierarchy = nullptr;
  object->sprite = nullptr;
  object->colour = 0;
  object->extents = nullptr;
  // Modules and bullets are keyed by subtype; every other object by its type.
  const int32_t code = (type == E_MODULE || type == E_BULLET) ? subtype : type;
  const int32_t t = PhysicalObject::TeamIndex(team);
  // A team index outside 0..3 gets no team colour: markers get no sprite and colour 0, and towers
  // and bombs get white.
  const bool knownTeam = t >= 0 && t <= 3;
  Object3D* m = nullptr;
  Hierarchy* h = nullptr;
  // Indexed by category minus 1: categories 1 and 2 get A, 3 and 4 get C, 5 gets B and 6 gets D.
  // The seventh entry is never read, because the range check excludes category 7.
  static constexpr uint32_t kModuleColours[7] = {kModuleColourA,
                                                 kModuleColourA,
                                                 kModuleColourC,
                                                 kModuleColourC,
                                                 kModuleColourB,
                                                 kModuleColourD,
                                                 0};
  static constexpr const char* kModuleMeshes[7] = {"mod01", "mod02", "mod04", "mod05",
                                                   "mod00", "mod03", nullptr};
  const int32_t category = ModuleCategory(code);
  // Category 7 codes (55, 84 and 88) get no mesh or colour here; the switch below gives them their
  // crate and container meshes, and their colour stays 0.
  if (category >= 1 && category <= 6) {
    m = mesh(kModuleMeshes[category - 1]);
    object->colour = kModuleColours[category - 1];
  }
  // Apart from 55, 84 and 88, the only code in 37..103 handled here is 59, which has category 0,
  // so no case overwrites a mesh chosen by category.
  switch (code) {
    case 2:
      h = hierarchy("raven");
      break;
    case 3:
      h = hierarchy(big("hover", "hover2"));
      break;
    case 5:
    case 6:
      m = mesh("mine");
      // Mines get both a mesh and a sprite. The extents come from the mesh.
      object->sprite = mineSprite();
      break;
    case 7:
      h = hierarchy(big("based", "based2"));
      break;
    case 8:
      h = hierarchy(big("monod", "monod2"));
      break;
    case 9:
      h = hierarchy(big("duald", "duald2"));
      break;
    case 10:
      h = hierarchy(big("aird", "aird2"));
      break;
    case 11:
      m = mesh("prapc");
      break;
    case 13:
      m = mesh("parasite");
      break;
    case 14:
      m = mesh("libouta");
      break;
    case 15:
      m = mesh("bmarker");
      if (knownTeam) {
        object->sprite = gSprites.mark[t];
        object->colour = kMarkerColours[t];
      }
      break;
    case 16:
      m = mesh("muleb");
      break;
    case 17:
      m = mesh("monoaf");
      break;
    case 18:
      h = hierarchy("dship");
      break;
    case 20:
    case 59:
      m = mesh(code == 20 ? "tower" : "bomb");
      // Tower and bomb codes share the team colour table.
      object->colour = knownTeam ? kTowerColours[t] : 0xFFFFFFFF;
      break;
    case 55:
      m = mesh("pcrate");
      break;
    case 84:
      m = mesh("contain");
      break;
    case 88:
      m = mesh("cratea");
      break;
    case 116:
      m = mesh("cluster");
      break;
    case 117:
      m = mesh("bomblet");
      break;
    case 118:
    case 168:
      m = mesh("rocket");
      break;
    case 119:
    case 134:
    case 135:
      m = mesh("mortar");
      break;
    case 120:
    case 121:
    case 122:
    case 123:
      m = mesh("grenade");
      break;
    case 124:
    case 125:
    case 126:
    case 127:
      m = mesh("roller");
      break;
    case 129:
      m = mesh("mass");
      break;
    case 132:
      m = mesh("gauss");
      break;
    case 136:
      m = mesh("missile");
      break;
    case 199:
      m = mesh("jammer2a");
      break;
    case 204:
      m = mesh("bigspin");
      break;
    case 208:
      // Type 208 is neither module nor bullet, so it picks by raw subtype. Each mesh exists only
      // in its city, and an unlisted subtype leaves no model.
      switch (subtype) {
        case 209:
          m = mesh("elevate");
          break;
        case 210:
          m = mesh("lshielda");
          break;
        case 211:
          m = mesh("lshieldb");
          break;
        case 212:
        case 213:
          m = mesh("libplat");
          break;
        case 217:
          m = mesh("lgesloa");
          break;
        case 218:
          m = mesh("lgeslob");
          break;
        case 219:
          m = mesh("lgesloc");
          break;
        case 220:
          m = mesh("lgolosa");
          break;
        case 221:
          m = mesh("lgolosb");
          break;
        case 228:
          m = mesh("lchima");
          break;
        case 229:
          m = mesh("lchimb");
          break;
        default:
          break;
      }
      break;
    case 214:
      h = hierarchy("jam");
      break;
    case 215:
      m = mesh("nuke1a");
      break;
    case 216:
      m = mesh("frailcar");
      break;
    case 230:
      m = mesh("fight");
      break;
    case 231:
      m = mesh("ufo");
      break;
    default:
      break;
  }
  // Extents come from the mesh when there is one, otherwise from the hierarchy. With neither, they
  // stay null.
  object->model = m;
  object->hierarchy = h;
  if (m) {
    object->extents = m->Extents();
  } else if (h) {
    object->extents = h->GetExtents();
  }
}
