// Direct3D immediate mode over DirectDraw surfaces, drawn by the software
// accelerator of platform/raster3d.
//
// The Direct3D object belongs to one DirectDraw object and offers the
// devices of its driver's adapter profile. A device renders into a 3D
// back-buffer surface (and the Z-buffer attached to it) by writing the
// surface memory directly; it takes the memory again at every draw, so
// flips and restores are followed. Only transformed-and-lit vertices are
// drawn.
//
// Objects are numbered handles that are never reused; a call on a released
// or unknown object fails with DDERR_INVALIDOBJECT. Every failure is one of
// the DirectDraw or Direct3D result codes (ddraw.h and below) and draws
// nothing; nothing here aborts.
//
// Render states take 32-bit values as the device reads them: enumerations,
// booleans, colours, and floats as their bit pattern (d3dFloat). A state
// value the accelerator cannot honour is accepted and kept, reported once
// on stderr as not supported, and the picture is drawn as if it had not been
// set. Light states only matter for untransformed vertices: they are kept
// and change nothing here.
//
// While the DirectDraw recording is on, each call appends one line
// "<Call> <arguments> -> <hex result>" to the same recording.
#pragma once

#include <bit>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ddraw/ddraw.h"
#include "platform/raster3d/raster3d.h"

namespace platform {

// Direct3D result codes (failures, as DdResult).
inline constexpr DdResult D3DERR_TEXTURE_NO_SUPPORT = 0x887602D0u;
inline constexpr DdResult D3DERR_TEXTURE_CREATE_FAILED = 0x887602D1u;
inline constexpr DdResult D3DERR_TEXTURE_LOAD_FAILED = 0x887602D5u;
inline constexpr DdResult D3DERR_SETVIEWPORTDATA_FAILED = 0x887602DEu;
inline constexpr DdResult D3DERR_MATERIAL_CREATE_FAILED = 0x887602E4u;
inline constexpr DdResult D3DERR_MATERIAL_SETDATA_FAILED = 0x887602E6u;
inline constexpr DdResult D3DERR_ZBUFF_NEEDS_VIDEOMEMORY = 0x887602EAu;

// Handles; 0 is none.
enum class Direct3D : uint32_t { none = 0 };
enum class D3dDevice : uint32_t { none = 0 };
enum class D3dViewport : uint32_t { none = 0 };
enum class D3dMaterial : uint32_t { none = 0 };
using D3dTextureHandle = uint32_t;   // 0 = no texture
using D3dMaterialHandle = uint32_t;  // 0 = none

// The 32-byte transformed-and-lit vertex.
using D3dTlVertex = raster3d::Vertex;

inline uint32_t d3dFloat(float v) {
  return std::bit_cast<uint32_t>(v);
}

// --- Render states -----------------------------------------------------------

enum D3dRenderState : uint32_t {
  D3DRENDERSTATE_TEXTUREHANDLE = 1,
  D3DRENDERSTATE_ANTIALIAS = 2,
  D3DRENDERSTATE_TEXTUREADDRESS = 3,
  D3DRENDERSTATE_TEXTUREPERSPECTIVE = 4,
  D3DRENDERSTATE_ZENABLE = 7,
  D3DRENDERSTATE_FILLMODE = 8,
  D3DRENDERSTATE_SHADEMODE = 9,
  D3DRENDERSTATE_ZWRITEENABLE = 14,
  D3DRENDERSTATE_ALPHATESTENABLE = 15,
  D3DRENDERSTATE_TEXTUREMAG = 17,
  D3DRENDERSTATE_TEXTUREMIN = 18,
  D3DRENDERSTATE_SRCBLEND = 19,
  D3DRENDERSTATE_DESTBLEND = 20,
  D3DRENDERSTATE_TEXTUREMAPBLEND = 21,
  D3DRENDERSTATE_CULLMODE = 22,
  D3DRENDERSTATE_ZFUNC = 23,
  D3DRENDERSTATE_ALPHAREF = 24,  // 0..255
  D3DRENDERSTATE_ALPHAFUNC = 25,
  D3DRENDERSTATE_DITHERENABLE = 26,
  D3DRENDERSTATE_BLENDENABLE = 27,
  D3DRENDERSTATE_FOGENABLE = 28,
  D3DRENDERSTATE_SPECULARENABLE = 29,
  D3DRENDERSTATE_FOGCOLOR = 34,  // 0x00RRGGBB
  D3DRENDERSTATE_FOGTABLEMODE = 35,
  D3DRENDERSTATE_FOGTABLESTART = 36,  // float
  D3DRENDERSTATE_FOGTABLEEND = 37,    // float
  D3DRENDERSTATE_FOGTABLEDENSITY = 38,
  D3DRENDERSTATE_COLORKEYENABLE = 41,
  D3DRENDERSTATE_TEXTUREADDRESSU = 44,
  D3DRENDERSTATE_TEXTUREADDRESSV = 45,
};

enum D3dLightState : uint32_t {
  D3DLIGHTSTATE_FOGMODE = 4,
  D3DLIGHTSTATE_FOGSTART = 5,  // float
  D3DLIGHTSTATE_FOGEND = 6,    // float
};

// Values.
inline constexpr uint32_t D3DANTIALIAS_NONE = 0;
inline constexpr uint32_t D3DTADDRESS_WRAP = 1, D3DTADDRESS_MIRROR = 2, D3DTADDRESS_CLAMP = 3,
                          D3DTADDRESS_BORDER = 4;
inline constexpr uint32_t D3DFILL_POINT = 1, D3DFILL_WIREFRAME = 2, D3DFILL_SOLID = 3;
inline constexpr uint32_t D3DSHADE_FLAT = 1, D3DSHADE_GOURAUD = 2, D3DSHADE_PHONG = 3;
inline constexpr uint32_t D3DFILTER_NEAREST = 1, D3DFILTER_LINEAR = 2, D3DFILTER_MIPNEAREST = 3,
                          D3DFILTER_MIPLINEAR = 4, D3DFILTER_LINEARMIPNEAREST = 5,
                          D3DFILTER_LINEARMIPLINEAR = 6;
inline constexpr uint32_t D3DBLEND_ZERO = 1, D3DBLEND_ONE = 2, D3DBLEND_SRCCOLOR = 3,
                          D3DBLEND_INVSRCCOLOR = 4, D3DBLEND_SRCALPHA = 5, D3DBLEND_INVSRCALPHA = 6,
                          D3DBLEND_DESTALPHA = 7, D3DBLEND_INVDESTALPHA = 8, D3DBLEND_DESTCOLOR = 9,
                          D3DBLEND_INVDESTCOLOR = 10;
inline constexpr uint32_t D3DTBLEND_DECAL = 1, D3DTBLEND_MODULATE = 2, D3DTBLEND_DECALALPHA = 3,
                          D3DTBLEND_MODULATEALPHA = 4, D3DTBLEND_DECALMASK = 5,
                          D3DTBLEND_MODULATEMASK = 6, D3DTBLEND_COPY = 7, D3DTBLEND_ADD = 8;
inline constexpr uint32_t D3DCULL_NONE = 1, D3DCULL_CW = 2, D3DCULL_CCW = 3;
inline constexpr uint32_t D3DCMP_NEVER = 1, D3DCMP_LESS = 2, D3DCMP_EQUAL = 3, D3DCMP_LESSEQUAL = 4,
                          D3DCMP_GREATER = 5, D3DCMP_NOTEQUAL = 6, D3DCMP_GREATEREQUAL = 7,
                          D3DCMP_ALWAYS = 8;
inline constexpr uint32_t D3DFOG_NONE = 0, D3DFOG_EXP = 1, D3DFOG_EXP2 = 2, D3DFOG_LINEAR = 3;

// The render states a device takes, with their names and device defaults.
struct D3dRenderStateInfo {
  D3dRenderState state;
  const char* name;  // without the prefix, e.g. "ZENABLE"
  uint32_t deviceDefault;
};
std::span<const D3dRenderStateInfo> d3dRenderStates();
// Whether the accelerator honours a value of a known state (an unsupported
// value draws as the state's device default would).
bool d3dStateValueSupported(D3dRenderState state, uint32_t value);

// --- Devices ------------------------------------------------------------------

// Triangle texture caps (D3DPTEXTURECAPS_) are in adapter_profile.h.
inline constexpr uint32_t D3DPTFILTERCAPS_NEAREST = 0x1;
inline constexpr uint32_t D3DPTFILTERCAPS_LINEAR = 0x2;
inline constexpr uint32_t D3DPRASTERCAPS_FOGVERTEX = 0x80;
inline constexpr uint32_t D3DPRASTERCAPS_FOGTABLE = 0x100;

// What a device says of itself; all zero on the side (hardware or
// software) that it is not.
struct D3dDeviceDesc {
  uint32_t colorModel = 0;        // D3DCOLOR_; 0 = not this kind of device
  uint32_t renderBitDepths = 0;   // DDBD_
  uint32_t zBufferBitDepths = 0;  // DDBD_
  uint32_t textureCaps = 0;       // D3DPTEXTURECAPS_
  uint32_t textureFilterCaps = 0;
  uint32_t rasterCaps = 0;
};

// Queries the Direct3D interface of a DirectDraw object.
DdResult d3dCreate(DirectDraw dd, Direct3D& out);
DdResult d3dRelease(Direct3D d3d);

// The devices of the driver, in the profile's order; the callback returns
// false to stop.
using D3dDeviceCallback =
    std::function<bool(const DdGuid& guid, std::string_view description, std::string_view name,
                       const D3dDeviceDesc& hardware, const D3dDeviceDesc& software)>;
DdResult d3dEnumDevices(Direct3D d3d, const D3dDeviceCallback& callback);

// A device of this driver (by GUID) rendering into `target`, a surface with
// DDSCAPS_3DDEVICE at a depth the device renders (16-bit 5-6-5 or 5-5-5, or
// 32-bit); its attached Z-buffer, if any, must be 16-bit. A hardware device
// needs the target and the Z-buffer in video memory. The render states
// start at the device defaults, ZENABLE on when a Z-buffer is attached.
DdResult d3dCreateDevice(Direct3D d3d, const DdGuid& guid, DdSurface target, D3dDevice& out);
DdResult deviceRelease(D3dDevice device);
DdResult deviceGetCaps(D3dDevice device, D3dDeviceDesc* hardware, D3dDeviceDesc* software);

// The texture formats of the device, in the profile's order.
using D3dTextureFormatCallback = std::function<bool(const DdSurfaceDesc& format)>;
DdResult deviceEnumTextureFormats(D3dDevice device, const D3dTextureFormatCallback& callback);

// Scenes: drawing happens between these; no nesting.
DdResult deviceBeginScene(D3dDevice device);
DdResult deviceEndScene(D3dDevice device);

DdResult deviceSetRenderState(D3dDevice device, D3dRenderState state, uint32_t value);
DdResult deviceGetRenderState(D3dDevice device, D3dRenderState state, uint32_t& out);
DdResult deviceSetLightState(D3dDevice device, D3dLightState state, uint32_t value);
DdResult deviceGetLightState(D3dDevice device, D3dLightState state, uint32_t& out);

// Primitives of transformed-and-lit vertices, clipped to the current
// viewport's rectangle. At most kD3dMaxVertices vertices or indices a call.
inline constexpr uint32_t D3DPT_POINTLIST = 1, D3DPT_LINELIST = 2, D3DPT_LINESTRIP = 3,
                          D3DPT_TRIANGLELIST = 4, D3DPT_TRIANGLESTRIP = 5, D3DPT_TRIANGLEFAN = 6;
inline constexpr uint32_t D3DDP_WAIT = 0x1;
inline constexpr uint32_t D3DDP_DONOTCLIP = 0x4;
inline constexpr uint32_t D3DDP_DONOTUPDATEEXTENTS = 0x8;
inline constexpr size_t kD3dMaxVertices = 65535;
DdResult deviceDrawPrimitive(D3dDevice device, uint32_t primitive,
                             std::span<const D3dTlVertex> vertices, uint32_t flags);
DdResult deviceDrawIndexedPrimitive(D3dDevice device, uint32_t primitive,
                                    std::span<const D3dTlVertex> vertices,
                                    std::span<const uint16_t> indices, uint32_t flags);

// Counts since the device was made.
struct D3dStats {
  uint32_t trianglesDrawn = 0;
  uint32_t linesDrawn = 0;
  uint32_t pointsDrawn = 0;
  uint32_t verticesProcessed = 0;
};
DdResult deviceGetStats(D3dDevice device, D3dStats& out);

// --- Viewports ------------------------------------------------------------------

struct D3dViewportDesc {
  int x = 0, y = 0, width = 0, height = 0;  // pixels of the target
  float clipX = 0, clipY = 0, clipWidth = 0, clipHeight = 0;
  float minZ = 0, maxZ = 1;
};
DdResult d3dCreateViewport(Direct3D d3d, D3dViewport& out);
DdResult viewportRelease(D3dViewport viewport);
// A viewport belongs to at most one device.
DdResult deviceAddViewport(D3dDevice device, D3dViewport viewport);
DdResult deviceDeleteViewport(D3dDevice device, D3dViewport viewport);
DdResult deviceSetCurrentViewport(D3dDevice device, D3dViewport viewport);
// Needs the viewport added to a device; the rectangle must lie inside the
// device's target and the clip values be finite.
DdResult viewportSetViewport2(D3dViewport viewport, const D3dViewportDesc& desc);
DdResult viewportGetViewport2(D3dViewport viewport, D3dViewportDesc& out);
DdResult viewportSetBackground(D3dViewport viewport, D3dMaterialHandle material);

// --- Materials ------------------------------------------------------------------

struct D3dColorValue {
  float r = 0, g = 0, b = 0, a = 0;
};
struct D3dMaterialDesc {
  D3dColorValue diffuse, ambient, specular, emissive;
  float power = 0;
  D3dTextureHandle texture = 0;
  int rampSize = 0;
};
DdResult d3dCreateMaterial(Direct3D d3d, D3dMaterial& out);
DdResult materialRelease(D3dMaterial material);
DdResult materialSetMaterial(D3dMaterial material, const D3dMaterialDesc& desc);
DdResult materialGetMaterial(D3dMaterial material, D3dMaterialDesc& out);
DdResult materialGetHandle(D3dMaterial material, D3dDevice device, D3dMaterialHandle& out);

// --- Textures -------------------------------------------------------------------

// The handle of a texture surface (DDSCAPS_TEXTURE) on a device; the same
// surface gives the same handle. Its format must be one the accelerator
// reads (8-bit palettized, 5-6-5, 5-5-5, 1-5-5-5, 4-4-4-4, 8-8-8-8) and
// at most 2048 texels a side; a hardware device needs it in video memory.
// The device follows changes of the surface's pixels and palette by itself;
// a handle whose surface was released draws nothing (DDERR_INVALIDOBJECT).
DdResult textureGetHandle(DdSurface texture, D3dDevice device, D3dTextureHandle& out);
// Loads a device texture from its source texture (same size and layout).
DdResult textureLoad(DdSurface dst, DdSurface src);

// --- Test support ---------------------------------------------------------------

// The accelerator state the device's render states map to now (texture,
// colour key and clip are settled at each draw and left out).
raster3d::State deviceRasterState(D3dDevice device);
// The not-supported reports so far, one line each "<STATE> <value>".
const std::vector<std::string>& d3dNotSupportedReports();
// Releases every Direct3D object and forgets the reports.
void resetDirect3D();

}  // namespace platform
