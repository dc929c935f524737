// Pictures and fonts by file name: a loader is chosen by the name's
// extension, and every file is read through the resource library manager,
// so pictures and fonts may sit inside the front end's libraries.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/gfx/bitmap.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/font.h"
#include "frontend/gfx/types.h"

class ImageLoader {
 public:
  explicit ImageLoader(const char* extension);
  virtual ~ImageLoader() = default;
  ImageLoader(const ImageLoader&) = delete;
  ImageLoader& operator=(const ImageLoader&) = delete;

  virtual bool GetInfo(const char* file, int32_t* width, int32_t* height, int32_t* bits,
                       ZVGPixelFormat* pf);
  // A new bitmap the caller frees with ZVG_freeIfSet; null on failure.
  virtual ZVGBitmap* Load(const char* file, int32_t flag);
  // Draws the picture into the DC with its top-left corner at (x, y).
  virtual bool LoadInto(ZVGDC* dc, const char* file, int32_t x, int32_t y, int32_t flag);

  const std::string& Extension() const { return extension_; }

  // The loader for the text from the name's last '.' on (any case); null
  // when there is no dot or no loader has that extension.
  static ImageLoader* ForFile(const char* file);
  static bool InfoByName(const char* file, int32_t* width, int32_t* height, int32_t* bits,
                         ZVGPixelFormat* pf);
  static ZVGBitmap* LoadByName(const char* file, int32_t flag);
  static bool LoadIntoByName(ZVGDC* dc, const char* file, int32_t x, int32_t y, int32_t flag);

 private:
  std::string extension_;
};

class JpegLoader : public ImageLoader {
 public:
  JpegLoader() : ImageLoader(".jpg") {}
  bool GetInfo(const char* file, int32_t* width, int32_t* height, int32_t* bits,
               ZVGPixelFormat* pf) override;
  // Always a 24-bit bitmap; the flag is not used.
  ZVGBitmap* Load(const char* file, int32_t flag) override;
  bool LoadInto(ZVGDC* dc, const char* file, int32_t x, int32_t y, int32_t flag) override;
};

class BmpLoader : public ImageLoader {
 public:
  BmpLoader() : ImageLoader(".bmp") {}
  bool GetInfo(const char* file, int32_t* width, int32_t* height, int32_t* bits,
               ZVGPixelFormat* pf) override;
  ZVGBitmap* Load(const char* file, int32_t flag) override;
  bool LoadInto(ZVGDC* dc, const char* file, int32_t x, int32_t y, int32_t flag) override;
};

// A font file read the same way; null when it cannot be opened or read.
ZVGFont* LoadFontResource(const char* file);

// How many files the front doors have opened (tests watch reads with it).
int32_t ResourceFilesOpened();
