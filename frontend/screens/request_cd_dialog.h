// Asks the player for the disc that holds a marker file. The front end's
// libraries are let go while it is open, so the disc can be changed; "ok"
// moves on once the marker can be found, "cancel" goes back to the main
// screen.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/ui/static_bitmap.h"

class StaticText;

class RequestCDDialog : public StaticBitmap {
 public:
  static const char* const kClassName;
  explicit RequestCDDialog(const char* name);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;
  // number: the disc's number, handed to the switcher once it is in (0: none).
  void SetDisc(const char* label, const char* marker, int32_t next, int32_t number = 0);

  StaticText* message = nullptr;
  int32_t nextState = 0;
  int32_t discNumber = 0;
  std::string markerFile;

 private:
  void Close();
};
