/*
 * Keeps one texture of a texture database as the loading picture and draws it as a screen-space
 * quad. Load first clears the state, and marks the picture loaded only once the database loads and
 * the named texture is found in it. Draw, Loaded and Slot read that state, and Reset clears it.
 */
#include "client/render/screen_image.h"

#include "client/render/direct.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/renderer.h"

namespace {
bool gLoaded = false;
int32_t gSlot = 0;
}  // namespace

namespace ScreenImage {

void Load(const char* database, const char* texture) {
  gLoaded = false;
  gSlot = 0;
  if (!database || !texture || !TextureDb::DatabasePresent(database)) return;
  if (!TextureDb::Load(database, 0, 0)) return;
  bool found = false;
  const int32_t slot = TextureDb::Find(texture, nullptr, nullptr, nullptr, &found);
  if (!found) return;
  gSlot = slot;
  gLoaded = true;
}

void Draw(int32_t x0, int32_t y0, int32_t x1, int32_t y1, int32_t textureOffset) {
  if (!gLoaded) return;
  // The sum is taken in 64 bits so a large offset cannot overflow. For example, slot 5 with offset
  // -6 gives -1, which is out of range and draws nothing.
  const int64_t index = int64_t(gSlot) + textureOffset;
  if (index < 0 || index >= TextureDb::Count()) return;
  TextureDb::Select(static_cast<int32_t>(index));
  float su = 1.0f, sv = 1.0f;
  // The renderer's texel scale becomes the far texture coordinate, so the corners map to 0..su by
  // 0..sv.
  ActiveRenderer().TexelScale(&su, &sv);
  const float corners[4][4] = {{float(x0), float(y0), 0, 0},
                               {float(x1), float(y0), su, 0},
                               {float(x1), float(y1), su, sv},
                               {float(x0), float(y1), 0, sv}};
  DirectVertex quad[4];
  for (int i = 0; i < 4; ++i) {
    quad[i] = DirectVertex{};
    quad[i].x = corners[i][0];
    quad[i].y = corners[i][1];
    quad[i].z = 1.0f;
    quad[i].rhw = 1.0f;
    quad[i].diffuse = 0xFFFFFFFFu;
    quad[i].specular = 0xFF000000u;
    quad[i].u = corners[i][2];
    quad[i].v = corners[i][3];
  }
  ActiveRenderer().DrawPolygon(4, quad);
}

bool Loaded() {
  return gLoaded;
}

int32_t Slot() {
  return gSlot;
}

void Reset() {
  gLoaded = false;
  gSlot = 0;
}

}  // namespace ScreenImage
