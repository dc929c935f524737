// The two 3D device libraries as a program sees them: the file names, the
// decorated names each exports, and the types of the entry points the
// client calls. The entry points are reached by name (platform/os library
// loading) and called through these types; the stand-in defines them with
// exactly these types.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace platform::glide {

inline constexpr const char* kGlide3File = "glide3x.dll";
inline constexpr const char* kGlide2File = "glide2x.dll";

// Every name of each library, in the order the client binds them.
inline constexpr std::array<std::string_view, 91> kGlide3Names = {
    "_grAADrawTriangle@24",
    "_grAlphaBlendFunction@16",
    "_grAlphaCombine@20",
    "_grAlphaControlsITRGBLighting@4",
    "_grAlphaTestFunction@4",
    "_grAlphaTestReferenceValue@4",
    "_grBufferClear@12",
    "_grBufferSwap@4",
    "_grChromakeyMode@4",
    "_grChromakeyValue@4",
    "_grClipWindow@16",
    "_grColorCombine@20",
    "_grColorMask@8",
    "_grConstantColorValue@4",
    "_grCoordinateSpace@4",
    "_grCullMode@4",
    "_grDepthBiasLevel@4",
    "_grDepthBufferFunction@4",
    "_grDepthBufferMode@4",
    "_grDepthMask@4",
    "_grDepthRange@8",
    "_grDisable@4",
    "_grDisableAllEffects@0",
    "_grDitherMode@4",
    "_grDrawLine@8",
    "_grDrawPoint@4",
    "_grDrawTriangle@12",
    "_grDrawVertexArray@12",
    "_grDrawVertexArrayContiguous@16",
    "_grEnable@4",
    "_grErrorSetCallback@4",
    "_grFinish@0",
    "_grFlush@0",
    "_grFogColorValue@4",
    "_grFogMode@4",
    "_grFogTable@4",
    "_grGet@12",
    "_grGetProcAddress@4",
    "_grGetString@4",
    "_grGlideGetState@4",
    "_grGlideGetVertexLayout@4",
    "_grGlideInit@0",
    "_grGlideSetState@4",
    "_grGlideSetVertexLayout@4",
    "_grGlideShutdown@0",
    "_grLfbConstantAlpha@4",
    "_grLfbConstantDepth@4",
    "_grLfbLock@24",
    "_grLfbReadRegion@28",
    "_grLfbUnlock@8",
    "_grLfbWriteColorFormat@4",
    "_grLfbWriteColorSwizzle@8",
    "_grLfbWriteRegion@36",
    "_grLoadGammaTable@16",
    "_grQueryResolutions@8",
    "_grRenderBuffer@4",
    "_grReset@4",
    "_grSelectContext@4",
    "_grSplash@20",
    "_grSstOrigin@4",
    "_grSstSelect@4",
    "_grSstWinClose@4",
    "_grSstWinOpen@28",
    "_grTexCalcMemRequired@16",
    "_grTexClampMode@12",
    "_grTexCombine@28",
    "_grTexDetailControl@16",
    "_grTexDownloadMipMap@16",
    "_grTexDownloadMipMapLevel@32",
    "_grTexDownloadMipMapLevelPartial@40",
    "_grTexDownloadTable@8",
    "_grTexDownloadTablePartial@16",
    "_grTexFilterMode@12",
    "_grTexLodBiasValue@8",
    "_grTexMaxAddress@4",
    "_grTexMinAddress@4",
    "_grTexMipMapMode@12",
    "_grTexMultibase@8",
    "_grTexMultibaseAddress@20",
    "_grTexNCCTable@4",
    "_grTexSource@16",
    "_grTexTextureMemRequired@8",
    "_grVertexLayout@12",
    "_grViewport@16",
    "_gu3dfGetInfo@8",
    "_gu3dfLoad@8",
    "_guFogGenerateExp@8",
    "_guFogGenerateExp2@8",
    "_guFogGenerateLinear@12",
    "_guFogTableIndexToW@4",
    "_guGammaCorrectionRGB@12",
};
// The array type fixes the count at 121. libraries.cpp walks every index: each name the version's
// exports do not define becomes a stub that reports itself. A name added here therefore resolves
// at once, and a name defined in glide2.cpp or shared_entry_points.h but missing here is still
// exported.
inline constexpr std::array<std::string_view, 121> kGlide2Names = {
    "_ConvertAndDownloadRle@64",
    "_grAADrawLine@8",
    "_grAADrawPoint@4",
    "_grAADrawPolygon@12",
    "_grAADrawPolygonVertexList@8",
    "_grAADrawTriangle@24",
    "_grAlphaBlendFunction@16",
    "_grAlphaCombine@20",
    "_grAlphaControlsITRGBLighting@4",
    "_grAlphaTestFunction@4",
    "_grAlphaTestReferenceValue@4",
    "_grBufferClear@12",
    "_grBufferNumPending@0",
    "_grBufferSwap@4",
    "_grCheckForRoom@4",
    "_grChromakeyMode@4",
    "_grChromakeyValue@4",
    "_grClipWindow@16",
    "_grColorCombine@20",
    "_grColorMask@8",
    "_grConstantColorValue@4",
    "_grConstantColorValue4@16",
    "_grCullMode@4",
    "_grDepthBiasLevel@4",
    "_grDepthBufferFunction@4",
    "_grDepthBufferMode@4",
    "_grDepthMask@4",
    "_grDisableAllEffects@0",
    "_grDitherMode@4",
    "_grDrawLine@8",
    "_grDrawPlanarPolygon@12",
    "_grDrawPlanarPolygonVertexList@8",
    "_grDrawPoint@4",
    "_grDrawPolygon@12",
    "_grDrawPolygonVertexList@8",
    "_grDrawTriangle@12",
    "_grErrorSetCallback@4",
    "_grFogColorValue@4",
    "_grFogMode@4",
    "_grFogTable@4",
    "_grGammaCorrectionValue@4",
    "_grGlideGetState@4",
    "_grGlideGetVersion@4",
    "_grGlideInit@0",
    "_grGlideSetState@4",
    "_grGlideShamelessPlug@4",
    "_grGlideShutdown@0",
    "_grHints@8",
    "_grLfbConstantAlpha@4",
    "_grLfbConstantDepth@4",
    "_grLfbLock@24",
    "_grLfbReadRegion@28",
    "_grLfbUnlock@8",
    "_grLfbWriteColorFormat@4",
    "_grLfbWriteColorSwizzle@8",
    "_grLfbWriteRegion@32",
    "_grRenderBuffer@4",
    "_grResetTriStats@0",
    "_grSplash@20",
    "_grSstControl@4",
    "_grSstIdle@0",
    "_grSstIsBusy@0",
    "_grSstOrigin@4",
    "_grSstPerfStats@4",
    "_grSstQueryBoards@4",
    "_grSstQueryHardware@4",
    "_grSstResetPerfStats@0",
    "_grSstScreenHeight@0",
    "_grSstScreenWidth@0",
    "_grSstSelect@4",
    "_grSstStatus@0",
    "_grSstVRetraceOn@0",
    "_grSstVideoLine@0",
    "_grSstWinClose@0",
    "_grSstWinOpen@28",
    "_grTexCalcMemRequired@16",
    "_grTexClampMode@12",
    "_grTexCombine@28",
    "_grTexCombineFunction@8",
    "_grTexDetailControl@16",
    "_grTexDownloadMipMap@16",
    "_grTexDownloadMipMapLevel@32",
    "_grTexDownloadMipMapLevelPartial@40",
    "_grTexDownloadTable@12",
    "_grTexDownloadTablePartial@20",
    "_grTexFilterMode@12",
    "_grTexLodBiasValue@8",
    "_grTexMaxAddress@4",
    "_grTexMinAddress@4",
    "_grTexMipMapMode@12",
    "_grTexMultibase@8",
    "_grTexMultibaseAddress@20",
    "_grTexNCCTable@8",
    "_grTexSource@16",
    "_grTexTextureMemRequired@8",
    "_grTriStats@8",
    "_gu3dfGetInfo@8",
    "_gu3dfLoad@8",
    "_guAADrawTriangleWithClip@12",
    "_guAlphaSource@4",
    "_guColorCombineFunction@4",
    "_guDrawPolygonVertexListWithClip@8",
    "_guDrawTriangleWithClip@12",
    "_guEncodeRLE16@16",
    "_guEndianSwapBytes@4",
    "_guEndianSwapWords@4",
    "_guFogGenerateExp@8",
    "_guFogGenerateExp2@8",
    "_guFogGenerateLinear@12",
    "_guFogTableIndexToW@4",
    "_guTexAllocateMemory@60",
    "_guTexChangeAttributes@48",
    "_guTexCombineFunction@8",
    "_guTexCreateColorMipMap@0",
    "_guTexDownloadMipMap@12",
    "_guTexDownloadMipMapLevel@12",
    "_guTexGetCurrentMipMap@4",
    "_guTexGetMipMapInfo@4",
    "_guTexMemQueryAvail@4",
    "_guTexMemReset@0",
    "_guTexSource@4",
};

// Position of a name in a list; the list's size when it is not there.
template <size_t N>
constexpr size_t nameIndex(const std::array<std::string_view, N>& names, std::string_view name) {
  // A linear scan compared with ==, so the first match wins if a name were listed twice;
  // constexpr, so it also works in compile-time checks.
  for (size_t i = 0; i < N; ++i)
    if (names[i] == name) return i;
  // Returning N, one past the last index, lets callers test membership with index < N, as with end
  // iterators.
  return N;
}

// The texture description both versions take: level codes, aspect code,
// format code and the pixels of a download.
struct GrTexInfo {
  // Level and aspect codes are passed straight through to the device's textureBytes, download and
  // source, which interpret them.
  int32_t smallLod = 0;
  int32_t largeLod = 0;
  int32_t aspectRatio = 0;
  // A format code such as kFormatPalette8 selects how the pixels at data are read; palette formats
  // take their colours from the table downloaded by grTexDownloadTable.
  int32_t format = 0;
  // The struct only carries this pointer and never frees it; the pixels must stay valid for the
  // download call that reads them.
  void* data = nullptr;
};

using GrContext = uintptr_t;  // 0: the window could not be opened

// What a frame buffer lock hands back: the caller sets size to
// sizeof(GrLfbInfo) before the call.
struct GrLfbInfo {
  // The size field is filled in by the caller, not by the lock, so a zero-initialised GrLfbInfo
  // keeps size 0 unless the caller sets it.
  int32_t size = 0;
  // Start of the locked buffer as the lock returns it; it is meaningful only between a successful
  // grLfbLock and the matching grLfbUnlock.
  void* lfbPtr = nullptr;
  // Row pitch in bytes, which can exceed width times pixel size, so rows must be stepped by this
  // value rather than by width.
  uint32_t strideInBytes = 0;
  // Write mode and origin as the lock reports them, for the caller to compare against the
  // kLfbWriteMode and kOrigin constants below.
  int32_t writeMode = 0;
  int32_t origin = 0;
};

// Entry points the client calls, by their version where the two differ.
using GrGlideInitFn = void();
using GrGlideShutdownFn = void();
using GrSstSelectFn = void(int32_t which);
using Gr3GetFn = uint32_t(uint32_t query, uint32_t bytes, int32_t* values);
using Gr3CoordinateSpaceFn = void(uint32_t mode);
using Gr3VertexLayoutFn = void(uint32_t param, int32_t offset, uint32_t mode);
using Gr3SstWinOpenFn = GrContext(uintptr_t window, int32_t resolution, int32_t refresh,
                                  int32_t colorFormat, int32_t origin, int32_t colorBuffers,
                                  int32_t auxBuffers);
using Gr2SstWinOpenFn = int32_t(uintptr_t window, int32_t resolution, int32_t refresh,
                                int32_t colorFormat, int32_t origin, int32_t colorBuffers,
                                int32_t auxBuffers);
using Gr3SstWinCloseFn = int32_t(GrContext context);
using Gr2SstWinCloseFn = void();
using GrBufferClearFn = void(uint32_t color, uint8_t alpha, uint32_t depth);
using GrBufferSwapFn = void(uint32_t interval);
using GrTexCombineFn = void(int32_t tmu, int32_t rgbFunction, int32_t rgbFactor,
                            int32_t alphaFunction, int32_t alphaFactor, int32_t rgbInvert,
                            int32_t alphaInvert);
using GrTexFilterModeFn = void(int32_t tmu, int32_t minify, int32_t magnify);
using GrTexMipMapModeFn = void(int32_t tmu, int32_t mode, int32_t lodBlend);
using GrTexClampModeFn = void(int32_t tmu, int32_t s, int32_t t);
using GrCombineFn = void(int32_t function, int32_t factor, int32_t local, int32_t other,
                         int32_t invert);
using GrDepthBufferModeFn = void(int32_t mode);
using GrDepthBufferFunctionFn = void(int32_t compare);
using GrDepthMaskFn = void(int32_t on);
using GrChromakeyModeFn = void(int32_t mode);
using GrChromakeyValueFn = void(uint32_t color);
using GrConstantColorValueFn = void(uint32_t color);
using GrAlphaBlendFunctionFn = void(int32_t rgbSource, int32_t rgbDest, int32_t alphaSource,
                                    int32_t alphaDest);
using GrFogModeFn = void(int32_t mode);
using GrFogColorValueFn = void(uint32_t color);
using GrFogTableFn = void(const uint8_t* table);
using GuFogGenerateExp2Fn = void(uint8_t* table, float density);
using GuFogTableIndexToWFn = float(int32_t index);
using Gr3DrawVertexArrayContiguousFn = void(uint32_t mode, uint32_t count, void* vertices,
                                            uint32_t stride);
using Gr3DrawVertexArrayFn = void(uint32_t mode, uint32_t count, void* pointers);
using GrDrawLineFn = void(const void* a, const void* b);
using GrDrawTriangleFn = void(const void* a, const void* b, const void* c);
using GrDrawPointFn = void(const void* a);
using Gr2DrawPolygonVertexListFn = void(int32_t count, const void* vertices);
using GrTexAddressFn = uint32_t(int32_t tmu);
using GrTexTextureMemRequiredFn = uint32_t(uint32_t evenOdd, const GrTexInfo* info);
using GrTexDownloadMipMapFn = void(int32_t tmu, uint32_t address, uint32_t evenOdd,
                                   const GrTexInfo* info);
using Gr3TexDownloadTableFn = void(uint32_t type, const void* data);
using Gr2TexDownloadTableFn = void(int32_t tmu, uint32_t type, const void* data);
using GrTexSourceFn = void(int32_t tmu, uint32_t address, uint32_t evenOdd, const GrTexInfo* info);
using GrLfbLockFn = int32_t(int32_t type, int32_t buffer, int32_t writeMode, int32_t origin,
                            int32_t pixelPipeline, GrLfbInfo* info);
using GrLfbUnlockFn = int32_t(int32_t type, int32_t buffer);

// Constants the client passes (numbers as the libraries define them).
inline constexpr uint32_t kGetZDepthMinMax = 0x27;
// grGet answers this query with one int32 and the zero-depth query with two, returning 4 and 8
// bytes respectively.
inline constexpr uint32_t kGetFogTableEntries = 4;
// Resolution value passed to grSstWinOpen; the window-open entry points hand the resolution to
// Device::open unexamined.
inline constexpr int32_t kResolutionNone = 0xFF;
inline constexpr int32_t kFormatPalette8 = 5;
// The only table type either version's grTexDownloadTable accepts; any other type is reported as
// not supported and nothing is downloaded.
inline constexpr uint32_t kTablePalette = 2;
// Value for the evenOdd arguments of texture memory calls; the shared entry points ignore evenOdd
// and pass only address and info on.
inline constexpr uint32_t kMipmapBoth = 3;
// Frame buffer locks: the type's low bit is write (else read); the other
// bits (such as 0x10, "do not wait for the device") change nothing here.
inline constexpr int32_t kLfbWrite = 1;
// Buffer selectors for grLfbLock and grLfbUnlock, handed through to the device's lockFrame and
// unlockFrame.
inline constexpr int32_t kBufferFront = 0;
inline constexpr int32_t kBufferBack = 1;
// Write modes a lock may ask for; the value is forwarded to lockFrame along with type, buffer and
// origin.
inline constexpr int32_t kLfbWriteMode565 = 0;
inline constexpr int32_t kLfbWriteModeAny = 0xFF;
// Both versions' grSstWinOpen reject any origin other than 0 and any colour format other than 0,
// so only this origin can open a window.
inline constexpr int32_t kOriginUpperLeft = 0;
// The offset callers add to x and y so that the device snaps them to its
// sub-pixel grid.
inline constexpr float kSnapOffset = 786432.0f;

}  // namespace platform::glide
