// The toolkit's modal message box: a picture with a text label and one
// dismiss button named "ok". It is modal from construction until the button
// is clicked.
#pragma once

#include "frontend/ui/static_bitmap.h"

class Button;
class StaticText;

class GadgetMessageBox : public StaticBitmap {
 public:
  static const char* const kClassName;
  GadgetMessageBox(const char* name, const char* imageFile, bool transparent);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  // Closes on a click of the child named "ok" (any case); reports every
  // memo as not handled.
  bool OnMemo(GadgetMemo& memo) override;

  void SetText(const char* text);

  StaticText* label = nullptr;
  Button* okButton = nullptr;
};
