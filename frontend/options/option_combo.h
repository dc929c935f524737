// The option pages' combo box: items carry a sort prefix ("02 Medium
// Canopy") that orders them but is not shown.
#pragma once

#include <string>

#include "frontend/ui/combo_box.h"

class OptionCombo : public ComboBox {
 public:
  static const char* const kClassName;
  explicit OptionCombo(const char* name, bool flatLook = false) : ComboBox(name, flatLook) {}
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  // The text after the first blank; a text without one is shown whole.
  std::string DisplayText(const std::string& key) const override;
};
