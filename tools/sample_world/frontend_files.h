// The front end's fonts ("fonts.slb": the ten stock fonts, helv13, helv22b
// and fix7x13, all Windows 2.x .FNT) and its shared pictures and clicks
// ("over.slb"), converted from console fonts that Debian ships (package
// console-setup-linux) and drawn for the sample world.
#pragma once

#include <string>
#include <vector>

#include "tools/glyph_source/glyph_source.h"
#include "tools/sample_world/hud_fonts.h"

namespace sample_world {

// A console face brought to a cell of width x height: blank edge rows and
// columns go first, then the face is scaled down or padded.
glyphs::BitmapFont fitFace(const glyphs::BitmapFont& face, int width, int height);

// Empty (and an error text) when a console font cannot be read.
std::vector<NamedFile> frontEndFonts(std::string* error);
std::vector<NamedFile> overFiles(std::string* error);
// The pictures, pointer and click of the main, death and final screens
// ("over2.slb") and the six music tracks ("overmusic.slb").
std::vector<NamedFile> screenFiles(std::string* error);
std::vector<NamedFile> musicFiles();
// The options screen's background and exit button ("vropt.slb").
std::vector<NamedFile> optionsFiles(std::string* error);

}  // namespace sample_world
