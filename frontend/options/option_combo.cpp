/*
 * A combo box for the option pages that shows each item without its sort prefix.
 */
#include "frontend/options/option_combo.h"

const char* const OptionCombo::kClassName = "OptionCombo";

bool OptionCombo::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || ComboBox::IsA(className);
}

const char* OptionCombo::ClassName() const {
  return kClassName;
}

std::string OptionCombo::DisplayText(const std::string& key) const {
  const size_t blank = key.find(' ');
  // For example, "02 Medium Canopy" shows as "Medium Canopy", and "Off" shows whole.
  return blank == std::string::npos ? key : key.substr(blank + 1);
}
