/*
 * Builds recording Glide libraries for the back-end tests. Each export the back end uses is a
 * generated function that appends "name arg arg ..." to `calls` and returns a canned value taken
 * from `answers`. Every other name in a library's list is exported as an empty function. install
 * resets the record, the answers and the vertex mapping, then registers the newer library, the
 * older one, or both. Each library gets the shared exports plus its own version's signatures.
 * grGet and grTexTextureMemRequired are written by hand because they fill out-parameters or
 * compute a size.
 */
#include "tests/client/render/glide/recording_glide.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <type_traits>

#include "platform/os/library.h"

namespace recording_glide {

namespace {

using namespace platform::glide;
using platform::LibraryExport;

// A structural literal wrapper that lets a string be a non-type template argument, so each
// decorated name instantiates its own recorder. N counts the terminating null.
template <size_t N>
struct Name {
  char s[N];
  constexpr Name(const char (&v)[N]) { std::copy_n(v, N, s); }
};

// Pointers that fall inside the registered vertex array print as "v<index>", for example
// vertexBase + 3 gives "v3". Any other pointer prints as "p" or "null", floats print with %g so
// 1.0 gives "1", and integers print in decimal.
template <typename T>
std::string text(T value) {
  if constexpr (std::is_pointer_v<T>) {
    auto* v = reinterpret_cast<const GlideVertex*>(value);
    // The range is tested only while a vertex array is registered.
    if (vertexBase && v >= vertexBase && v < vertexBase + vertexCount)
      return "v" + std::to_string(v - vertexBase);
    return value ? "p" : "null";
  } else if constexpr (std::is_floating_point_v<T>) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%g", double(value));
    return buffer;
  } else {
    return std::to_string(value);
  }
}

// Only the specialisation below is defined. It splits the function type into return and argument
// types, so call has exactly the signature of the Glide entry it replaces.
template <Name N, typename Fn>
struct Rec;
template <Name N, typename R, typename... A>
struct Rec<N, R(A...)> {
  static R call(A... args) {
    // The name without its decoration.
    std::string line(N.s + 1, std::find(N.s, N.s + sizeof(N.s), '@'));
    ((line += " " + text(args)), ...);
    calls.push_back(line);
    // Void entries return nothing, and all others take their value from answer.
    if constexpr (!std::is_void_v<R>) return answer();
  }
  // The decorated name chooses the reply, so "_grSstWinClose@0" falls through to a
  // value-initialised R.
  static R answer() {
    const std::string_view name = N.s;
    // Every entry returning uintptr_t gets the context value, whatever its name.
    if constexpr (std::is_same_v<R, uintptr_t>) return answers.context;
    if (name == "_grSstWinOpen@28") return R(answers.opened);
    if (name == "_grSstWinClose@4") return R(1);
    if (name == "_grTexMinAddress@4") return R(answers.minAddress);
    if (name == "_grTexMaxAddress@4") return R(answers.maxAddress);
    return R{};
  }
};

// Pairs the decorated export name with the recorder's address, cast to the generic procedure type.
template <Name N, typename Fn>
LibraryExport rec() {
  return {N.s, reinterpret_cast<platform::LibraryProc>(&Rec<N, Fn>::call)};
}

// Records the query and the buffer size. Only the depth range and the fog table size are answered,
// and only when the byte count matches exactly. Any other query returns 0 and writes nothing.
uint32_t get(uint32_t query, uint32_t bytes, int32_t* values) {
  calls.push_back("grGet " + std::to_string(query) + " " + std::to_string(bytes));
  if (query == kGetZDepthMinMax && bytes == 8) {
    values[0] = 0;
    values[1] = 0xFFFF;
    return 8;
  }
  if (query == kGetFogTableEntries && bytes == 4) {
    values[0] = answers.fogEntries;
    return 4;
  }
  return 0;
}

// The aspect ratio is ignored: largeLod 6 gives a side of 64 and 4096 bytes.
uint32_t memRequired(uint32_t evenOdd, const GrTexInfo* info) {
  calls.push_back("grTexTextureMemRequired " + std::to_string(evenOdd));
  // Both versions' codes: the newer counts up from 1 texel, the older down
  // from 256; only the newer's square sizes are asked here.
  const int side = 1 << info->largeLod;
  return uint32_t(side * side);
}

// Every listed name that has no recorder is exported as this empty function.
void anything() {}

// Exports whose signature type is the same in both versions. grColorCombine and grAlphaCombine
// share one type but are recorded under their own names.
std::vector<LibraryExport> shared() {
  return {
      rec<"_grGlideInit@0", GrGlideInitFn>(),
      rec<"_grGlideShutdown@0", GrGlideShutdownFn>(),
      rec<"_grSstSelect@4", GrSstSelectFn>(),
      rec<"_grBufferClear@12", GrBufferClearFn>(),
      rec<"_grBufferSwap@4", GrBufferSwapFn>(),
      rec<"_grTexCombine@28", GrTexCombineFn>(),
      rec<"_grTexFilterMode@12", GrTexFilterModeFn>(),
      rec<"_grTexMipMapMode@12", GrTexMipMapModeFn>(),
      rec<"_grTexClampMode@12", GrTexClampModeFn>(),
      rec<"_grColorCombine@20", GrCombineFn>(),
      rec<"_grAlphaCombine@20", GrCombineFn>(),
      rec<"_grDepthBufferMode@4", GrDepthBufferModeFn>(),
      rec<"_grDepthBufferFunction@4", GrDepthBufferFunctionFn>(),
      rec<"_grDepthMask@4", GrDepthMaskFn>(),
      rec<"_grChromakeyMode@4", GrChromakeyModeFn>(),
      rec<"_grChromakeyValue@4", GrChromakeyValueFn>(),
      rec<"_grAlphaBlendFunction@16", GrAlphaBlendFunctionFn>(),
      rec<"_grFogMode@4", GrFogModeFn>(),
      rec<"_grFogColorValue@4", GrFogColorValueFn>(),
      rec<"_grFogTable@4", GrFogTableFn>(),
      rec<"_guFogGenerateExp2@8", GuFogGenerateExp2Fn>(),
      rec<"_grDrawLine@8", GrDrawLineFn>(),
      rec<"_grDrawTriangle@12", GrDrawTriangleFn>(),
      rec<"_grTexMinAddress@4", GrTexAddressFn>(),
      rec<"_grTexMaxAddress@4", GrTexAddressFn>(),
      rec<"_grTexDownloadMipMap@16", GrTexDownloadMipMapFn>(),
      rec<"_grTexSource@16", GrTexSourceFn>(),
      {"_grTexTextureMemRequired@8", reinterpret_cast<platform::LibraryProc>(&memRequired)},
  };
}

// The export list follows the order of `names`. Each name takes its recorder from `own` when one
// exists and `anything` otherwise, so entries of `own` missing from `names` are dropped. A
// duplicate name in `own` keeps its last procedure.
template <size_t N>
void registerAll(const char* file, const std::array<std::string_view, N>& names,
                 std::vector<LibraryExport> own) {
  std::map<std::string, platform::LibraryProc> byName;
  for (auto& e : own) byName[e.name] = e.proc;
  std::vector<LibraryExport> all;
  for (std::string_view n : names) {
    auto it = byName.find(std::string(n));
    all.push_back({std::string(n), it == byName.end() ? &anything : it->second});
  }
  platform::registerLibrary(file, std::move(all));
}

}  // namespace

// Resetting all libraries first means an older registration cannot survive when only one version
// is installed.
void install(bool glide3, bool glide2) {
  calls.clear();
  answers = {};
  vertexBase = nullptr;
  vertexCount = 0;
  platform::resetLibraries();
  if (glide3) {
    auto own = shared();
    // grGet is added only to the newer library.
    own.push_back({"_grGet@12", reinterpret_cast<platform::LibraryProc>(&get)});
    own.push_back(rec<"_grCoordinateSpace@4", Gr3CoordinateSpaceFn>());
    own.push_back(rec<"_grVertexLayout@12", Gr3VertexLayoutFn>());
    own.push_back(rec<"_grSstWinOpen@28", Gr3SstWinOpenFn>());
    own.push_back(rec<"_grSstWinClose@4", Gr3SstWinCloseFn>());
    own.push_back(rec<"_grDrawVertexArrayContiguous@16", Gr3DrawVertexArrayContiguousFn>());
    own.push_back(rec<"_grDrawVertexArray@12", Gr3DrawVertexArrayFn>());
    own.push_back(rec<"_grTexDownloadTable@8", Gr3TexDownloadTableFn>());
    registerAll(kGlide3File, kGlide3Names, std::move(own));
  }
  if (glide2) {
    auto own = shared();
    own.push_back(rec<"_grSstWinOpen@28", Gr2SstWinOpenFn>());
    own.push_back(rec<"_grSstWinClose@0", Gr2SstWinCloseFn>());
    own.push_back(rec<"_grDrawPolygonVertexList@8", Gr2DrawPolygonVertexListFn>());
    own.push_back(rec<"_grTexDownloadTable@12", Gr2TexDownloadTableFn>());
    registerAll(kGlide2File, kGlide2Names, std::move(own));
  }
}

// rfind at position 0 acts as a starts-with test. Matches keep their call order, and an empty
// prefix returns every call.
std::vector<std::string> matching(const std::string& prefix) {
  std::vector<std::string> out;
  for (const auto& c : calls)
    if (c.rfind(prefix, 0) == 0) out.push_back(c);
  return out;
}

}  // namespace recording_glide
