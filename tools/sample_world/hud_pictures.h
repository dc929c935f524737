// The message window's picture "menu.pcx" for the sample world: a title
// strip (rows 0..8) and a menu row background (rows 10..19), 128 wide, with
// the palette entries the window prints in.
#pragma once

#include "tools/sample_world/hud_fonts.h"

namespace sample_world {

NamedFile menuPicture();

}  // namespace sample_world
