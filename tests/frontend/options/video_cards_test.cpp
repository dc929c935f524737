/*
 * Tests the video card database parser on text held in memory. A card is a NEW_CARD ... END_CARD
 * block holding NAME, ENUM and flag keys. The helper load passes a string to LoadText, and listed
 * walks the First/Next cursor until a card has the end-marker name. The tests therefore check both
 * the listed order and what the cursor returns past that point. Further checks cover lookups by
 * name, flag parsing, and a card that starts without NEW_CARD.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/options/video_cards.h"

namespace {

VideoCardDatabase load(const std::string& text) {
  VideoCardDatabase db;
  // LoadText takes raw bytes and a length, so the string's characters are handed over as bytes; a
  // failed load marks the test as failed, but the database is still returned.
  EXPECT_TRUE(db.LoadText(reinterpret_cast<const uint8_t*>(text.data()), text.size()));
  return db;
}

std::vector<std::string> listed(VideoCardDatabase& db) {
  std::vector<std::string> out;
  // Listing stops at the first card named like the end marker, even when more cards follow it.
  for (VideoCardInfo c = db.First(); c.GetName() != kEndCardName; c = db.Next())
    out.push_back(c.GetName());
  return out;
}

TEST(VideoCards, FileOrderAndTheEndMarker) {
  // The ; line is skipped. ENUM 2x still gives chip set 2, the double space inside Alpha  Board is
  // kept, and the last card, which is never closed, is dropped. That leaves four stored cards:
  // Zeta, Alpha, END and Hidden.
  VideoCardDatabase db = load(
      "; our cards\r\nNEW_CARD\r\nNAME Zeta Card\r\nENUM 4\r\nEND_CARD\r\n"
      "NEW_CARD\r\nNAME Alpha  Board\r\nENUM 2x\r\nEND_CARD\r\n"
      "NEW_CARD\r\nNAME END\r\nEND_CARD\r\nNEW_CARD\r\nNAME Hidden\r\nEND_CARD\r\n"
      "NEW_CARD\r\nNAME Unclosed\r\n");
  EXPECT_EQ(listed(db), (std::vector<std::string>{"Zeta Card", "Alpha  Board"}));
  EXPECT_EQ(db.Cards().size(), 4u);
  ASSERT_NE(db.FindByName("Alpha  Board"), nullptr);
  EXPECT_EQ(db.FindByName("Alpha  Board")->GetChipSet(), 2);
  // Name lookups are case-sensitive.
  EXPECT_EQ(db.FindByName("alpha  board"), nullptr);
  EXPECT_EQ(db.GetCardByName("Zeta Card").GetChipSet(), 4);
  // The listing stopped at the card named END; past the last card the
  // marker comes, and stays.
  EXPECT_EQ(db.Next().GetName(), "Hidden");
  EXPECT_EQ(db.Next().GetName(), "END");
  // The marker returned past the end has chip set 0, unlike a loaded card without ENUM, which gets
  // -1.
  EXPECT_EQ(db.Next().GetChipSet(), 0);

  VideoCardDatabase empty;
  // Null data of length zero fails to load, and First on an empty database returns the end marker.
  EXPECT_FALSE(empty.LoadText(nullptr, 0));
  EXPECT_EQ(empty.First().GetName(), "END");
}

// The third block has no NEW_CARD, so it does not start fresh: it carries the Flags card's values.
// Keys with = work, and the value true in lower case counts, while yes does not.
TEST(VideoCards, FlagsAndInheritance) {
  VideoCardDatabase db = load(
      "NEW_CARD\nNAME Plain\nEND_CARD\n"
      "NEW_CARD\nNAME Flags\nDEFAULT_HIRESTEXTURES true\ndefault_fog 1\nDISABLE_8BITTEXTURES 1\n"
      "DEFAULT_8BITTEXTURES 0\nDISABLE_FOG=TRUE\nDEFAULT_FILTER yes\nEND_CARD\n"
      "NAME Inherits\nEND_CARD\n");
  const VideoCardInfo plain = db.GetCardByName("Plain");
  EXPECT_EQ(plain.GetChipSet(), -1);
  EXPECT_TRUE(plain.GetDefaultGlow());
  EXPECT_TRUE(plain.GetDefaultDetailMap());
  EXPECT_FALSE(plain.GetDefaultFog());
  EXPECT_FALSE(plain.GetDefaultLoresTextures());

  const VideoCardInfo flags = db.GetCardByName("Flags");
  EXPECT_TRUE(flags.GetDefaultHiresTextures());
  EXPECT_FALSE(flags.GetDefaultLoresTextures());
  EXPECT_FALSE(flags.GetDefaultFog());  // lower-case key ignored
  EXPECT_TRUE(flags.GetDisable8BitTextures());
  // Disable16BitTextures is on here, though no key in the block names it.
  EXPECT_TRUE(flags.GetDisable16BitTextures());
  EXPECT_FALSE(flags.GetDefault8BitTextures());
  EXPECT_TRUE(flags.GetDefault16BitTextures());
  EXPECT_TRUE(flags.GetDisableFog());
  EXPECT_FALSE(flags.GetDefaultFilter());  // only TRUE or 1

  const VideoCardInfo inherits = db.GetCardByName("Inherits");
  EXPECT_TRUE(inherits.GetDisableFog());
  EXPECT_TRUE(inherits.GetDefaultHiresTextures());
}

}  // namespace
