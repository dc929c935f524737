// The world's texture databases, sprites and hierarchies: the renderer's own
// once installed, placeholders that need no data before (see
// render_assets.h).
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "client/core/app_frame.h"
#include "client/render/matrix.h"
#include "client/render/obj3d/mesh.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/transform.h"
#include "client/sim/render_assets.h"
#include "client/util/call_probe.h"

namespace {
bool gReal = false;

struct Store {
  std::vector<std::unique_ptr<Sprite>> sprites;
  // The team skins' sprite (see teamSkin), looked for once.
  std::unique_ptr<Sprite> skins;
  bool skinsSought = false;
  std::map<std::string, std::unique_ptr<Hierarchy>> hierarchies;
};
Store& store() {
  static Store s;
  return s;
}

constexpr int32_t kPlaceholderExtents[6] = {-256, -256, -256, 256, 256, 256};

// The team skins are the frames of one texture of the world's databases,
// "SKIN000" and the ones after it: skin n is frame n. Skin 0 is plain, as
// is a skin past the last frame and every skin of a world without the
// texture: the model's skinned polygons keep their own texture.
constexpr const char* kSkinTexture = "SKIN000";

Sprite* teamSkin(int32_t skin) {
  Store& s = store();
  if (!s.skinsSought) {
    s.skinsSought = true;
    if (TextureExists(kSkinTexture)) {
      s.skins = std::make_unique<Sprite>();
      s.skins->BindTexture(kSkinTexture);
    }
  }
  if (!s.skins || skin < 1 || skin >= s.skins->frameCount) return nullptr;
  s.skins->SetTextureOffset(skin);
  return s.skins.get();
}

Object3D* memberObject(const char* name);

// A member's object comes from the mesh instances, whose loader ends the
// game when the mesh is missing ("Failed to load 3d mesh").
Object3D* loadMember(const char* name, int32_t, int32_t, float scale) {
  Object3D::SetLoadScale(scale);
  Object3D* object = memberObject(name);
  Object3D::SetLoadScale(1.0f);
  return object && object->LevelMesh(0) ? object : nullptr;
}
Mesh* memberMesh(Object3D* object, int32_t level) {
  // The drawn meshes themselves, so that centring a member on its joint
  // moves what is drawn and the members link by their markers (centring
  // twice changes nothing).
  return object ? object->LevelMesh(level) : nullptr;
}
bool drawMember(Object3D* object, const Transform& composed, const Transform&, int32_t skin) {
  return object ? DrawObject(object, composed, skin) : true;
}
void deferEntry(void* entry) {
  VisTest::Defer(static_cast<VisEntry*>(entry));
}
}  // namespace

bool RenderAssetsReal() {
  return gReal;
}

void InstallRenderAssets(bool real) {
  gReal = real;
  if (real) {
    MemberObjectOps ops;
    ops.load = loadMember;
    ops.mesh = memberMesh;
    ops.draw = drawMember;
    ops.defer = deferEntry;
    SetMemberObjectOps(ops);
  } else {
    SetMemberObjectOps({});
  }
}

bool LoadTextureDatabase(const char* name, uint8_t flip, uint8_t creationFlags) {
  if (!gReal) return true;
  return TextureDb::Load(name, flip, creationFlags);
}

void RelinkTextures() {
  if (gReal) TextureDb::Relink();
}

bool TextureExists(const char* name) {
  if (!gReal || !name) return false;
  bool found = false;
  TextureDb::Find(name, nullptr, nullptr, nullptr, &found);
  return found;
}

Sprite* CreateSprite(const char* texture, int32_t textureWidth, int32_t textureHeight,
                     int32_t cellWidth, int32_t cellHeight, int32_t firstFrame, int32_t frameCount,
                     bool frameTextures, uint32_t colour) {
  auto sprite = std::make_unique<Sprite>();
  if (!sprite->Create(texture, textureWidth, textureHeight, cellWidth, cellHeight, firstFrame,
                      frameCount, frameTextures, colour))
    return nullptr;
  store().sprites.push_back(std::move(sprite));
  return store().sprites.back().get();
}

Sprite* BindSprite(const char* texture) {
  if (!gReal) return CreateSprite(texture, 1, 1, 1, 1, 0, 1, true, 0xFFC0C0C0);
  auto sprite = std::make_unique<Sprite>();
  sprite->BindTexture(texture);
  store().sprites.push_back(std::move(sprite));
  return store().sprites.back().get();
}

Hierarchy* LoadHierarchy(const char* name) {
  auto& slot = store().hierarchies[name ? name : ""];
  if (slot) return slot.get();
  slot = std::make_unique<Hierarchy>();
  if (gReal) {
    slot->Load(name);
  } else {
    slot->count = Hierarchy::kMaxMembers;
    for (int i = 0; i < 6; ++i) {
      slot->extents[i] = kPlaceholderExtents[i];
      slot->extentsF[i] = float(kPlaceholderExtents[i]);
    }
  }
  return slot.get();
}

const char* HierarchyName(const Hierarchy* hierarchy) {
  for (const auto& [name, h] : store().hierarchies)
    if (h.get() == hierarchy) return name.c_str();
  return "";
}

namespace {
// Objects persist: the world keeps them across its loads, by name, by the
// scale they were loaded at and by their use: a hierarchy member is
// re-centred on its joint, so a world model of the same mesh is an object
// of its own.
enum class Use { World, Member };
Object3D* object(const char* name, bool load, Use use = Use::World) {
  using Key = std::tuple<std::string, float, Use>;
  static std::map<Key, std::unique_ptr<Object3D>> objects[2];
  auto& slot = objects[load ? 1 : 0][Key{name ? name : "", Object3D::LoadScale(), use}];
  if (!slot) {
    slot = std::make_unique<Object3D>();
    if (load) {
      slot->LoadMesh(name ? name : "", 1, false);
    } else {
      slot->SetName(name);
      slot->SetExtents(kPlaceholderExtents);
    }
  }
  return slot.get();
}
}  // namespace

Object3D* LoadObject(const char* name) {
  return object(name, gReal);
}

namespace {
Object3D* memberObject(const char* name) {
  return object(name, gReal, Use::Member);
}
}  // namespace

Object3D* PlaceholderObject(const char* name) {
  return object(name, false);
}

bool DrawObject(Object3D* object, const Transform& transform, int32_t skin) {
  DrawRecord d;
  d.call = "Object3D::Draw";
  d.asset = object;
  d.skin = skin;
  logDrawRecord(d);
  if (gReal) {
    // Objects are shared by every team: each draw hands over its own skin.
    object->SetSkin(teamSkin(skin));
    return !object->Draw(transform, false);
  }
  return probeObjectCall("Object3D::Draw", object, false);
}

bool DrawObjectTinted(Object3D* object, const Transform& transform, uint32_t colour) {
  DrawRecord d;
  d.call = "Object3D::DrawTinted";
  d.asset = object;
  d.colour = colour;
  logDrawRecord(d);
  if (gReal) return !object->DrawTinted(transform, colour);
  return probeObjectCall("Object3D::DrawTinted", object, false);
}

void ForgetRenderAssets() {
  store().sprites.clear();
  store().skins.reset();
  store().skinsSought = false;
  store().hierarchies.clear();
}

bool DrawHierarchy(Hierarchy* h, const Transform& transform, int32_t skin, uint32_t members) {
  DrawRecord d;
  d.call = "Hierarchy::Draw";
  d.asset = h;
  d.skin = skin;
  d.members = members;
  logDrawRecord(d);
  h->ApplyTransform(transform);
  bool culled = true;
  for (int32_t i = 0; i < h->Count() && i < 32; ++i) {
    if (!(members & (1u << i))) continue;
    HierarchyMember& m = h->members[i];
    if (!m.object) continue;
    // The member is seen through the placement's view (the camera it was
    // composed with), from its own place in the model.
    Mat34Multiply(transform.world, m.transform.working, m.composed.world);
    culled = DrawObject(m.object, m.composed, skin) && culled;
  }
  if (gReal) return culled;
  return probeObjectCall("Hierarchy::Draw", h, false);
}

void DrawDebugBox(const int32_t box[6]) {
  DrawRecord d;
  d.call = "RenderPipe::DrawBox";
  logDrawRecord(d);
  if (!gReal) {
    probeObjectCall("RenderPipe::DrawBox", nullptr, false);
    return;
  }
  if (!RenderPipe::Initialised()) return;
  // The box stands in the world, whatever object was drawn last.
  RenderPipe::LoadMatrix(AppCamera().world);
  const float mn[3] = {float(box[0]), float(box[1]), float(box[2])};
  const float mx[3] = {float(box[3]), float(box[4]), float(box[5])};
  RenderPipe::DrawBox(mn, mx);
}

bool DrawWorldSprite(Sprite* sprite, int32_t x, int32_t y, int32_t z, float size, int32_t kind) {
  if (sprite) {
    DrawRecord d;
    d.call = "RenderPipe::DrawSprite";
    d.asset = sprite;
    d.kind = kind;
    d.colour = sprite->colour;
    d.secondColour = sprite->secondColour;
    d.frame = sprite->currentFrame;
    d.orientation = sprite->orientation;
    d.size = size;
    logDrawRecord(d);
  }
  if (!gReal) return probeObjectCall("RenderPipe::DrawSprite", sprite, false);
  if (!sprite) return true;
  // Objects drawn before leave their own matrix loaded; sprites stand in
  // the world.
  RenderPipe::LoadMatrix(AppCamera().world);
  const float position[3] = {float(x), float(y), float(z)};
  return !RenderPipe::DrawSprite(position, sprite, size, kind, sprite->orientation);
}
