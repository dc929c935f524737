// The gadget-tree fixture for the option pages: the widgets' fonts and
// pictures, a card database, a display list of our own and a working
// directory of its own for "game.cfg".
#pragma once

#include <string>
#include <vector>

#include "frontend/options/display_devices.h"
#include "platform/os/file.h"
#include "tests/frontend/ui/widget_fixture.h"

namespace uitest {

// A vidcards.dat with two NEW_CARD to END_CARD blocks, one setting DEFAULT_ values and one setting
// DISABLE_ values, written into the test directory.
inline constexpr const char* kTestCards =
    "NEW_CARD\r\nNAME 3Dfx Reference Card\r\nENUM 1\r\nDEFAULT_HIRESTEXTURES 1\r\n"
    "DEFAULT_FOG 1\r\nEND_CARD\r\n"
    "NEW_CARD\r\nNAME Budget Card\r\nENUM 7\r\nDISABLE_HIRESTEXTURES 1\r\nDISABLE_FOG 1\r\n"
    "END_CARD\r\n";

class OptionsTest : public WidgetTest {
 protected:
  // Writes the three font files and the 300 by 400 joy4.jpg the pages load, moves into the test
  // directory, and empties the shared display list.
  void SetUp() override {
    WidgetTest::SetUp();
    gfxfix::FontSpec font;
    for (const char* name : {"helv13.fnt", "helv17.fnt", "fix7x13.fnt"}) {
      write(name, gfxfix::windowsFont(font));
    }
    write("joy4.jpg", gfxfix::jpegFile(300, 400, 3, gfxfix::testPictureRGB(300, 400), 85));
    dir.write("vidcards.dat", kTestCards);
    old = *platform::currentDirectory();
    ASSERT_TRUE(platform::setCurrentDirectory(dir.str()));
    DisplayDevices().clear();
  }
  void TearDown() override {
    DisplayDevices().clear();
    platform::setCurrentDirectory(old);
    WidgetTest::TearDown();
  }
  // Builds a mode named in the enumeration's format, e.g. mode(640, 480, 16) is named "640x480
  // 16bit color".
  static DisplayMode mode(int32_t w, int32_t h, int32_t bits) {
    return {w, h, bits,
            std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(bits) + "bit color"};
  }
  // Appends a device to the shared DisplayDevices list and returns the element held there, not the
  // local copy.
  static DisplayDevice& device(const std::string& description, bool has3D,
                               std::vector<DisplayMode> modes, bool glide = false) {
    DisplayDevice d;
    d.Description = description;
    d.Has3D = has3D;
    d.IsGlide = glide;
    d.Modes = std::move(modes);
    DisplayDevices().push_back(d);
    return DisplayDevices().back();
  }
  // The directory TearDown returns to.
  std::string old;
};

}  // namespace uitest
