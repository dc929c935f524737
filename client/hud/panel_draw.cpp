/*
 * Loads an 8-bit picture with its palette into a Picture, which stays empty when loading fails or
 * gives no pixels or no size.
 */
#include "client/hud/panel_draw.h"

#include "client/render/kit/image_file.h"

namespace panel_draw {

Picture LoadPicture(const char* name) {
  Picture picture;
  ImageFile image;
  if (!image.Load(name, false) || !image.pixels || image.width <= 0 || image.height <= 0)
    return picture;
  picture.pixels = std::move(image.pixels);
  picture.width = image.width;
  picture.height = image.height;
  image.GetPalette(picture.palette);
  return picture;
}

}  // namespace panel_draw
