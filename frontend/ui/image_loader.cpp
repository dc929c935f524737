/*
 * Reads pictures and fonts for the graphics library out of files opened through the library
 * manager. withResource opens a named file and points the library's file hooks at a ResourceFile
 * that keeps reads inside that file's stretch. It then runs one library call and puts the previous
 * hooks back before closing. Loaders are picked from the registry by the extension of the file
 * name, case ignored; each loader method wraps one library call this way, and the base ImageLoader
 * fails every request.
 */
#include "frontend/ui/image_loader.h"

#include <cstdio>
#include <map>
#include <memory>
#include <string_view>

#include <strings.h>

#include "client/util/slapi.h"
#include "frontend/gfx/image.h"
#include "frontend/gfx/memory.h"

namespace {

// Raised once for each successful open in withResource and never reset; ResourceFilesOpened
// returns it.
int32_t gFilesOpened = 0;

// A file as the graphics library's loaders see it while a front door runs:
// one named file's stretch of its library (or the whole loose file).
// Reads stop at the end of that stretch, and the end is the stretch's end,
// so a member never reads into its neighbour.
struct ResourceFile {
  SLAPI::SlFile* file;
  // Absolute position of the stretch's first byte in the underlying file; end is one past its last
  // byte.
  int64_t start;
  int64_t end;
};

// Closing through the hooks does nothing; withResource closes the file after the library call
// returns.
int resClose(void*) {
  return 0;
}
// SEEK_SET offsets are absolute positions in the underlying file, matching the absolute start
// withResource hands to the library call. SEEK_END counts from the stretch's end: start 1000, size
// 200 and offset -10 land at 1190. A target below zero fails with -1.
int resSeek(void* handle, long offset, int whence) {
  auto* r = static_cast<ResourceFile*>(handle);
  int64_t to = offset;
  if (whence == SEEK_CUR) {
    to += r->file->tell();
  } else if (whence == SEEK_END) {
    to += r->end;
  }
  if (to < 0) return -1;
  return r->file->seek(to, SEEK_SET) ? 0 : -1;
}
// The underlying file's absolute position, in the same terms resSeek uses.
long resTell(void* handle) {
  return long(static_cast<ResourceFile*>(handle)->file->tell());
}
// Reads only whole items that fit before the stretch's end and returns how many items were read.
// With 10 bytes left, size 4 and count 5, it reads 8 bytes and returns 2. A zero size returns 0
// before any division.
size_t resRead(void* buffer, size_t size, size_t count, void* handle) {
  auto* r = static_cast<ResourceFile*>(handle);
  const int64_t here = r->file->tell();
  if (size == 0 || here >= r->end) return 0;
  const size_t left = size_t(r->end - here);
  const size_t n = count < left / size ? count : left / size;
  if (n == 0) return 0;
  return r->file->read(buffer, n * size) / size;
}
// Writing, and opening other files by name, are refused, so the library reads only the one file it
// was handed.
size_t resWrite(const void*, size_t, size_t, void*) {
  return 0;
}
void* resOpen(const char*, const char*) {
  return nullptr;
}

// Opens the named file through the library manager, lets the graphics
// library read it, and closes it; fails without a call when the file is
// found nowhere.
template <typename T, typename Fn>
T withResource(const char* name, T failed, Fn&& read) {
  if (!name) return failed;
  int32_t size = 0;
  SLAPI::SlFilePtr file = SLAPI::FOPEN(name, &size);
  if (!file) return failed;
  gFilesOpened++;
  // The file's position at open marks the start, so a member inside a library is bounded by its
  // own size.
  ResourceFile handle{file.get(), file->tell(), file->tell() + size};
  // These hooks are in place only for the one library call, and the previous set returns before
  // the file closes.
  static const ZVGFileHooks hooks = {resOpen, resClose, resSeek, resTell, resRead, resWrite};
  const ZVGFileHooks previous = ZVG_fileHooks();
  ZVG_setFileHooks(&hooks);
  T result = read(static_cast<void*>(&handle), long(handle.start), long(size));
  ZVG_setFileHooks(&previous);
  SLAPI::FCLOSE(file);
  return result;
}

// Orders extensions without regard to case, so a name ending in '.JPG' finds the '.jpg' loader.
struct CaseLess {
  bool operator()(const std::string& a, const std::string& b) const {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  }
};

using Registry = std::map<std::string, std::unique_ptr<ImageLoader>, CaseLess>;

// Filled on first use with one loader per extension; if two loaders report the same extension,
// emplace keeps the first.
Registry& registry() {
  static Registry loaders;
  if (loaders.empty()) {
    auto add = [](std::unique_ptr<ImageLoader> l) {
      const std::string ext = l->Extension();
      loaders.emplace(ext, std::move(l));
    };
    add(std::make_unique<JpegLoader>());
    add(std::make_unique<BmpLoader>());
  }
  return loaders;
}

}  // namespace

ImageLoader::ImageLoader(const char* extension) : extension_(extension ? extension : "") {}

// The base loader knows no format, so every request fails.
bool ImageLoader::GetInfo(const char*, int32_t*, int32_t*, int32_t*, ZVGPixelFormat*) {
  return false;
}

ZVGBitmap* ImageLoader::Load(const char*, int32_t) {
  return nullptr;
}

bool ImageLoader::LoadInto(ZVGDC*, const char*, int32_t, int32_t, int32_t) {
  return false;
}

// The key includes the dot, so 'a.b.JPG' looks up '.JPG'. A dot in a directory name counts too:
// 'dir.v/file' looks up '.v/file' and finds nothing.
ImageLoader* ImageLoader::ForFile(const char* file) {
  if (!file) return nullptr;
  const std::string_view name(file);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return nullptr;
  Registry& loaders = registry();
  auto it = loaders.find(std::string(name.substr(dot)));
  return it == loaders.end() ? nullptr : it->second.get();
}

bool ImageLoader::InfoByName(const char* file, int32_t* width, int32_t* height, int32_t* bits,
                             ZVGPixelFormat* pf) {
  ImageLoader* loader = ForFile(file);
  return loader && loader->GetInfo(file, width, height, bits, pf);
}

ZVGBitmap* ImageLoader::LoadByName(const char* file, int32_t flag) {
  ImageLoader* loader = ForFile(file);
  return loader ? loader->Load(file, flag) : nullptr;
}

bool ImageLoader::LoadIntoByName(ZVGDC* dc, const char* file, int32_t x, int32_t y, int32_t flag) {
  ImageLoader* loader = ForFile(file);
  return loader && loader->LoadInto(dc, file, x, y, flag);
}

bool JpegLoader::GetInfo(const char* file, int32_t* width, int32_t* height, int32_t* bits,
                         ZVGPixelFormat* pf) {
  return withResource(file, false, [&](void* f, long offset, long size) {
    return ZVG_getJPEGInfo(f, offset, size, width, height, bits, pf) != 0;
  });
}

ZVGBitmap* JpegLoader::Load(const char* file, int32_t) {
  return withResource(file, static_cast<ZVGBitmap*>(nullptr), [](void* f, long offset, long size) {
    return ZVG_loadJPEG(f, offset, size, 0);
  });
}

// Decoded straight into the target a band of rows at a time: the same
// pixels as loading the picture and copying it over, without two
// picture-sized buffers.
bool JpegLoader::LoadInto(ZVGDC* dc, const char* file, int32_t x, int32_t y, int32_t) {
  return withResource(file, false, [&](void* f, long offset, long size) {
    return ZVG_loadJPEGIntoDC(dc, f, offset, size, x, y) != 0;
  });
}

bool BmpLoader::GetInfo(const char* file, int32_t* width, int32_t* height, int32_t* bits,
                        ZVGPixelFormat* pf) {
  return withResource(file, false, [&](void* f, long offset, long size) {
    return ZVG_getBitmapFileInfo(f, offset, size, width, height, bits, pf) != 0;
  });
}

ZVGBitmap* BmpLoader::Load(const char* file, int32_t flag) {
  return withResource(file, static_cast<ZVGBitmap*>(nullptr), [&](void* f, long offset, long size) {
    // Only the flag's low eight bits reach the library, so 0x1FF is passed as 0xFF; LoadInto cuts
    // it the same way.
    return ZVG_loadBitmapFile(f, offset, size, int32_t(uint8_t(flag)));
  });
}

bool BmpLoader::LoadInto(ZVGDC* dc, const char* file, int32_t x, int32_t y, int32_t flag) {
  return withResource(file, false, [&](void* f, long offset, long size) {
    return ZVG_loadBitmapIntoDC(dc, f, offset, size, x, y, int32_t(uint8_t(flag))) != 0;
  });
}

ZVGFont* LoadFontResource(const char* file) {
  return withResource(file, static_cast<ZVGFont*>(nullptr), [](void* f, long offset, long size) {
    return ZVG_loadFontFile(f, offset, size);
  });
}

int32_t ResourceFilesOpened() {
  return gFilesOpened;
}
