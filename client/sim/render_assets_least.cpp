// Least stand-ins of the renderer's assets (see render_assets.h).
#include <cstdio>
#include <map>
#include <memory>
#include <string>

#include "client/sim/least_calls.h"
#include "client/sim/render_assets.h"

namespace {
// A small box, so that collision cylinders and height offsets come out
// non-zero as they would with real meshes.
constexpr int32_t kPlaceholderExtents[6] = {-256, -256, -256, 256, 256, 256};

template <class T>
T* placeholder(std::map<std::string, std::unique_ptr<T>>& store, const char* name) {
  auto& slot = store[name ? name : ""];
  if (!slot) {
    slot = std::make_unique<T>();
    std::snprintf(slot->name_, sizeof slot->name_, "%s", name ? name : "");
    for (int i = 0; i < 6; ++i) slot->extents_[i] = kPlaceholderExtents[i];
  }
  return slot.get();
}

std::map<std::string, std::unique_ptr<Object3D>>& meshes() {
  static std::map<std::string, std::unique_ptr<Object3D>> store;
  return store;
}
std::map<std::string, std::unique_ptr<Hierarchy>>& hierarchies() {
  static std::map<std::string, std::unique_ptr<Hierarchy>> store;
  return store;
}
std::map<std::string, std::unique_ptr<Sprite>>& sprites() {
  static std::map<std::string, std::unique_ptr<Sprite>> store;
  return store;
}

std::vector<LeastDraw>* gDrawLog = nullptr;

void logDraw(const LeastDraw& draw) {
  if (gDrawLog) gDrawLog->push_back(draw);
}
}  // namespace

void setLeastDrawLog(std::vector<LeastDraw>* log) {
  gDrawLog = log;
}

void Object3D::SetDefaultAlpha(int32_t) {}
Object3D* Object3D::LoadMesh(const char* name) {
  Object3D* mesh = placeholder(meshes(), name);
  mesh->scale_ = Object3D::LoadScale();
  return mesh;
}
bool Object3D::Draw(const Transform&, int32_t skin) {
  LeastDraw d;
  d.call = "Object3D::Draw";
  d.asset = this;
  d.skin = skin;
  logDraw(d);
  return leastCall("Object3D::Draw", this, false);
}
bool Object3D::DrawTinted(const Transform&, uint32_t colour) {
  LeastDraw d;
  d.call = "Object3D::DrawTinted";
  d.asset = this;
  d.colour = colour;
  logDraw(d);
  return leastCall("Object3D::DrawTinted", this, false);
}

Hierarchy* Hierarchy::Load(const char* name) {
  return placeholder(hierarchies(), name);
}
bool Hierarchy::Draw(const Transform&, int32_t skin, uint32_t members) {
  LeastDraw d;
  d.call = "Hierarchy::Draw";
  d.asset = this;
  d.skin = skin;
  d.members = members;
  logDraw(d);
  return leastCall("Hierarchy::Draw", this, false);
}
void Hierarchy::SetMemberRotation(int32_t member, int32_t heading, int32_t pitch, int32_t roll) {
  if (member < 0 || member >= memberCount_) return;
  memberRotation_[member][0] = heading;
  memberRotation_[member][1] = pitch;
  memberRotation_[member][2] = roll;
}
const int32_t* Hierarchy::MemberRotation(int32_t member) const {
  return member >= 0 && member < memberCount_ ? memberRotation_[member] : nullptr;
}

Sprite* Sprite::Create(const char* texture, int32_t, int32_t, int32_t, int32_t, int32_t,
                       int32_t frames, int32_t, uint32_t colourArgb) {
  auto sprite = std::make_unique<Sprite>();
  std::snprintf(sprite->name_, sizeof sprite->name_, "%s", texture ? texture : "");
  sprite->colour = colourArgb;
  sprite->frameCount = frames > 0 ? frames : 1;
  // Several sprites share a texture name; keep each one.
  auto& store = sprites();
  std::string key = std::string(sprite->name_) + "#" + std::to_string(store.size());
  Sprite* result = sprite.get();
  store[key] = std::move(sprite);
  return result;
}
Sprite* Sprite::BindTexture(const char* texture) {
  return Create(texture, 0, 0, 0, 0, 0, 1, 0, 0xFFFFFFFF);
}
void Sprite::UseFrameTextures(int32_t count) {
  if (count > 0) frameCount = count;
}
bool Sprite::SelectFrame(int32_t f, int32_t playMode, int32_t newOrientation) {
  const int32_t count = frameCount > 0 ? frameCount : 1;
  if (playMode == 0 && (f < 0 || f >= count)) return false;
  int32_t index = ((f % count) + count) % count;
  if (playMode == 2 && index > count / 2) index = 2 * (count / 2) - index;
  frame = index;
  orientation = newOrientation;
  return true;
}

namespace TextureDb {
bool Load(const char*, int32_t, int32_t) {
  return true;
}
void Relink() {}
const void* Find(const char*) {
  return nullptr;
}
}  // namespace TextureDb

namespace RenderPipe {
bool DrawSprite(Sprite* sprite, int32_t, int32_t, int32_t, float size, int32_t kind) {
  if (sprite) {
    LeastDraw d;
    d.call = "RenderPipe::DrawSprite";
    d.asset = sprite;
    d.kind = kind;
    d.colour = sprite->colour;
    d.secondColour = sprite->secondColour;
    d.frame = sprite->frame;
    d.orientation = sprite->orientation;
    d.size = size;
    logDraw(d);
  }
  return leastCall("RenderPipe::DrawSprite", sprite, false);
}
}  // namespace RenderPipe

namespace VisTest {
VisEntry* NewEntry(int32_t, int32_t, int32_t) {
  // One shared entry: the least renderer keeps no visible-object list.
  static VisEntry entry;
  return &entry;
}
void FreeEntry(VisEntry*) {}
void Defer(VisEntry* entry) {
  leastCall("VisTest::Defer", entry);
}
}  // namespace VisTest

namespace Glows {
void SetSunSize(float) {}
}  // namespace Glows
