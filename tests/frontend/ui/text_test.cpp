/*
 * Checks the static-text pieces. LayoutLines' line breaks are tested against a table of texts and
 * widths. StaticText's background and alignment are tested by reading screen pixels. PagingText's
 * page limit and stepping are tested, and so is the rule that a label hands its mouse events to
 * its parent as memos. The widths and offsets all assume the fixture's generated fonts, which draw
 * 8 pixels a character.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/primitives.h"
#include "frontend/ui/gadget_font.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/static_text.h"
#include "tests/frontend/ui/widget_fixture.h"

namespace uitest {
namespace {

class TextTest : public WidgetTest {};

// Turns each TextLine, a start offset and a length into text, back into the substring it covers.
std::vector<std::string> lines(const char* text, int32_t width) {
  std::vector<std::string> out;
  for (const TextLine& l : LayoutLines(text, width)) {
    out.emplace_back(text + l.start, size_t(l.length));
  }
  return out;
}

TEST_F(TextTest, LayoutBreaksAtLineFeedsBlanksAndTheWidth) {
  // The font must be in use before layout measures anything, and every width in the table assumes
  // 8-pixel glyphs.
  ASSERT_TRUE(GadgetFont("helv11.fnt").Use());
  ASSERT_EQ(Gfx::CharWidth('a'), 8);
  struct Case {
    const char* text;
    int32_t width;
    std::vector<std::string> want;
  };
  // At width 40, a fifth character would reach 40 exactly, so lines hold 4. At width 64, "one two
  // " is 64 pixels; at width 72, adding "t" reaches 72, so both break after "one two". Blanks stay
  // at the end of a line, the line "abc   " for example. A "\r\n" is one break, a final break adds
  // no empty line, and an empty text has no lines.
  const Case cases[] = {
      {"ab\ncd", 200, {"ab", "cd"}},
      {"a\n\nb", 200, {"a", "", "b"}},
      {"ab\r\ncd\r\n", 200, {"ab", "cd"}},
      // The character that reaches the width goes to the next line.
      {"abcdefghij", 40, {"abcd", "efgh", "ij"}},
      {"one two three", 64, {"one two", "three"}},
      {"one two three", 72, {"one two", "three"}},
      {"abc   ", 200, {"abc   "}},
      {"abc   def", 40, {"abc ", "def"}},
      // Narrower than one glyph: one character a line, never stuck.
      {"abc", 1, {"a", "b", "c"}},
      {"abc", 0, {"a", "b", "c"}},
      {"", 100, {}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(lines(c.text, c.width), c.want) << c.text << " in " << c.width;
  }
}

TEST_F(TextTest, ColumnAlignmentAndBackground) {
  // The label spans 100 pixels, from x 10 to 110 and from y 10 to 50.
  auto* text = put(root, new StaticText("t", nullptr), {10, 10, 110, 50});
  text->SetText("ab");
  // Transparent until a background colour is set.
  paint();
  // paint() fills the screen black first, so a corner far from the text reads 0 while the label
  // draws no background.
  EXPECT_EQ(pixel(105, 45), 0u);
  // The argument keeps blue in its high byte, while pixel() returns 0xRRGGBB, so 0x400000 reads
  // back as 0x000040. Setting a colour also clears GF_TRANSPARENT.
  text->SetBackColor(0x400000);  // blue 64
  EXPECT_FALSE(text->flags & GF_TRANSPARENT);
  paint();
  EXPECT_EQ(pixel(105, 45), 0x000040u);

  // Where the label's ink starts, by alignment code; bad codes act as 0.
  auto inkLeft = [&](int32_t code) {
    // Scans columns left to right over the top 20 rows for the first white pixel, and returns its
    // offset from the label's left edge, or -1 if there is none.
    text->SetAlign(code);
    paint();
    for (int32_t x = 10; x < 110; x++)
      for (int32_t y = 10; y < 30; y++)
        if (pixel(x, y) == 0xFFFFFFu) return x - 10;
    return -1;
  };
  const int32_t left = inkLeft(0);
  ASSERT_GE(left, 0);
  EXPECT_EQ(inkLeft(3), left);
  EXPECT_EQ(inkLeft(9), left);
  EXPECT_EQ(inkLeft(-1), left);
  // "ab" is 16 pixels wide. Centring adds (100 - 16) / 2 = 42, and right alignment adds 100 - 16 -
  // 1 = 83.
  EXPECT_EQ(inkLeft(1), left + (100 - 16) / 2);
  EXPECT_EQ(inkLeft(2), left + 100 - 16 - 1);
  // The comma operator puts helv11 in use and then reads its height, so the label must report that
  // font's height.
  EXPECT_EQ(text->TextHeight(), (GadgetFont("helv11.fnt").Use(), Gfx::TextHeight()));
}

TEST_F(TextTest, PagesFillUpAndStepWithoutPassingTheEnd) {
  // The second argument caps the pages at 2: a third AddPage fails until ReservePages(1) makes
  // room for it.
  auto* pages = put(root, new PagingText("p", 2), {0, 0, 100, 100});
  EXPECT_TRUE(pages->AddPage("one"));
  EXPECT_STREQ(pages->GetText(), "one");
  EXPECT_TRUE(pages->AddPage("two"));
  EXPECT_FALSE(pages->AddPage("three"));
  EXPECT_EQ(pages->PageCount(), 2);
  EXPECT_STREQ(pages->GetText(), "one");
  pages->NextPage();
  // The second NextPage, made on the last page, leaves the current page at 1.
  pages->NextPage();
  EXPECT_EQ(pages->CurrentPage(), 1);
  EXPECT_STREQ(pages->GetText(), "two");
  pages->ReservePages(1);
  EXPECT_TRUE(pages->AddPage("three"));
  pages->FirstPage();
  EXPECT_STREQ(pages->GetText(), "one");
}

TEST_F(TextTest, MouseMemosGoToTheParent) {
  std::vector<std::string> memos;
  // MemoLog records each memo's class and sender, so every mouse call on the label must arrive at
  // the panel as one memo, in order.
  auto* parent = add<MemoLog>(root, "panel", {0, 0, 200, 200}, &memos);
  auto* text = put(parent, new StaticText("label", nullptr), {0, 0, 50, 20});
  text->OnMouseEnter();
  text->OnMouseDown(1, 2, 1);
  text->OnMouseMove(3, 4);
  text->OnMouseUp(1, 2, 1);
  text->OnMouseLeave();
  EXPECT_EQ(memos, (std::vector<std::string>{"MouseEnterMemo label", "MouseDownMemo label",
                                             "MouseMoveMemo label", "MouseUpMemo label",
                                             "MouseLeaveMemo label"}));
}

}  // namespace
}  // namespace uitest
