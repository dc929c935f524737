/*
 * Parses the video card database text line by line into VideoCardInfo records and offers them in
 * file order or by name. Each line is split by SplitSettingLine into key and value and applied to
 * one working card: NEW_CARD resets it, the other keys set its fields, and END_CARD appends a copy
 * to the list. The working card is never reset by END_CARD itself, so a card not opened with
 * NEW_CARD starts from the previous card's values. Iteration moves one shared cursor and, past the
 * last card, returns a card named by kEndCardName.
 */
#include "frontend/options/video_cards.h"

#include <cctype>
#include <string_view>

#include "frontend/options/game_config.h"
#include "frontend/ui/mem_text_file.h"

namespace {

// Case-insensitive: "TRUE", "true" and "1" are true; anything else, empty included, is false.
bool truth(std::string_view value) {
  std::string up(value);
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  return up == "TRUE" || up == "1";
}

// One line's effect on the card being built; true for END_CARD.
bool apply(VideoCardInfo& card, std::string_view key, std::string_view value) {
  if (key == "NEW_CARD") {
    card.Reset();
  } else if (key == "NAME") {
    card.SetName(std::string(value));
  } else if (key == "ENUM") {
    card.SetChipSet(LeadingInteger(value));
  } else if (key == "DEFAULT_HIRESTEXTURES") {
    // A default key sets its pair to opposite values, so exactly one is recommended, while a
    // disable key sets both of its pair to the same value.
    card.SetDefaultHiresTextures(truth(value));
    card.SetDefaultLoresTextures(!truth(value));
  } else if (key == "DISABLE_HIRESTEXTURES") {
    card.SetDisableHiresTextures(truth(value));
    card.SetDisableLoresTextures(truth(value));
  } else if (key == "DEFAULT_8BITTEXTURES") {
    card.SetDefault8BitTextures(truth(value));
    card.SetDefault16BitTextures(!truth(value));
  } else if (key == "DISABLE_8BITTEXTURES") {
    card.SetDisable8BitTextures(truth(value));
    card.SetDisable16BitTextures(truth(value));
  } else if (key == "DEFAULT_FOG") {
    card.SetDefaultFog(truth(value));
  } else if (key == "DISABLE_FOG") {
    card.SetDisableFog(truth(value));
  } else if (key == "DEFAULT_DYNAMICLIGHTING") {
    card.SetDefaultDynamicLighting(truth(value));
  } else if (key == "DISABLE_DYNAMICLIGHTING") {
    card.SetDisableDynamicLighting(truth(value));
  } else if (key == "DEFAULT_SKYDOME") {
    card.SetDefaultSkyDome(truth(value));
  } else if (key == "DISABLE_SKYDOME") {
    card.SetDisableSkyDome(truth(value));
  } else if (key == "DEFAULT_FILTER") {
    card.SetDefaultFilter(truth(value));
  } else if (key == "DISABLE_FILTER") {
    card.SetDisableFilter(truth(value));
  } else if (key == "END_CARD") {
    return true;
  }
  // Unknown keys, and every key but END_CARD, return false.
  return false;
}

}  // namespace

bool VideoCardDatabase::read(MemTextFile& file) {
  // Each read starts over: the list and the cursor are cleared first.
  cards_.clear();
  cursor_ = 0;
  VideoCardInfo card;
  char line[kSettingLineSize];
  bool any = false;
  while (file.ReadLine(line, sizeof line)) {
    // Any line at all counts, blank or unknown keys included, so true can come with no cards.
    any = true;
    const SettingLine split = SplitSettingLine(line);
    if (apply(card, split.key, split.value)) cards_.push_back(card);
  }
  return any;
}

bool VideoCardDatabase::Load() {
  MemTextFile file(kVideoCardFile);
  return read(file);
}

bool VideoCardDatabase::LoadText(const uint8_t* data, size_t size) {
  MemTextFile file(data, size);
  return read(file);
}

VideoCardInfo VideoCardDatabase::at(size_t i) const {
  if (i < cards_.size()) return cards_[i];
  // Past the end the marker has chipset 0, while a fresh card has -1.
  return VideoCardInfo(kEndCardName, 0);
}

VideoCardInfo VideoCardDatabase::First() {
  cursor_ = 0;
  return at(cursor_);
}

VideoCardInfo VideoCardDatabase::Next() {
  // The cursor stops at the list size, so repeated Next calls keep returning the end marker.
  if (cursor_ < cards_.size()) cursor_++;
  return at(cursor_);
}

const VideoCardInfo* VideoCardDatabase::FindByName(const std::string& name) const {
  for (const VideoCardInfo& c : cards_) {
    // The match is exact and case-sensitive; with duplicate names the first wins.
    if (c.GetName() == name) return &c;
  }
  return nullptr;
}

VideoCardInfo VideoCardDatabase::GetCardByName(const std::string& name) const {
  const VideoCardInfo* c = FindByName(name);
  // The fresh card has an empty name, chipset -1, no disables, and glow and detail mapping
  // recommended.
  return c ? *c : VideoCardInfo();
}
