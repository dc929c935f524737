#include "client/hud/message_hud.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "client/core/comm_state.h"
#include "client/hud/hud_world.h"
#include "client/render/kit/gfont.h"
#include "client/render/renderer.h"
#include "tests/client/hud/hud_fakes.h"

namespace {

class MessageHudTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetRendererForTest(&renderer_);
    HudSurface::SetConversionModeForTest(0);
    GFont::Reset();
    for (int32_t n : {1, 2, 9}) loadBlockFont(n);
    hud_.Init(0);
    ASSERT_TRUE(hud_.created());
  }
  void TearDown() override {
    SetRendererForTest(nullptr);
    HudSurface::SetConversionModeForTest(-1);
    GFont::Reset();
  }
  uint8_t at(int32_t x, int32_t y) { return renderer_.at(hud_.texture(), x, y); }
  void redraw() {
    ASSERT_TRUE(hud_.NeedsRedraw());
    hud_.Update();
  }

  TextureRenderer renderer_;
  MessageHud hud_;
};

TEST_F(MessageHudTest, LinesKeep99CharactersThenNarrowerThan256Pixels) {
  const std::string longLine(150, 'A');
  hud_.AddLine(longLine.c_str(), 2);
  // 4-pixel glyphs with a 1-pixel gap: 51 characters are 254 pixels.
  EXPECT_EQ(std::strlen(hud_.ringLine(0)), 51u);
  GFont::Reset();  // without the font nothing measures: only the 99 stay
  hud_.AddLine(longLine.c_str(), 2);
  EXPECT_EQ(std::strlen(hud_.ringLine(1)), 99u);
}

TEST_F(MessageHudTest, TheRingWrapsAndTheNewestLineIsAtTheBottom) {
  for (int i = 0; i < 25; ++i) hud_.AddLine(("L" + std::to_string(i)).c_str(), i == 24 ? 1 : 2);
  EXPECT_STREQ(hud_.ringLine(0), "L24");
  EXPECT_EQ(hud_.writeIndex(), 1);
  redraw();
  EXPECT_EQ(at(0, 244 + 7), MessageHud::ColourIndex(1));  // "L24" in red at the bottom
  EXPECT_EQ(at(0, 232 + 7), MessageHud::ColourIndex(2));  // "L23" above it
}

TEST_F(MessageHudTest, ColourEscapesSwitchColoursAndDollarsStay) {
  hud_.AddLine("ab$1cd$4ef", 2);
  hud_.AddLine("$$4x$", 3);
  redraw();
  // The older line sits one line up.
  const int32_t older = 232 + 7, newer = 244 + 7;
  EXPECT_EQ(at(0, older), 242);   // a: the line's own green
  EXPECT_EQ(at(10, older), 241);  // c: red
  EXPECT_EQ(at(20, older), 245);  // e: yellow
  EXPECT_EQ(at(30, older), 0);    // nothing after f
  // "$", "4", "x", "$": four glyphs in light blue.
  for (int32_t x : {0, 5, 10, 15}) EXPECT_EQ(at(x, newer), 243) << x;
  EXPECT_EQ(at(20, newer), 0);
  // A "$" and digit at the very end stop the line.
  hud_.AddLine("ab$3", 2);
  redraw();
  EXPECT_EQ(at(5, newer), 242);
  EXPECT_EQ(at(10, newer), 0);
}

TEST_F(MessageHudTest, HotKeysAndKeyLabels) {
  std::string text = "Transient text";
  hud_.OpenMenu("Commands");
  hud_.SetHotKey(0, text.c_str(), 3, "Commands", true);
  text.assign(40, 'z');  // the caller's buffer changes: the slot keeps its copy
  EXPECT_EQ(hud_.slot(3).key, uint32_t('D'));
  EXPECT_EQ(hud_.slot(3).text, "Transient text");
  hud_.SetHotKey('Q', "x", 40, "Commands", true);  // outside 0..39: ignored
  hud_.SetHotKey('Q', "x", -1, "Commands", true);
  struct Case {
    uint32_t key;
    const char* label;
  } cases[] = {{13, "Enter"}, {91, "[ or ]"}, {123, "{ or }"}, {124, "|"}, {'M', "M"}};
  for (const Case& c : cases) EXPECT_EQ(MessageHud::KeyLabel(c.key), c.label);
}

TEST_F(MessageHudTest, MenuRowsFillTwoColumns) {
  hud_.OpenMenu("Commands");
  for (int32_t slot = 0; slot < 25; ++slot) hud_.SetHotKey(0, "Item", slot, "Commands", true);
  hud_.SetHotKey(0, "Off", 24, "Commands", false);
  hud_.SetHighlight(2);
  redraw();
  EXPECT_EQ(at(30, 1), 8);                // the title
  EXPECT_EQ(at(30, 9 + 1), 10);           // slot 0's text
  EXPECT_EQ(at(30, 9 + 2 * 11 + 1), 11);  // the highlighted row
  EXPECT_EQ(at(11, 9 + 2), 9);            // slot 0's key label, centred at 13
  EXPECT_EQ(at(30, 218 + 1), 10);         // slot 19, the left column's last
  EXPECT_EQ(at(128 + 30, 9 + 1), 10);     // slot 20 at (128, 9)
  EXPECT_EQ(at(128 + 30, 53 + 1), 12);    // slot 24 unlabelled
  EXPECT_EQ(at(128 + 11, 53 + 2), 0);     // and without a key label
}

TEST_F(MessageHudTest, ATallFontStaysOnTheStripAndWideLabelsOnTheKeyCap) {
  // Ten rows high with nine-row letters ending above the last, as the
  // sample world's fonts draw, five wide: taller than the title strip, and
  // "Enter" (29 pixels) wider than the key cap.
  GFont::Reset();
  loadBlockFont(9, 10, 5, 9, -1);
  hud_.OpenMenu("Commands");
  hud_.SetHotKey(13, "Request Tower", 0, "Commands", true);
  hud_.SetHotKey('M', "Module", 1, "Commands", true);
  redraw();
  EXPECT_EQ(at(30, 0), 8);  // the title fills the strip
  EXPECT_EQ(at(30, 8), 8);
  EXPECT_EQ(at(30, 9), 0);
  EXPECT_EQ(at(30, 10), 10);  // slot 0's text on its own row
  EXPECT_EQ(at(30, 18), 10);
  EXPECT_EQ(at(30, 19), 0);
  // "Enter" without the gaps: 25 pixels centred on 13.
  EXPECT_EQ(at(0, 12), 0);
  EXPECT_EQ(at(1, 12), 9);
  EXPECT_EQ(at(25, 12), 9);
  EXPECT_EQ(at(26, 12), 0);
  EXPECT_EQ(at(11, 20 + 9), 9);  // a one-letter label as it was, on the text's line
  EXPECT_EQ(at(11, 20 + 10), 0);
  EXPECT_EQ(at(11, 20), 0);
}

TEST_F(MessageHudTest, ThePopupDarkensOnlyInsideItsBox) {
  hud_.OpenMenu("Commands");
  for (int32_t slot = 0; slot < 40; ++slot) hud_.SetHotKey(0, "Item", slot, "Commands", true);
  std::string big(10000, 'w');
  hud_.ShowPopup(big.c_str());
  EXPECT_EQ(hud_.popupText().size(), MessageHud::kPopupLimit);
  hud_.ShowPopup("A short message for the player");
  redraw();
  EXPECT_TRUE(hud_.IsPopupShown());
  EXPECT_EQ(at(100, 150) & 0x80, 0x80);  // inside
  EXPECT_EQ(at(227, 227) & 0x80, 0x80);
  EXPECT_EQ(at(28, 27), 1);   // the inner frame
  EXPECT_EQ(at(28, 26), 11);  // the outer frame
  EXPECT_EQ(at(230, 100), 11);
  EXPECT_EQ(at(30, 9 + 1), 10);      // a menu row outside the box keeps its colour
  EXPECT_EQ(at(240, 240) & 0x80, 0);  // outside
  EXPECT_EQ(at(28, 28 + 7), 11);     // the text's first glyph
  // The pop-up keeps the window redrawing until Escape closes it.
  EXPECT_TRUE(hud_.NeedsRedraw());
  // Escape closes it; the text returns to the client's help text.
  std::snprintf(gHelpText, kHelpTextSize, "%s", "Press H for help.");
  hud_.ClosePopup();
  EXPECT_FALSE(hud_.IsPopupShown());
  EXPECT_EQ(hud_.popupText(), "Press H for help.");
  gHelpText[0] = 0;
}

TEST_F(MessageHudTest, ThePageReplacesTheRingAndLine23IsClipped) {
  hud_.AddLine("ring", 2);
  for (int32_t i = 0; i < 24; ++i) hud_.SetPageLine("PAGE", i);
  hud_.SetPageLine("x", 24);  // out of range: hides the page
  EXPECT_FALSE(hud_.pageShown());
  for (int32_t i = 0; i < 24; ++i) hud_.SetPageLine("PAGE", i);
  redraw();
  EXPECT_EQ(at(0, 244 + 7), 253);  // line 0, in 253 without the picture
  EXPECT_EQ(at(0, 5), 253);        // line 20 at y = 4
  EXPECT_TRUE(renderer_.textures[0].guardsIntact());
  EXPECT_FALSE(hud_.SetHeader("short"));
  EXPECT_TRUE(hud_.SetHeader(std::string(80, 'H').c_str()));
}

}  // namespace
