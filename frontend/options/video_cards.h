// The known 3D video cards: each names a chipset number for the 3D client
// ("game.cfg"'s ChipSet) and the recommended and locked-out texture and
// effect settings. Read from "vidcards.dat" each time the video page is
// given its settings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class VideoCardInfo {
 public:
  VideoCardInfo() = default;
  // The end marker's constructor; the flags are left as after a reset.
  VideoCardInfo(std::string name, int32_t chipSet) : name_(std::move(name)), chipSet_(chipSet) {}

  const std::string& GetName() const { return name_; }
  void SetName(std::string v) { name_ = std::move(v); }
  int32_t GetChipSet() const { return chipSet_; }
  void SetChipSet(int32_t v) { chipSet_ = v; }

  bool GetDefaultHiresTextures() const { return defHires_; }
  void SetDefaultHiresTextures(bool v) { defHires_ = v; }
  bool GetDefaultLoresTextures() const { return defLores_; }
  void SetDefaultLoresTextures(bool v) { defLores_ = v; }
  bool GetDefault8BitTextures() const { return def8_; }
  void SetDefault8BitTextures(bool v) { def8_ = v; }
  bool GetDefault16BitTextures() const { return def16_; }
  void SetDefault16BitTextures(bool v) { def16_ = v; }
  bool GetDefaultFog() const { return defFog_; }
  void SetDefaultFog(bool v) { defFog_ = v; }
  bool GetDefaultDynamicLighting() const { return defLighting_; }
  void SetDefaultDynamicLighting(bool v) { defLighting_ = v; }
  bool GetDefaultSkyDome() const { return defSky_; }
  void SetDefaultSkyDome(bool v) { defSky_ = v; }
  bool GetDefaultFilter() const { return defFilter_; }
  void SetDefaultFilter(bool v) { defFilter_ = v; }
  bool GetDefaultGlow() const { return defGlow_; }
  void SetDefaultGlow(bool v) { defGlow_ = v; }
  bool GetDefaultDetailMap() const { return defDetail_; }
  void SetDefaultDetailMap(bool v) { defDetail_ = v; }

  bool GetDisableHiresTextures() const { return offHires_; }
  void SetDisableHiresTextures(bool v) { offHires_ = v; }
  bool GetDisableLoresTextures() const { return offLores_; }
  void SetDisableLoresTextures(bool v) { offLores_ = v; }
  bool GetDisable8BitTextures() const { return off8_; }
  void SetDisable8BitTextures(bool v) { off8_ = v; }
  bool GetDisable16BitTextures() const { return off16_; }
  void SetDisable16BitTextures(bool v) { off16_ = v; }
  bool GetDisableFog() const { return offFog_; }
  void SetDisableFog(bool v) { offFog_ = v; }
  bool GetDisableDynamicLighting() const { return offLighting_; }
  void SetDisableDynamicLighting(bool v) { offLighting_ = v; }
  bool GetDisableSkyDome() const { return offSky_; }
  void SetDisableSkyDome(bool v) { offSky_ = v; }
  bool GetDisableFilter() const { return offFilter_; }
  void SetDisableFilter(bool v) { offFilter_ = v; }
  bool GetDisableGlow() const { return offGlow_; }
  void SetDisableGlow(bool v) { offGlow_ = v; }
  bool GetDisableDetailMap() const { return offDetail_; }
  void SetDisableDetailMap(bool v) { offDetail_ = v; }

  // Back to the state a "NEW_CARD" line gives.
  void Reset() { *this = VideoCardInfo(); }

 private:
  std::string name_;
  int32_t chipSet_ = -1;
  bool defHires_ = false, defLores_ = false, def8_ = false, def16_ = false;
  bool defFog_ = false, defLighting_ = false, defSky_ = false, defFilter_ = false;
  bool defGlow_ = true, defDetail_ = true;
  bool offHires_ = false, offLores_ = false, off8_ = false, off16_ = false;
  bool offFog_ = false, offLighting_ = false, offSky_ = false, offFilter_ = false;
  bool offGlow_ = false, offDetail_ = false;
};

inline constexpr const char* kVideoCardFile = "vidcards.dat";
// The name of the card iteration returns past the last one.
inline constexpr const char* kEndCardName = "END";

class VideoCardDatabase {
 public:
  // Reads "vidcards.dat" (from a data library or the disk). False when not
  // even one line could be read.
  bool Load();
  // The same over text already in memory.
  bool LoadText(const uint8_t* data, size_t size);

  // Iteration in file order; past the end, a card named "END".
  VideoCardInfo First();
  VideoCardInfo Next();

  // The first card of that exact name, or null.
  const VideoCardInfo* FindByName(const std::string& name) const;
  // A copy of it (a fresh card when there is none).
  VideoCardInfo GetCardByName(const std::string& name) const;

  const std::vector<VideoCardInfo>& Cards() const { return cards_; }

 private:
  bool read(class MemTextFile& file);
  VideoCardInfo at(size_t i) const;

  std::vector<VideoCardInfo> cards_;
  size_t cursor_ = 0;
};
