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

std::vector<LeastDraw>* gDrawLog = nullptr;

void logDraw(const LeastDraw& draw) {
  if (gDrawLog) gDrawLog->push_back(draw);
}
}  // namespace

void logLeastDraw(const LeastDraw& draw) {
  logDraw(draw);
}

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

namespace RenderPipe {
bool DrawSprite(Sprite* sprite, int32_t, int32_t, int32_t, float size, int32_t kind) {
  if (sprite) {
    LeastDraw d;
    d.call = "RenderPipe::DrawSprite";
    d.asset = sprite;
    d.kind = kind;
    d.colour = sprite->colour;
    d.secondColour = sprite->secondColour;
    d.frame = sprite->currentFrame;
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
