/*
 * Provides Direct3D-style objects (Direct3D, devices, viewports, materials and texture handles)
 * over DirectDraw surfaces, with drawing done by a raster3d::Rasterizer per device. Every object
 * lives in one process-wide State and takes its id from a single counter, so handles of different
 * kinds never coincide. Render states are stored exactly as the client sets them and turned into a
 * raster3d::State only at the next draw after a change; each draw then binds the target's current
 * memory, adds the viewport clip and the texture (uploading it again when its surface changed) and
 * hands the primitive to the rasterizer. Unsupported values are reported once each and drawn as
 * the state's default; most public calls go through ddRecordCall.
 */
#include "platform/d3d/d3d.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <set>

namespace platform {

namespace {

namespace r3 = raster3d;

// Every render state this layer knows, with its log name and the value a new device starts with; a
// state missing here is rejected by SetRenderState, and the default is also drawn in place of an
// unsupported value.
constexpr D3dRenderStateInfo kStates[] = {
    {D3DRENDERSTATE_TEXTUREHANDLE, "TEXTUREHANDLE", 0},
    {D3DRENDERSTATE_ANTIALIAS, "ANTIALIAS", D3DANTIALIAS_NONE},
    {D3DRENDERSTATE_TEXTUREADDRESS, "TEXTUREADDRESS", D3DTADDRESS_WRAP},
    {D3DRENDERSTATE_TEXTUREPERSPECTIVE, "TEXTUREPERSPECTIVE", 0},
    {D3DRENDERSTATE_ZENABLE, "ZENABLE", 0},
    {D3DRENDERSTATE_FILLMODE, "FILLMODE", D3DFILL_SOLID},
    {D3DRENDERSTATE_SHADEMODE, "SHADEMODE", D3DSHADE_GOURAUD},
    {D3DRENDERSTATE_ZWRITEENABLE, "ZWRITEENABLE", 1},
    {D3DRENDERSTATE_ALPHATESTENABLE, "ALPHATESTENABLE", 0},
    {D3DRENDERSTATE_TEXTUREMAG, "TEXTUREMAG", D3DFILTER_NEAREST},
    {D3DRENDERSTATE_TEXTUREMIN, "TEXTUREMIN", D3DFILTER_NEAREST},
    {D3DRENDERSTATE_SRCBLEND, "SRCBLEND", D3DBLEND_ONE},
    {D3DRENDERSTATE_DESTBLEND, "DESTBLEND", D3DBLEND_ZERO},
    {D3DRENDERSTATE_TEXTUREMAPBLEND, "TEXTUREMAPBLEND", D3DTBLEND_MODULATE},
    {D3DRENDERSTATE_CULLMODE, "CULLMODE", D3DCULL_CCW},
    {D3DRENDERSTATE_ZFUNC, "ZFUNC", D3DCMP_LESSEQUAL},
    {D3DRENDERSTATE_ALPHAREF, "ALPHAREF", 0},
    {D3DRENDERSTATE_ALPHAFUNC, "ALPHAFUNC", D3DCMP_ALWAYS},
    {D3DRENDERSTATE_DITHERENABLE, "DITHERENABLE", 0},
    {D3DRENDERSTATE_BLENDENABLE, "BLENDENABLE", 0},
    {D3DRENDERSTATE_FOGENABLE, "FOGENABLE", 0},
    {D3DRENDERSTATE_SPECULARENABLE, "SPECULARENABLE", 1},
    {D3DRENDERSTATE_FOGCOLOR, "FOGCOLOR", 0},
    {D3DRENDERSTATE_FOGTABLEMODE, "FOGTABLEMODE", D3DFOG_NONE},
    {D3DRENDERSTATE_FOGTABLESTART, "FOGTABLESTART", 0},
    {D3DRENDERSTATE_FOGTABLEEND, "FOGTABLEEND", 0x3F800000u},
    {D3DRENDERSTATE_FOGTABLEDENSITY, "FOGTABLEDENSITY", 0x3F800000u},
    {D3DRENDERSTATE_COLORKEYENABLE, "COLORKEYENABLE", 0},
    {D3DRENDERSTATE_TEXTUREADDRESSU, "TEXTUREADDRESSU", D3DTADDRESS_WRAP},
    {D3DRENDERSTATE_TEXTUREADDRESSV, "TEXTUREADDRESSV", D3DTADDRESS_WRAP},
};
// The per-device render-state array is indexed by the state number itself, so every state in
// kStates must be below this.
constexpr size_t kStateSlots = 64;

// Linear search of kStates; null marks a state this layer does not know, which several callers use
// as their validity test.
const D3dRenderStateInfo* stateInfo(uint32_t state) {
  for (const auto& s : kStates)
    if (s.state == state) return &s;
  return nullptr;
}

// Only the three fog light states are known; any other gives null, which the light-state calls
// treat as invalid.
const char* lightStateName(uint32_t state) {
  switch (state) {
    case D3DLIGHTSTATE_FOGMODE:
      return "FOGMODE";
    case D3DLIGHTSTATE_FOGSTART:
      return "FOGSTART";
    case D3DLIGHTSTATE_FOGEND:
      return "FOGEND";
  }
  return nullptr;
}

// Log name of a primitive type; 0 and values past 6 give "?".
const char* primitiveName(uint32_t p) {
  static const char* const names[] = {
      "?", "POINTLIST", "LINELIST", "LINESTRIP", "TRIANGLELIST", "TRIANGLESTRIP", "TRIANGLEFAN"};
  return p >= 1 && p <= 6 ? names[p] : "?";
}

bool validCompare(uint32_t v) {
  return v >= D3DCMP_NEVER && v <= D3DCMP_ALWAYS;
}
// The table runs in D3DCMP order and is read at v - 1, so only values that validCompare accepts
// may be passed; effective() supplies such values.
r3::Compare toCompare(uint32_t v) {
  static const r3::Compare map[] = {r3::Compare::Never,        r3::Compare::Less,
                                    r3::Compare::Equal,        r3::Compare::LessEqual,
                                    r3::Compare::Greater,      r3::Compare::NotEqual,
                                    r3::Compare::GreaterEqual, r3::Compare::Always};
  return map[v - 1];
}
bool validBlend(uint32_t v) {
  return v >= D3DBLEND_ZERO && v <= D3DBLEND_INVDESTCOLOR;
}
// Read at v - 1 like toCompare; the table follows the D3DBLEND order, and only values passing
// validBlend may be given.
r3::BlendFactor toBlend(uint32_t v) {
  static const r3::BlendFactor map[] = {r3::BlendFactor::Zero,      r3::BlendFactor::One,
                                        r3::BlendFactor::SrcColor,  r3::BlendFactor::InvSrcColor,
                                        r3::BlendFactor::SrcAlpha,  r3::BlendFactor::InvSrcAlpha,
                                        r3::BlendFactor::DestAlpha, r3::BlendFactor::InvDestAlpha,
                                        r3::BlendFactor::DestColor, r3::BlendFactor::InvDestColor};
  return map[v - 1];
}
// The mip variants count as linear too, since there are no mipmaps to choose between.
bool linearFilter(uint32_t v) {
  return v == D3DFILTER_LINEAR || v == D3DFILTER_MIPLINEAR || v == D3DFILTER_LINEARMIPLINEAR;
}

// How the pixels of a texture surface reach the accelerator.
enum class TexKind { None, Palette8, Rgb565, Rgb555, Argb1555, Argb4444, Argb8888 };

// Classifies a texture surface by exact bit count and masks; any layout not listed gives None,
// which textureGetHandle refuses.
TexKind texKindOf(const DdPixelFormat& f) {
  if (f.flags & DDPF_PALETTEINDEXED8) return f.bitCount == 8 ? TexKind::Palette8 : TexKind::None;
  if (!(f.flags & DDPF_RGB)) return TexKind::None;
  if (f.bitCount == 16) {
    if (f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x001F && !f.alphaMask)
      return TexKind::Rgb565;
    // 5-5-5 with the top bit as alpha is 1-5-5-5; 5-5-5 with no alpha is plain 5-5-5; any other
    // alpha mask is refused.
    if (f.redMask == 0x7C00 && f.greenMask == 0x03E0 && f.blueMask == 0x001F)
      return f.alphaMask == 0x8000 ? TexKind::Argb1555
             : !f.alphaMask        ? TexKind::Rgb555
                                   : TexKind::None;
    if (f.redMask == 0x0F00 && f.greenMask == 0x00F0 && f.blueMask == 0x000F &&
        f.alphaMask == 0xF000)
      return TexKind::Argb4444;
  }
  if (f.bitCount == 32 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF &&
      f.alphaMask == 0xFF000000u)
    return TexKind::Argb8888;
  return TexKind::None;
}

// None never reaches here, since no texture entry is made with that kind.
r3::TextureFormat rasterFormat(TexKind k) {
  switch (k) {
    case TexKind::Palette8:
      return r3::TextureFormat::Palette8;
    case TexKind::Rgb565:
      return r3::TextureFormat::Rgb565;
    case TexKind::Argb4444:
      return r3::TextureFormat::Argb4444;
    case TexKind::Argb8888:
      return r3::TextureFormat::Argb8888;
    default:
      // 5-5-5 goes in as 1-5-5-5 with the alpha bit set: the same colours.
      return r3::TextureFormat::Argb1555;
  }
}

// A Direct3D object only remembers the DirectDraw it came from; its devices, viewports and
// materials are tracked apart.
struct D3dObject {
  DirectDraw dd = DirectDraw::none;
};

// One texture handle: a surface bound to one device, with the accelerator's copy made lazily by
// syncTexture.
struct TextureEntry {
  uint32_t device = 0;
  DdSurface surface = DdSurface::none;
  TexKind kind = TexKind::None;
  r3::TextureHandle raster = 0;
  // Version of the surface memory last uploaded; a new version on the surface triggers another
  // upload.
  uint64_t version = 0;
  bool uploaded = false;
};

// One device: its target surface, the raw render and light states the client set, the current
// viewport and its own rasterizer.
struct DeviceObject {
  Direct3D d3d = Direct3D::none;
  DdSurface target = DdSurface::none;
  const D3dDeviceProfile* profile = nullptr;
  // Raw client values, unsupported ones included, indexed by render state number.
  std::array<uint32_t, kStateSlots> rs{};
  // Light states, indexed by state number; only the fog states are accepted.
  std::array<uint32_t, 8> ls{};
  // True between BeginScene and EndScene; draw refuses outside it.
  bool inScene = false;
  D3dViewport viewport = D3dViewport::none;
  std::unique_ptr<r3::Rasterizer> raster;
  // What the rasterizer was last given.
  uint8_t* boundColor = nullptr;
  // Compared with the target's current memory so setTarget is called only when a flip or a lost
  // surface moved it.
  uint8_t* boundDepth = nullptr;
  // The render states mapped, redone after a render state changes.
  r3::State mapped;
  // Set by every SetRenderState; draw rebuilds mapped only while this is true.
  bool mappedDirty = true;
  D3dStats stats;
};

// A viewport belongs to at most one device, recorded in device (0 while it has none).
struct ViewportObject {
  Direct3D d3d = Direct3D::none;
  uint32_t device = 0;
  // False until SetViewport2 succeeds; draws through an unset viewport fail.
  bool set = false;
  D3dViewportDesc desc;
  // Material handle set by SetBackground; 0 when none.
  D3dMaterialHandle background = 0;
};

// A material holds one description and hands each device its own handle for it.
struct MaterialObject {
  Direct3D d3d = Direct3D::none;
  D3dMaterialDesc desc;
  std::map<uint32_t, D3dMaterialHandle> handles;  // by device
};

// All Direct3D state of the process; resetDirect3D replaces it wholesale.
struct State {
  // Shared by every kind of object and handle, so an id is unique across kinds; 0 is never given,
  // leaving it free for "none".
  uint32_t nextId = 1;
  std::map<uint32_t, D3dObject> d3ds;
  std::map<uint32_t, DeviceObject> devices;
  std::map<uint32_t, ViewportObject> viewports;
  std::map<uint32_t, MaterialObject> materials;
  std::map<D3dTextureHandle, TextureEntry> textures;
  // Every live material handle, so SetBackground can reject handles that were never issued or were
  // released.
  std::set<D3dMaterialHandle> materialHandles;
  // Distinct "not supported" lines already printed, each kept once.
  std::vector<std::string> reports;
};

State& st() {
  static State s;
  return s;
}

uint32_t newId() {
  return st().nextId++;
}

// Pointer to the mapped value or null; it stays valid until that entry is erased, since std::map
// nodes do not move.
template <typename Map>
auto* find(Map& m, uint32_t id) {
  auto it = m.find(id);
  return it == m.end() ? nullptr : &it->second;
}

// Prints "name value" once per distinct pair: the first TEXTUREMAG 2 is printed and kept, later
// identical ones are dropped.
void reportNotSupported(const char* what, uint32_t value) {
  char line[96];
  std::snprintf(line, sizeof line, "%s %u", what, value);
  auto& reports = st().reports;
  if (std::find(reports.begin(), reports.end(), line) != reports.end()) return;
  reports.emplace_back(line);
  std::fprintf(stderr, "d3d: %s not supported\n", line);
}

// With a null device only the entry goes; otherwise the rasterizer's texture is destroyed first.
void releaseTextureEntry(DeviceObject* dev, std::map<D3dTextureHandle, TextureEntry>::iterator it) {
  if (dev && it->second.raster) dev->raster->destroyTexture(it->second.raster);
  st().textures.erase(it);
}

// Textures whose surfaces are gone are dropped at each scene, so their
// accelerator memory does not outlive them.
void sweepTextures(uint32_t deviceId, DeviceObject& dev) {
  auto& textures = st().textures;
  // The next iterator is taken before the entry may be erased, which would invalidate it.
  for (auto it = textures.begin(); it != textures.end();) {
    auto next = std::next(it);
    // Only textures of this device whose surfaces no longer exist go; merely lost surfaces stay,
    // so they can be restored.
    if (it->second.device == deviceId && surfaceIsLost(it->second.surface) == DDERR_INVALIDOBJECT)
      releaseTextureEntry(&dev, it);
    it = next;
  }
}

// Every device's queued drawing lands before DirectDraw touches pixels.
void finishAllDevices() {
  for (auto& [id, dev] : st().devices)
    if (dev.raster) dev.raster->finish();
}

// Drops the device's texture entries and material handles, detaches its viewports (which stay
// alive, with device 0) and then erases the device itself.
void destroyDevice(uint32_t id) {
  auto& textures = st().textures;
  for (auto it = textures.begin(); it != textures.end();) {
    auto next = std::next(it);
    if (it->second.device == id) textures.erase(it);
    it = next;
  }
  for (auto& [vid, vp] : st().viewports)
    if (vp.device == id) vp.device = 0;
  for (auto& [mid, m] : st().materials) {
    auto h = m.handles.find(id);
    if (h != m.handles.end()) {
      // The handle leaves the global set too, so SetBackground stops accepting it.
      st().materialHandles.erase(h->second);
      m.handles.erase(h);
    }
  }
  st().devices.erase(id);
}

// Builds the capabilities reported for a device profile; linear filtering and table fog appear
// only when the profile has them.
D3dDeviceDesc descOf(const D3dDeviceProfile& p) {
  D3dDeviceDesc d;
  d.colorModel = p.colorModel;
  d.renderBitDepths = p.renderBitDepths;
  d.zBufferBitDepths = p.zBufferBitDepths;
  d.textureCaps = p.textureCaps;
  d.textureFilterCaps = D3DPTFILTERCAPS_NEAREST | (p.bilinearFilter ? D3DPTFILTERCAPS_LINEAR : 0);
  d.rasterCaps = D3DPRASTERCAPS_FOGVERTEX | (p.tableFog ? D3DPRASTERCAPS_FOGTABLE : 0);
  return d;
}

// Turns a bit depth into its DDBD flag; any other depth gives 0, which fails every "&" test
// against a profile's depth mask.
uint32_t depthFlag(int bits) {
  switch (bits) {
    case 8:
      return DDBD_8;
    case 16:
      return DDBD_16;
    case 24:
      return DDBD_24;
    case 32:
      return DDBD_32;
  }
  return 0;
}

// Accepts RGB 5-6-5, 5-5-5 and 8-8-8 with an ignored top byte as render targets, giving the raster
// format and the depth in bits; palettized and other layouts fail.
bool colorFormatOf(const DdPixelFormat& f, r3::ColorFormat& out, int& depth) {
  if (!(f.flags & DDPF_RGB) || (f.flags & DDPF_PALETTEINDEXED8)) return false;
  if (f.bitCount == 16 && f.redMask == 0xF800 && f.greenMask == 0x07E0 && f.blueMask == 0x1F) {
    out = r3::ColorFormat::Rgb565;
    depth = 16;
    return true;
  }
  if (f.bitCount == 16 && f.redMask == 0x7C00 && f.greenMask == 0x03E0 && f.blueMask == 0x1F) {
    out = r3::ColorFormat::Rgb555;
    depth = 16;
    return true;
  }
  if (f.bitCount == 32 && f.redMask == 0xFF0000 && f.greenMask == 0xFF00 && f.blueMask == 0xFF) {
    out = r3::ColorFormat::Xrgb8888;
    depth = 32;
    return true;
  }
  return false;
}

const D3dDeviceProfile* findDeviceProfile(DirectDraw dd, const DdGuid& guid) {
  for (const D3dDeviceProfile& p : ddDirect3DDevices(dd))
    if (p.guid == guid) return &p;
  return nullptr;
}

// The raw value as the client set it, supported or not.
uint32_t rs(const DeviceObject& d, D3dRenderState s) {
  return d.rs[s];
}

// The state value the accelerator is to honour: an unsupported value draws
// as the default would.
uint32_t effective(const DeviceObject& d, D3dRenderState s) {
  // E.g. a ZFUNC of 0, outside the comparison range, is drawn with the ZFUNC default from kStates.
  const uint32_t v = d.rs[s];
  if (d3dStateValueSupported(s, v)) return v;
  // State must be in kStates, or stateInfo gives null; every caller passes a listed state.
  return stateInfo(s)->deviceDefault;
}

// Fog start, end and density states carry the bits of a float, read back as such.
float floatState(uint32_t v) {
  return std::bit_cast<float>(v);
}

// `drawing` reports what the draw cannot honour (only then: the client
// sets pairs of states one at a time).
r3::State rasterState(const DeviceObject& d, bool drawing) {
  // Built from the states alone; texture, colour key and clip are added per draw by
  // resolveDrawState.
  r3::State s;
  const bool z = rs(d, D3DRENDERSTATE_ZENABLE) != 0;
  s.depthTest = z;
  // Without the depth test nothing is written to the depth buffer either.
  s.depthWrite = z && rs(d, D3DRENDERSTATE_ZWRITEENABLE) != 0;
  s.depthFunc = toCompare(effective(d, D3DRENDERSTATE_ZFUNC));
  s.depthSource = r3::DepthSource::Z;
  // Only FLAT shades flat; every other effective value shades Gouraud.
  s.shade = effective(d, D3DRENDERSTATE_SHADEMODE) == D3DSHADE_FLAT ? r3::Shade::Flat
                                                                    : r3::Shade::Gouraud;
  s.specular = rs(d, D3DRENDERSTATE_SPECULARENABLE) != 0;
  s.perspective = rs(d, D3DRENDERSTATE_TEXTUREPERSPECTIVE) != 0;
  // Unknown or default blends modulate.
  switch (effective(d, D3DRENDERSTATE_TEXTUREMAPBLEND)) {
    case D3DTBLEND_DECAL:
      s.textureBlend = r3::TextureBlend::Decal;
      break;
    case D3DTBLEND_DECALALPHA:
      s.textureBlend = r3::TextureBlend::DecalAlpha;
      break;
    case D3DTBLEND_MODULATEALPHA:
      s.textureBlend = r3::TextureBlend::ModulateAlpha;
      break;
    case D3DTBLEND_ADD:
      s.textureBlend = r3::TextureBlend::Add;
      break;
    default:
      s.textureBlend = r3::TextureBlend::Modulate;
      break;
  }
  const uint32_t mag = effective(d, D3DRENDERSTATE_TEXTUREMAG);
  // A linear filter is honoured only on profiles with bilinear filtering; otherwise sampling falls
  // back to point.
  const bool bilinear = linearFilter(mag) && d.profile->bilinearFilter;
  if (drawing && linearFilter(mag) && !d.profile->bilinearFilter)
    reportNotSupported("TEXTUREMAG", rs(d, D3DRENDERSTATE_TEXTUREMAG));
  // One filter serves both magnification and minification.
  if (drawing && linearFilter(effective(d, D3DRENDERSTATE_TEXTUREMIN)) != linearFilter(mag))
    reportNotSupported("TEXTUREMIN", rs(d, D3DRENDERSTATE_TEXTUREMIN));
  s.filter = bilinear ? r3::Filter::Bilinear : r3::Filter::Point;
  s.addressU = effective(d, D3DRENDERSTATE_TEXTUREADDRESSU) == D3DTADDRESS_CLAMP
                   ? r3::Address::Clamp
                   : r3::Address::Wrap;
  s.addressV = effective(d, D3DRENDERSTATE_TEXTUREADDRESSV) == D3DTADDRESS_CLAMP
                   ? r3::Address::Clamp
                   : r3::Address::Wrap;
  s.alphaTest = rs(d, D3DRENDERSTATE_ALPHATESTENABLE) != 0;
  s.alphaFunc = toCompare(effective(d, D3DRENDERSTATE_ALPHAFUNC));
  // ALPHAREF above 255 is clamped to 255.
  s.alphaRef = uint8_t(std::min<uint32_t>(rs(d, D3DRENDERSTATE_ALPHAREF), 255));
  s.blend = rs(d, D3DRENDERSTATE_BLENDENABLE) != 0;
  s.srcBlend = toBlend(effective(d, D3DRENDERSTATE_SRCBLEND));
  s.dstBlend = toBlend(effective(d, D3DRENDERSTATE_DESTBLEND));
  // Without FOGENABLE fog stays at the default of the raster state, whatever the mode states hold.
  if (rs(d, D3DRENDERSTATE_FOGENABLE)) {
    const uint32_t mode = effective(d, D3DRENDERSTATE_FOGTABLEMODE);
    if (mode != D3DFOG_NONE && d.profile->tableFog) {
      s.fog = r3::Fog::Table;
      // EXP and EXP2 map directly; LINEAR, the only other supported non-NONE mode, maps to Linear.
      s.fogTableMode = mode == D3DFOG_EXP    ? r3::FogTableMode::Exp
                       : mode == D3DFOG_EXP2 ? r3::FogTableMode::Exp2
                                             : r3::FogTableMode::Linear;
    } else {
      // A device without table fog fogs by the vertices.
      if (drawing && mode != D3DFOG_NONE) reportNotSupported("FOGTABLEMODE", mode);
      s.fog = r3::Fog::Vertex;
    }
  }
  // The fog parameters are copied whether or not fog is on.
  s.fogStart = floatState(rs(d, D3DRENDERSTATE_FOGTABLESTART));
  s.fogEnd = floatState(rs(d, D3DRENDERSTATE_FOGTABLEEND));
  s.fogDensity = floatState(rs(d, D3DRENDERSTATE_FOGTABLEDENSITY));
  // Only the low 24 colour bits are kept; the top byte is dropped.
  s.fogColor = rs(d, D3DRENDERSTATE_FOGCOLOR) & 0xFFFFFFu;
  // Clockwise and counter-clockwise cull; NONE and unsupported values cull nothing.
  switch (effective(d, D3DRENDERSTATE_CULLMODE)) {
    case D3DCULL_CW:
      s.cull = r3::Cull::Clockwise;
      break;
    case D3DCULL_CCW:
      s.cull = r3::Cull::CounterClockwise;
      break;
    default:
      s.cull = r3::Cull::None;
      break;
  }
  return s;
}

// A surface that no longer exists reports DDERR_INVALIDOBJECT; one that only lost its memory
// reports DDERR_SURFACELOST, so callers can tell whether to restore or give up.
DdResult targetLostOr(DdSurface s) {
  return surfaceIsLost(s) == DDERR_INVALIDOBJECT ? DDERR_INVALIDOBJECT : DDERR_SURFACELOST;
}

// Binds the target's current memory (a flip moves it) to the rasterizer.
DdResult bindTarget(DeviceObject& d) {
  const DdSurfaceMemory m = surfaceMemoryInFlight(d.target);
  // No memory means the target is lost or gone; the draw fails with that reason.
  if (!m.bits) return targetLostOr(d.target);
  r3::Target t;
  int depth = 0;
  if (!colorFormatOf(m.format, t.format, depth)) return DDERR_INVALIDPIXELFORMAT;
  t.color = m.bits;
  t.width = m.width;
  t.height = m.height;
  t.pitch = m.pitch;
  // An attached Z-buffer must be 16-bit and the target's size, otherwise the draw fails with
  // DDERR_INVALIDPIXELFORMAT.
  const DdSurface z = surfaceAttachedZBuffer(d.target);
  if (z != DdSurface::none) {
    const DdSurfaceMemory zm = surfaceMemoryInFlight(z);
    if (!zm.bits) return targetLostOr(z);
    if (zm.format.bitCount != 16 || zm.width != m.width || zm.height != m.height)
      return DDERR_INVALIDPIXELFORMAT;
    t.depth = zm.bits;
    t.depthPitch = zm.pitch;
    t.depthFormat = r3::DepthFormat::U16;
  }
  // The same colour and depth memory as last time: nothing to rebind.
  if (t.color == d.boundColor && t.depth == d.boundDepth) return DD_OK;
  if (d.raster->setTarget(t) != r3::Result::Ok) {
    // Clearing the cache makes the next draw call setTarget again rather than trust a failed
    // binding.
    d.boundColor = d.boundDepth = nullptr;
    return DDERR_INVALIDPARAMS;
  }
  d.boundColor = static_cast<uint8_t*>(t.color);
  d.boundDepth = static_cast<uint8_t*>(t.depth);
  return DD_OK;
}

// Brings the accelerator's copy of a texture up to its surface.
DdResult syncTexture(DeviceObject& d, TextureEntry& e) {
  const DdSurfaceMemory m = surfaceMemoryInFlight(e.surface);
  if (!m.bits) return targetLostOr(e.surface);
  // Unchanged since the last upload: the accelerator's copy is current.
  if (e.uploaded && m.version == e.version) return DD_OK;
  if (!e.raster) {
    // The accelerator texture is created at the first sync, at the surface's size; later syncs
    // reuse it.
    e.raster = d.raster->createTexture(rasterFormat(e.kind), m.width, m.height);
    if (!e.raster) return DDERR_OUTOFMEMORY;
  }
  if (e.kind == TexKind::Palette8) {
    std::array<DdPaletteEntry, 256> entries{};
    // A palettized texture with no palette attached cannot be drawn.
    if (m.palette == DdPalette::none) return DDERR_NOPALETTEATTACHED;
    // If reading all 256 entries fails, only the first 16 are read; the rest stay zero and draw as
    // opaque black.
    if (ddFailed(paletteGetEntries(m.palette, 0, entries)))
      paletteGetEntries(m.palette, 0, std::span(entries).first(16));
    std::array<uint32_t, 256> argb{};
    // Each entry becomes opaque ARGB: red 0x12, green 0x34, blue 0x56 gives 0xFF123456.
    for (size_t i = 0; i < 256; ++i)
      argb[i] = 0xFF000000u | uint32_t(entries[i].red) << 16 | uint32_t(entries[i].green) << 8 |
                entries[i].blue;
    d.raster->setTexturePalette(e.raster, argb);
  }
  r3::Result r;
  // 5-5-5 pixels are copied into a tightly packed buffer with the top bit set, so they upload as
  // opaque 1-5-5-5 (see rasterFormat).
  if (e.kind == TexKind::Rgb555) {
    std::vector<uint16_t> pixels(size_t(m.width) * size_t(m.height));
    for (int y = 0; y < m.height; ++y) {
      const uint8_t* row = m.bits + size_t(y) * size_t(m.pitch);
      for (int x = 0; x < m.width; ++x) {
        uint16_t v;
        std::memcpy(&v, row + size_t(x) * 2, 2);
        pixels[size_t(y) * size_t(m.width) + size_t(x)] = uint16_t(v | 0x8000);
      }
    }
    r = d.raster->uploadTexture(e.raster, pixels.data(), std::ptrdiff_t(m.width) * 2);
  } else {
    r = d.raster->uploadTexture(e.raster, m.bits, m.pitch);
  }
  if (r != r3::Result::Ok) return D3DERR_TEXTURE_LOAD_FAILED;
  // Recorded only after a successful upload, so a failed one is retried on the next draw.
  e.version = m.version;
  e.uploaded = true;
  return DD_OK;
}

bool hasAlpha(TexKind k) {
  return k == TexKind::Argb1555 || k == TexKind::Argb4444 || k == TexKind::Argb8888;
}

// Texture, colour key and clip of the state for this draw.
DdResult resolveDrawState(uint32_t deviceId, DeviceObject& d, r3::State& s) {
  const ViewportObject* vp = find(st().viewports, uint32_t(d.viewport));
  if (!vp || vp->device != deviceId || !vp->set) return DDERR_GENERIC;
  // The clip's right and bottom are x + width and y + height: x 10, width 100 gives 10 to 110.
  s.clip = {vp->desc.x, vp->desc.y, vp->desc.x + vp->desc.width, vp->desc.y + vp->desc.height};
  const D3dTextureHandle h = rs(d, D3DRENDERSTATE_TEXTUREHANDLE);
  s.texture = 0;
  // Texture handle 0 draws untextured.
  if (!h) return DD_OK;
  auto it = st().textures.find(h);
  // The handle must exist and belong to this device.
  if (it == st().textures.end() || it->second.device != deviceId) return DDERR_INVALIDOBJECT;
  TextureEntry& e = it->second;
  if (const DdResult r = syncTexture(d, e); ddFailed(r)) {
    // A texture whose surface is gone loses its handle here, so later draws with it fail as
    // unknown.
    if (r == DDERR_INVALIDOBJECT) releaseTextureEntry(&d, it);
    return r;
  }
  s.texture = e.raster;
  // A texture without alpha gives the diffuse alpha when modulating; with
  // its alpha bits all set that is what modulating both does.
  if (!hasAlpha(e.kind) && s.textureBlend == r3::TextureBlend::Modulate)
    s.textureBlend = r3::TextureBlend::ModulateAlpha;
  // Colour keying uses the surface's source-blit key; a surface without one draws unkeyed.
  if (rs(d, D3DRENDERSTATE_COLORKEYENABLE)) {
    DdColorKey key;
    if (surfaceGetColorKey(e.surface, DDCKEY_SRCBLT, key) == DD_OK) {
      // Only the low end of a key range is matched; a real range is reported as unsupported.
      if (key.high != key.low) reportNotSupported("COLORKEYENABLE range", key.high - key.low);
      s.colorKey = true;
      s.colorKeyMatch = r3::ColorKeyMatch::Texel;
      // 5-5-5 texels were uploaded with the top bit set, so the key must match that: low 0x001F
      // becomes 0x801F.
      s.colorKeyValue = e.kind == TexKind::Rgb555 ? (key.low | 0x8000u) : key.low;
    }
  }
  return DD_OK;
}

// Maps a Direct3D primitive type; false for any unknown value, which draw rejects.
bool rasterPrimitive(uint32_t p, r3::Primitive& out) {
  switch (p) {
    case D3DPT_POINTLIST:
      out = r3::Primitive::PointList;
      return true;
    case D3DPT_LINELIST:
      out = r3::Primitive::LineList;
      return true;
    case D3DPT_LINESTRIP:
      out = r3::Primitive::LineStrip;
      return true;
    case D3DPT_TRIANGLELIST:
      out = r3::Primitive::TriangleList;
      return true;
    case D3DPT_TRIANGLESTRIP:
      out = r3::Primitive::TriangleStrip;
      return true;
    case D3DPT_TRIANGLEFAN:
      out = r3::Primitive::TriangleFan;
      return true;
  }
  return false;
}

// Counts from the vertex or index count: a list of 7 line vertices gives 3 lines, a strip or fan
// of 5 gives 3 triangles.
void countPrimitives(D3dStats& stats, uint32_t p, size_t n) {
  const uint32_t c = uint32_t(n);
  stats.verticesProcessed += c;
  switch (p) {
    case D3DPT_POINTLIST:
      stats.pointsDrawn += c;
      break;
    case D3DPT_LINELIST:
      stats.linesDrawn += c / 2;
      break;
    case D3DPT_LINESTRIP:
      stats.linesDrawn += c > 1 ? c - 1 : 0;
      break;
    case D3DPT_TRIANGLELIST:
      stats.trianglesDrawn += c / 3;
      break;
    default:
      stats.trianglesDrawn += c > 2 ? c - 2 : 0;
      break;
  }
}

// Shared by both draw calls; indices is null for non-indexed drawing.
DdResult draw(D3dDevice h, uint32_t primitive, std::span<const D3dTlVertex> vertices,
              const std::span<const uint16_t>* indices) {
  DeviceObject* d = find(st().devices, uint32_t(h));
  if (!d) return DDERR_INVALIDOBJECT;
  r3::Primitive prim;
  if (!rasterPrimitive(primitive, prim)) return DDERR_INVALIDPARAMS;
  // Vertex and index counts are capped at kD3dMaxVertices.
  if (vertices.size() > kD3dMaxVertices || (indices && indices->size() > kD3dMaxVertices))
    return DDERR_INVALIDPARAMS;
  // Every index must name an existing vertex, so the rasterizer never reads past the vertex span.
  if (indices)
    for (uint16_t i : *indices)
      if (i >= vertices.size()) return DDERR_INVALIDPARAMS;
  // Arguments are checked first, so bad arguments report DDERR_INVALIDPARAMS even outside a scene.
  if (!d->inScene) return DDERR_GENERIC;
  if (const DdResult r = bindTarget(*d); ddFailed(r)) return r;
  // Unsupported states are reported only here, when a draw actually uses them.
  if (d->mappedDirty) {
    d->mapped = rasterState(*d, true);
    d->mappedDirty = false;
  }
  // A copy, so the per-draw texture and clip do not alter the cached mapping.
  r3::State s = d->mapped;
  if (const DdResult r = resolveDrawState(uint32_t(h), *d, s); ddFailed(r)) return r;
  // Polygons come one call each: the accelerator recompiles only when the
  // state really changed (a stray difference in padding costs one compile).
  if (std::memcmp(&s, &d->raster->state(), sizeof s) != 0) d->raster->setState(s);
  const r3::Result r =
      indices ? d->raster->drawIndexed(prim, vertices, *indices) : d->raster->draw(prim, vertices);
  if (r != r3::Result::Ok) return DDERR_INVALIDPARAMS;
  // Statistics count only draws the rasterizer accepted.
  countPrimitives(d->stats, primitive, indices ? indices->size() : vertices.size());
  // Tells the target surface its pixels have changed.
  surfaceMarkChanged(d->target);
  return DD_OK;
}

}  // namespace

std::span<const D3dRenderStateInfo> d3dRenderStates() {
  return kStates;
}

// States listed with no case here accept any value; states not in kStates accept none.
bool d3dStateValueSupported(D3dRenderState state, uint32_t v) {
  switch (state) {
    case D3DRENDERSTATE_ANTIALIAS:
      return v == D3DANTIALIAS_NONE;
    case D3DRENDERSTATE_TEXTUREADDRESS:
    case D3DRENDERSTATE_TEXTUREADDRESSU:
    case D3DRENDERSTATE_TEXTUREADDRESSV:
      return v == D3DTADDRESS_WRAP || v == D3DTADDRESS_CLAMP;
    case D3DRENDERSTATE_FILLMODE:
      return v == D3DFILL_SOLID;
    case D3DRENDERSTATE_SHADEMODE:
      return v == D3DSHADE_FLAT || v == D3DSHADE_GOURAUD;
    case D3DRENDERSTATE_TEXTUREMAG:
    case D3DRENDERSTATE_TEXTUREMIN:
      // There are no mipmaps: the mip filters are their base filter.
      return v >= D3DFILTER_NEAREST && v <= D3DFILTER_LINEARMIPLINEAR;
    case D3DRENDERSTATE_SRCBLEND:
    case D3DRENDERSTATE_DESTBLEND:
      return validBlend(v);
    case D3DRENDERSTATE_TEXTUREMAPBLEND:
      return v == D3DTBLEND_DECAL || v == D3DTBLEND_MODULATE || v == D3DTBLEND_DECALALPHA ||
             v == D3DTBLEND_MODULATEALPHA || v == D3DTBLEND_ADD;
    case D3DRENDERSTATE_CULLMODE:
      return v >= D3DCULL_NONE && v <= D3DCULL_CCW;
    case D3DRENDERSTATE_ZFUNC:
    case D3DRENDERSTATE_ALPHAFUNC:
      return validCompare(v);
    case D3DRENDERSTATE_ALPHAREF:
      return v <= 255;
    case D3DRENDERSTATE_DITHERENABLE:
      return v == 0;
    case D3DRENDERSTATE_FOGTABLEMODE:
      // The unsigned value is only bounded above, so NONE through LINEAR pass.
      return v <= D3DFOG_LINEAR;
    default:
      return stateInfo(state) != nullptr;
  }
}

// Checks for an injected failure first, then requires a DirectDraw with a driver profile; the new
// Direct3D remembers that DirectDraw.
DdResult d3dCreate(DirectDraw dd, Direct3D& out) {
  out = Direct3D::none;
  if (DdResult r; ddTakeInjectedFailure("QueryInterface Direct3D", r))
    return ddRecordCall("QueryInterface Direct3D", r);
  if (!ddDriverProfile(dd)) return ddRecordCall("QueryInterface Direct3D", DDERR_INVALIDOBJECT);
  const uint32_t id = newId();
  st().d3ds[id].dd = dd;
  out = Direct3D(id);
  return ddRecordCall("QueryInterface Direct3D", DD_OK);
}

// Only the Direct3D object goes; devices, viewports and materials made from it stay valid.
DdResult d3dRelease(Direct3D h) {
  if (!find(st().d3ds, uint32_t(h))) return ddRecordCall("Release Direct3D", DDERR_INVALIDOBJECT);
  st().d3ds.erase(uint32_t(h));
  return ddRecordCall("Release Direct3D", DD_OK);
}

// Offers each profile of the driver to the callback; a hardware profile's caps fill the first
// description and a software profile's the second, with the other left empty. A false return stops
// the walk.
DdResult d3dEnumDevices(Direct3D h, const D3dDeviceCallback& callback) {
  if (DdResult r; ddTakeInjectedFailure("EnumDevices", r))
    return ddRecordCall("EnumDevices", r);
  const D3dObject* o = find(st().d3ds, uint32_t(h));
  if (!o || !ddDriverProfile(o->dd)) return ddRecordCall("EnumDevices", DDERR_INVALIDOBJECT);
  for (const D3dDeviceProfile& p : ddDirect3DDevices(o->dd)) {
    const D3dDeviceDesc desc = descOf(p);
    const D3dDeviceDesc none;
    if (!callback(p.guid, p.description, p.name, p.hardware ? desc : none,
                  p.hardware ? none : desc))
      break;
  }
  return ddRecordCall("EnumDevices", DD_OK);
}

// Checks the target in order (same driver, memory present, 3D-device capability, colour format,
// profile depth, video memory for hardware) and its Z-buffer, then creates the device with default
// states.
DdResult d3dCreateDevice(Direct3D h, const DdGuid& guid, DdSurface target, D3dDevice& out) {
  out = D3dDevice::none;
  auto done = [&](DdResult r) { return ddRecordCall("CreateDevice", r); };
  const D3dObject* o = find(st().d3ds, uint32_t(h));
  if (!o || !ddDriverProfile(o->dd)) return done(DDERR_INVALIDOBJECT);
  const D3dDeviceProfile* profile = findDeviceProfile(o->dd, guid);
  if (!profile) return done(DDERR_INVALIDPARAMS);
  // The target must come from the same driver as the Direct3D object.
  if (surfaceDriverProfile(target) != ddDriverProfile(o->dd)) return done(DDERR_INVALIDOBJECT);
  const DdSurfaceMemory m = surfaceMemoryInFlight(target);
  if (!m.bits) return done(DDERR_SURFACELOST);
  if (!(m.caps & DDSCAPS_3DDEVICE)) return done(DDERR_INVALIDCAPS);
  r3::ColorFormat format;
  int depth = 0;
  if (!colorFormatOf(m.format, format, depth)) {
    reportNotSupported("render target bits", uint32_t(m.format.bitCount));
    return done(DDERR_INVALIDPIXELFORMAT);
  }
  // The target's depth must be among the profile's render depths: a 32-bit target on a 16-bit-only
  // profile fails.
  if (!(profile->renderBitDepths & depthFlag(depth))) return done(DDERR_INVALIDPIXELFORMAT);
  // Hardware profiles draw only into video-memory surfaces.
  if (profile->hardware && !(m.caps & DDSCAPS_VIDEOMEMORY)) return done(DDERR_INVALIDCAPS);
  const DdSurface z = surfaceAttachedZBuffer(target);
  if (z != DdSurface::none) {
    const DdSurfaceMemory zm = surfaceMemoryInFlight(z);
    if (!zm.bits) return done(DDERR_SURFACELOST);
    if (!(profile->zBufferBitDepths & depthFlag(zm.format.bitCount)))
      return done(DDERR_INVALIDPIXELFORMAT);
    // Only 16-bit Z-buffers are rasterized, even where a profile lists other depths.
    if (zm.format.bitCount != 16) {
      reportNotSupported("Z-buffer bits", uint32_t(zm.format.bitCount));
      return done(DDERR_INVALIDPIXELFORMAT);
    }
    if (profile->hardware && !(zm.caps & DDSCAPS_VIDEOMEMORY))
      return done(D3DERR_ZBUFF_NEEDS_VIDEOMEMORY);
  }
  const uint32_t id = newId();
  DeviceObject& d = st().devices[id];
  d.d3d = h;
  d.target = target;
  d.profile = profile;
  // Every listed state starts at its kStates default.
  for (const auto& s : kStates) d.rs[s.state] = s.deviceDefault;
  // The depth test starts on only when a Z-buffer is attached.
  d.rs[D3DRENDERSTATE_ZENABLE] = z != DdSurface::none ? 1 : 0;
  d.ls[D3DLIGHTSTATE_FOGMODE] = D3DFOG_NONE;
  d.ls[D3DLIGHTSTATE_FOGEND] = d3dFloat(1.0f);
  d.raster = std::make_unique<r3::Rasterizer>();
  // Registers finishAllDevices so DirectDraw can have queued drawing finished before touching
  // pixels.
  ddSetPendingDrawFlush(&finishAllDevices);
  out = D3dDevice(id);
  return done(DD_OK);
}

DdResult deviceRelease(D3dDevice h) {
  if (!find(st().devices, uint32_t(h))) return ddRecordCall("Release Device", DDERR_INVALIDOBJECT);
  destroyDevice(uint32_t(h));
  return ddRecordCall("Release Device", DD_OK);
}

// The profile's caps go to whichever of the two outputs matches its kind; the other gets an empty
// description. Either pointer may be null.
DdResult deviceGetCaps(D3dDevice h, D3dDeviceDesc* hardware, D3dDeviceDesc* software) {
  const DeviceObject* d = find(st().devices, uint32_t(h));
  if (!d) return DDERR_INVALIDOBJECT;
  const D3dDeviceDesc desc = descOf(*d->profile);
  if (hardware) *hardware = d->profile->hardware ? desc : D3dDeviceDesc{};
  if (software) *software = d->profile->hardware ? D3dDeviceDesc{} : desc;
  return DD_OK;
}

// Offers each texture format of the device's profile as a texture surface description; a false
// return stops.
DdResult deviceEnumTextureFormats(D3dDevice h, const D3dTextureFormatCallback& callback) {
  const DeviceObject* d = find(st().devices, uint32_t(h));
  if (!d) return ddRecordCall("EnumTextureFormats", DDERR_INVALIDOBJECT);
  for (const DdPixelFormat& f : d->profile->textureFormats) {
    DdSurfaceDesc desc;
    desc.flags = DDSD_CAPS | DDSD_PIXELFORMAT;
    desc.caps = DDSCAPS_TEXTURE;
    desc.pixelFormat = f;
    if (!callback(desc)) break;
  }
  return ddRecordCall("EnumTextureFormats", DD_OK);
}

// Scenes do not nest; beginning needs the target's memory and drops textures whose surfaces are
// gone.
DdResult deviceBeginScene(D3dDevice h) {
  DeviceObject* d = find(st().devices, uint32_t(h));
  if (!d) return ddRecordCall("BeginScene", DDERR_INVALIDOBJECT);
  if (d->inScene) return ddRecordCall("BeginScene", DDERR_GENERIC);
  if (!surfaceMemoryInFlight(d->target).bits) return ddRecordCall("BeginScene", targetLostOr(d->target));
  sweepTextures(uint32_t(h), *d);
  d->inScene = true;
  return ddRecordCall("BeginScene", DD_OK);
}

DdResult deviceEndScene(D3dDevice h) {
  DeviceObject* d = find(st().devices, uint32_t(h));
  if (!d) return ddRecordCall("EndScene", DDERR_INVALIDOBJECT);
  if (!d->inScene) return ddRecordCall("EndScene", DDERR_GENERIC);
  d->inScene = false;
  return ddRecordCall("EndScene", DD_OK);
}

// Stores the value even when unsupported (reporting it); drawing then uses the default in its
// place, while GetRenderState returns the value as set.
DdResult deviceSetRenderState(D3dDevice h, D3dRenderState state, uint32_t value) {
  const D3dRenderStateInfo* info = stateInfo(state);
  const char* name = info ? info->name : "?";
  auto done = [&](DdResult r) { return ddRecordCall("SetRenderState", r, "%s %u", name, value); };
  DeviceObject* d = find(st().devices, uint32_t(h));
  if (!d) return done(DDERR_INVALIDOBJECT);
  if (!info) return done(DDERR_INVALIDPARAMS);
  // A non-zero texture handle must already belong to this device.
  if (state == D3DRENDERSTATE_TEXTUREHANDLE && value != 0) {
    const auto it = st().textures.find(value);
    if (it == st().textures.end() || it->second.device != uint32_t(h))
      return done(DDERR_INVALIDPARAMS);
  }
  if (!d3dStateValueSupported(state, value)) reportNotSupported(name, value);
  d->rs[state] = value;
  d->mappedDirty = true;
  // The old single address state sets both directions.
  if (state == D3DRENDERSTATE_TEXTUREADDRESS) {
    d->rs[D3DRENDERSTATE_TEXTUREADDRESSU] = value;
    d->rs[D3DRENDERSTATE_TEXTUREADDRESSV] = value;
  }
  return done(DD_OK);
}

// Returns the raw value, unsupported ones included.
DdResult deviceGetRenderState(D3dDevice h, D3dRenderState state, uint32_t& out) {
  const DeviceObject* d = find(st().devices, uint32_t(h));
  if (!d) return DDERR_INVALIDOBJECT;
  if (!stateInfo(state)) return DDERR_INVALIDPARAMS;
  out = d->rs[state];
  return DD_OK;
}

// Accepts only the three fog light states; FOGMODE must not exceed LINEAR.
DdResult deviceSetLightState(D3dDevice h, D3dLightState state, uint32_t value) {
  const char* name = lightStateName(state);
  auto done = [&](DdResult r) {
    return ddRecordCall("SetLightState", r, "%s %u", name ? name : "?", value);
  };
  DeviceObject* d = find(st().devices, uint32_t(h));
  if (!d) return done(DDERR_INVALIDOBJECT);
  if (!name) return done(DDERR_INVALIDPARAMS);
  if (state == D3DLIGHTSTATE_FOGMODE && value > D3DFOG_LINEAR) return done(DDERR_INVALIDPARAMS);
  d->ls[state] = value;
  return done(DD_OK);
}

DdResult deviceGetLightState(D3dDevice h, D3dLightState state, uint32_t& out) {
  const DeviceObject* d = find(st().devices, uint32_t(h));
  if (!d) return DDERR_INVALIDOBJECT;
  if (!lightStateName(state)) return DDERR_INVALIDPARAMS;
  out = d->ls[state];
  return DD_OK;
}

// Logs primitive name, vertex count and flags; the flags do not reach draw.
DdResult deviceDrawPrimitive(D3dDevice h, uint32_t primitive, std::span<const D3dTlVertex> vertices,
                             uint32_t flags) {
  return ddRecordCall("DrawPrimitive", draw(h, primitive, vertices, nullptr), "%s %zu flags=0x%X",
                      primitiveName(primitive), vertices.size(), flags);
}

DdResult deviceDrawIndexedPrimitive(D3dDevice h, uint32_t primitive,
                                    std::span<const D3dTlVertex> vertices,
                                    std::span<const uint16_t> indices, uint32_t flags) {
  return ddRecordCall("DrawIndexedPrimitive", draw(h, primitive, vertices, &indices),
                      "%s %zu %zu flags=0x%X", primitiveName(primitive), vertices.size(),
                      indices.size(), flags);
}

DdResult deviceGetStats(D3dDevice h, D3dStats& out) {
  const DeviceObject* d = find(st().devices, uint32_t(h));
  if (!d) return DDERR_INVALIDOBJECT;
  out = d->stats;
  return DD_OK;
}

// --- Viewports -------------------------------------------------------------------

DdResult d3dCreateViewport(Direct3D h, D3dViewport& out) {
  // The viewport starts attached to no device and unset.
  out = D3dViewport::none;
  if (!find(st().d3ds, uint32_t(h))) return ddRecordCall("CreateViewport", DDERR_INVALIDOBJECT);
  const uint32_t id = newId();
  st().viewports[id].d3d = h;
  out = D3dViewport(id);
  return ddRecordCall("CreateViewport", DD_OK);
}

// A device whose current viewport this was is left with none.
DdResult viewportRelease(D3dViewport h) {
  ViewportObject* v = find(st().viewports, uint32_t(h));
  if (!v) return ddRecordCall("Release Viewport", DDERR_INVALIDOBJECT);
  if (DeviceObject* d = find(st().devices, v->device); d && d->viewport == h)
    d->viewport = D3dViewport::none;
  st().viewports.erase(uint32_t(h));
  return ddRecordCall("Release Viewport", DD_OK);
}

// A viewport joins only one device; adding one that already has a device fails, even for the same
// device.
DdResult deviceAddViewport(D3dDevice dh, D3dViewport vh) {
  DeviceObject* d = find(st().devices, uint32_t(dh));
  ViewportObject* v = find(st().viewports, uint32_t(vh));
  if (!d || !v) return ddRecordCall("AddViewport", DDERR_INVALIDOBJECT);
  if (v->device) return ddRecordCall("AddViewport", DDERR_INVALIDPARAMS);
  v->device = uint32_t(dh);
  return ddRecordCall("AddViewport", DD_OK);
}

// The viewport must belong to this device; if current, the device is left without a viewport.
DdResult deviceDeleteViewport(D3dDevice dh, D3dViewport vh) {
  DeviceObject* d = find(st().devices, uint32_t(dh));
  ViewportObject* v = find(st().viewports, uint32_t(vh));
  if (!d || !v) return ddRecordCall("DeleteViewport", DDERR_INVALIDOBJECT);
  if (v->device != uint32_t(dh)) return ddRecordCall("DeleteViewport", DDERR_INVALIDPARAMS);
  v->device = 0;
  if (d->viewport == vh) d->viewport = D3dViewport::none;
  return ddRecordCall("DeleteViewport", DD_OK);
}

// Only a viewport already added to this device can become current.
DdResult deviceSetCurrentViewport(D3dDevice dh, D3dViewport vh) {
  DeviceObject* d = find(st().devices, uint32_t(dh));
  ViewportObject* v = find(st().viewports, uint32_t(vh));
  if (!d || !v) return ddRecordCall("SetCurrentViewport", DDERR_INVALIDOBJECT);
  if (v->device != uint32_t(dh)) return ddRecordCall("SetCurrentViewport", DDERR_INVALIDPARAMS);
  d->viewport = vh;
  return ddRecordCall("SetCurrentViewport", DD_OK);
}

// Needs a viewport added to a device with a live target; the clip and Z values must be finite and
// the rectangle must lie within the target.
DdResult viewportSetViewport2(D3dViewport h, const D3dViewportDesc& desc) {
  auto done = [&](DdResult r) {
    return ddRecordCall("SetViewport2", r, "%d,%d %dx%d", desc.x, desc.y, desc.width, desc.height);
  };
  ViewportObject* v = find(st().viewports, uint32_t(h));
  if (!v) return done(DDERR_INVALIDOBJECT);
  const DeviceObject* d = find(st().devices, v->device);
  if (!d) return done(D3DERR_SETVIEWPORTDATA_FAILED);
  const DdSurfaceMemory m = surfaceMemoryInFlight(d->target);
  if (!m.bits) return done(targetLostOr(d->target));
  const float values[] = {desc.clipX,      desc.clipY, desc.clipWidth,
                          desc.clipHeight, desc.minZ,  desc.maxZ};
  for (float f : values)
    if (!std::isfinite(f)) return done(DDERR_INVALIDPARAMS);
  // Compared by subtraction so x + width cannot overflow: on a 640-wide target, x 600 with width
  // 50 fails as 50 > 40.
  if (desc.x < 0 || desc.y < 0 || desc.width < 1 || desc.height < 1 ||
      desc.width > m.width - desc.x || desc.height > m.height - desc.y)
    return done(DDERR_INVALIDPARAMS);
  v->desc = desc;
  v->set = true;
  return done(DD_OK);
}

DdResult viewportGetViewport2(D3dViewport h, D3dViewportDesc& out) {
  const ViewportObject* v = find(st().viewports, uint32_t(h));
  if (!v) return DDERR_INVALIDOBJECT;
  // Reading an unset viewport fails rather than returning an empty description.
  if (!v->set) return D3DERR_SETVIEWPORTDATA_FAILED;
  out = v->desc;
  return DD_OK;
}

// The material handle must be live in materialHandles, i.e. issued by GetHandle and not yet
// released.
DdResult viewportSetBackground(D3dViewport h, D3dMaterialHandle material) {
  ViewportObject* v = find(st().viewports, uint32_t(h));
  if (!v) return ddRecordCall("SetBackground", DDERR_INVALIDOBJECT);
  if (!st().materialHandles.count(material))
    return ddRecordCall("SetBackground", DDERR_INVALIDPARAMS);
  v->background = material;
  return ddRecordCall("SetBackground", DD_OK, "%u", material);
}

// --- Materials ---------------------------------------------------------------------

DdResult d3dCreateMaterial(Direct3D h, D3dMaterial& out) {
  out = D3dMaterial::none;
  if (!find(st().d3ds, uint32_t(h))) return ddRecordCall("CreateMaterial", DDERR_INVALIDOBJECT);
  const uint32_t id = newId();
  st().materials[id].d3d = h;
  out = D3dMaterial(id);
  return ddRecordCall("CreateMaterial", DD_OK);
}

// Every per-device handle of the material leaves the global set as well.
DdResult materialRelease(D3dMaterial h) {
  MaterialObject* m = find(st().materials, uint32_t(h));
  if (!m) return ddRecordCall("Release Material", DDERR_INVALIDOBJECT);
  for (const auto& [dev, handle] : m->handles) st().materialHandles.erase(handle);
  st().materials.erase(uint32_t(h));
  return ddRecordCall("Release Material", DD_OK);
}

DdResult materialSetMaterial(D3dMaterial h, const D3dMaterialDesc& desc) {
  MaterialObject* m = find(st().materials, uint32_t(h));
  if (!m) return ddRecordCall("SetMaterial", DDERR_INVALIDOBJECT);
  m->desc = desc;
  return ddRecordCall("SetMaterial", DD_OK, "diffuse=%g,%g,%g,%g ramp=%d", double(desc.diffuse.r),
                      double(desc.diffuse.g), double(desc.diffuse.b), double(desc.diffuse.a),
                      desc.rampSize);
}

DdResult materialGetMaterial(D3dMaterial h, D3dMaterialDesc& out) {
  const MaterialObject* m = find(st().materials, uint32_t(h));
  if (!m) return DDERR_INVALIDOBJECT;
  out = m->desc;
  return DD_OK;
}

// One handle per material and device, made on the first request; operator[] inserts 0, which marks
// "not yet made".
DdResult materialGetHandle(D3dMaterial h, D3dDevice dh, D3dMaterialHandle& out) {
  out = 0;
  MaterialObject* m = find(st().materials, uint32_t(h));
  if (!m || !find(st().devices, uint32_t(dh)))
    return ddRecordCall("GetHandle Material", DDERR_INVALIDOBJECT);
  auto& handle = m->handles[uint32_t(dh)];
  if (!handle) {
    handle = newId();
    st().materialHandles.insert(handle);
  }
  out = handle;
  return ddRecordCall("GetHandle Material", DD_OK);
}

// --- Textures ----------------------------------------------------------------------

DdResult textureGetHandle(DdSurface s, D3dDevice dh, D3dTextureHandle& out) {
  out = 0;
  auto done = [&](DdResult r) { return ddRecordCall("GetHandle Texture", r, "handle=%u", out); };
  DeviceObject* d = find(st().devices, uint32_t(dh));
  if (!d) return done(DDERR_INVALIDOBJECT);
  const DdSurfaceMemory m = surfaceMemoryInFlight(s);
  if (!m.bits) return done(targetLostOr(s));
  if (!(m.caps & DDSCAPS_TEXTURE)) return done(DDERR_INVALIDCAPS);
  const TexKind kind = texKindOf(m.format);
  // Refuses formats with no TexKind and surfaces wider or taller than the rasterizer's maximum.
  if (kind == TexKind::None || m.width > r3::kMaxTextureSize || m.height > r3::kMaxTextureSize)
    return done(D3DERR_TEXTURE_NO_SUPPORT);
  if (d->profile->hardware && !(m.caps & DDSCAPS_VIDEOMEMORY))
    return done(D3DERR_TEXTURE_CREATE_FAILED);
  // The same surface asked for on the same device yields the same handle each time.
  for (const auto& [handle, e] : st().textures) {
    if (e.device == uint32_t(dh) && e.surface == s) {
      out = handle;
      return done(DD_OK);
    }
  }
  const D3dTextureHandle handle = newId();
  TextureEntry& e = st().textures[handle];
  e.device = uint32_t(dh);
  e.surface = s;
  e.kind = kind;
  out = handle;
  return done(DD_OK);
}

// Parameter and capability failures of the surface copy are reported as a texture load failure.
DdResult textureLoad(DdSurface dst, DdSurface src) {
  DdResult r = surfaceLoadTexture(dst, src);
  if (r == DDERR_INVALIDPARAMS || r == DDERR_INVALIDCAPS) r = D3DERR_TEXTURE_LOAD_FAILED;
  return ddRecordCall("Load", r);
}

// --- Test support --------------------------------------------------------------------

raster3d::State deviceRasterState(D3dDevice h) {
  const DeviceObject* d = find(st().devices, uint32_t(h));
  return d ? rasterState(*d, false) : raster3d::State{};
}

const std::vector<std::string>& d3dNotSupportedReports() {
  return st().reports;
}

// Replaces all objects at once; the devices' rasterizers go with them.
void resetDirect3D() {
  st() = State{};
}

}  // namespace platform
