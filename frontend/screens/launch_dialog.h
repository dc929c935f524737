// The mission list: every mission of the current clan's campaign, from
// which the player jumps to one (its starting inventory is read and the
// mission's video follows); "Cancel" goes back to mission control.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "frontend/ui/gadget.h"

class Button;
class ListBox;

class Launch : public Gadget {
 public:
  static const char* const kClassName;
  Launch(const char* name, int32_t width, int32_t height);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  bool OnMemo(GadgetMemo& memo) override;

  // Refills the list from the campaign's clan.
  void Fill();
  // The rows of a mission table (ending at 1000, 0 skipped): the library
  // name and "<name>   Mission #<index>".
  static std::vector<std::pair<std::string, std::string>> Rows(const std::string& prefix,
                                                               const std::vector<int32_t>& table);

  ListBox* scriptList = nullptr;
  Button* cancel = nullptr;
  int32_t rowHeight = 0;

 private:
  void choose(const char* itemName);
};
