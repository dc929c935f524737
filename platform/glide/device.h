// One 3D device as either library drives it: what the entry points set,
// the frame and depth buffers, texture memory, and drawing through the
// software rasterizer. The two libraries differ in how they name things
// (level and aspect codes, vertex layout); the device takes both through
// its Codes.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "platform/glide/glide_api.h"
#include "platform/raster3d/raster3d.h"

namespace platform::glide {

// Offsets of the vertex parameters in bytes; -1 when absent.
struct VertexLayout {
  int32_t xy = -1, rgb = -1, z = -1, a = -1, q = -1, st0 = -1;
};

class Device {
 public:
  explicit Device(int version)
      : version_(version), raster_(std::make_unique<raster3d::Rasterizer>()) {}

  int version() const { return version_; }
  void init();
  void shutdown();
  // False when the window cannot carry the device or the request is bad.
  bool open(uintptr_t window, int32_t resolution, int32_t colorBuffers, int32_t auxBuffers);
  void close();
  bool isOpen() const { return open_; }

  void clear(uint32_t color, uint32_t depth);
  void swap();

  VertexLayout layout;
  // The far end of the depth range the device reports.
  static constexpr uint32_t kDepthMax = 0xFFFF;

  // State.
  void setColorCombine(int32_t function, int32_t factor, int32_t local, int32_t other);
  void setAlphaCombine(int32_t function, int32_t factor, int32_t local, int32_t other);
  void setTexCombine(int32_t rgbFunction, int32_t rgbFactor);
  void setFilter(int32_t minify, int32_t magnify);
  void setClamp(int32_t s, int32_t t);
  void setDepthMode(int32_t mode);
  void setDepthFunction(int32_t compare);
  void setDepthMask(bool on) { depthMask_ = on; }
  void setChromaMode(int32_t mode) { chroma_ = mode != 0; }
  void setChromaValue(uint32_t color) { chromaValue_ = color & 0xFFFFFF; }
  void setConstantColor(uint32_t color) { constant_ = color; }
  void setBlend(int32_t rgbSource, int32_t rgbDest);
  void setFogMode(int32_t mode) { fogMode_ = mode; }
  void setFogColor(uint32_t color) { fogColor_ = color & 0xFFFFFF; }
  void setFogTable(const uint8_t* table);

  // Textures: addresses are byte offsets into texture memory.
  uint32_t textureMemory() const { return uint32_t(memory_.size()); }
  // Bytes of the largest level a description covers; 0 for a bad one.
  uint32_t textureBytes(const GrTexInfo* info) const;
  void download(uint32_t address, const GrTexInfo* info);
  void downloadPalette(const void* data);
  void source(uint32_t address, const GrTexInfo* info);

  // Drawing: each vertex is read through the layout.
  void drawTriangle(const void* a, const void* b, const void* c);
  void drawLine(const void* a, const void* b);
  void drawPoint(const void* a);
  // Fan, strip, list or points of count vertices, the i-th at vertexAt(i).
  template <typename At>
  void drawArray(uint32_t mode, uint32_t count, At vertexAt);

  // Direct access to the frame being drawn (the back buffer, 565, rows
  // from the top): drawing still in flight is finished first, so a read
  // sees every draw made before the lock and a write lands after them.
  // False for another buffer, write mode or origin, or a missing record.
  bool lockFrame(int32_t type, int32_t buffer, int32_t writeMode, int32_t origin,
                 GrLfbInfo* info);
  // False when that kind of lock is not held.
  bool unlockFrame(int32_t type, int32_t buffer);

  int width() const { return width_; }
  int height() const { return height_; }
  // The frame as drawn so far (waits for drawing still in flight).
  const std::vector<uint16_t>& pixels() {
    raster_->finish();
    return color_;
  }

 private:
  struct Dims {
    int width = 0, height = 0;
  };
  // A texture the rasterizer holds, made from these bytes of texture
  // memory with this palette: a texture evicted by the client and
  // downloaded again, at the same address or another, or drawn again with
  // a palette it had, finds it again instead of being made anew.
  struct Made {
    raster3d::TextureHandle handle = 0;
    int width = 0, height = 0;
    uint64_t bytesKey = 0;  // of the bytes and size
    uint64_t key = 0;       // of those and the palette
    std::vector<uint8_t> bytes;
    std::array<uint32_t, 256> palette{};
    uint64_t paletteStamp = 0;
    uint64_t lastUse = 0;
  };
  // What a source address and size held when last drawn from (with the
  // palette of then).
  struct Cached {
    uint64_t made = 0;  // serial in made_; 0 for none
    uint64_t memoryStamp = 0;
  };

  bool dims(const GrTexInfo* info, Dims& out) const;
  bool vertex(const void* v, raster3d::Vertex& out) const;
  void prepare();
  // The texture of the current source, made or found; null when the
  // rasterizer cannot make one.
  Made* sourceTexture();
  void forgetTextures();
  void drawPrimitive(raster3d::Primitive primitive, const void* const* vertices, uint32_t count);

  int version_;
  bool initialised_ = false;
  bool open_ = false;
  int width_ = 0, height_ = 0;
  uintptr_t window_ = 0;
  std::vector<uint16_t> color_;
  bool readLocked_ = false, writeLocked_ = false;
  std::vector<float> depth_;
  std::unique_ptr<raster3d::Rasterizer> raster_;

  int32_t colorOther_ = 2;
  bool texUnitOn_ = false;
  bool bilinear_ = false;
  bool clampS_ = false, clampT_ = false;
  int32_t depthMode_ = 0;
  raster3d::Compare depthFunc_ = raster3d::Compare::Less;
  bool depthMask_ = false;
  bool chroma_ = false;
  uint32_t chromaValue_ = 0;
  uint32_t constant_ = 0;
  bool blend_ = false;
  raster3d::BlendFactor srcBlend_ = raster3d::BlendFactor::One;
  raster3d::BlendFactor dstBlend_ = raster3d::BlendFactor::Zero;
  int32_t fogMode_ = 0;
  uint32_t fogColor_ = 0;
  std::array<uint8_t, raster3d::kFogLookupEntries> fogTable_{};

  std::vector<uint8_t> memory_;
  // Bumped by every download; a cached texture made before the last
  // download that touched its range is uploaded again.
  uint64_t memoryStamp_ = 0;
  std::vector<uint64_t> pageStamps_;
  std::array<uint32_t, 256> palette_{};
  uint64_t paletteStamp_ = 1;
  uint64_t paletteKey_ = 0, paletteKeyStamp_ = 0;
  bool sourceValid_ = false;
  uint32_t sourceAddress_ = 0;
  Dims source_;
  std::unordered_map<uint64_t, Cached> cache_;
  std::unordered_map<uint64_t, Made> made_;
  std::unordered_multimap<uint64_t, uint64_t> madeByKey_;
  uint64_t nextMade_ = 1;
  uint64_t madeBytes_ = 0;
  uint64_t useClock_ = 0;
  std::vector<raster3d::Vertex> scratch_;
  std::vector<const void*> pointers_;
};

template <typename At>
void Device::drawArray(uint32_t mode, uint32_t count, At vertexAt) {
  // Modes: 0 points, 1 line strip, 2 lines, 3 polygon, 4 strip, 5 fan,
  // 6 independent triangles.
  if (!open_ || count == 0 || mode > 6) return;
  pointers_.resize(count);
  for (uint32_t i = 0; i < count; ++i) pointers_[i] = vertexAt(i);
  using P = raster3d::Primitive;
  static constexpr P kPrimitive[] = {P::PointList,   P::LineStrip,     P::LineList,
                                     P::TriangleFan, P::TriangleStrip, P::TriangleFan,
                                     P::TriangleList};
  drawPrimitive(kPrimitive[mode], pointers_.data(), count);
}

// "not supported", once per text, on standard error.
void reportNotSupported(const char* what);
void forgetReports();

}  // namespace platform::glide
