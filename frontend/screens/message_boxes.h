// How every screen tells the player something or asks a yes/no question:
// two modal dialogs on "dialog.jpg". A message box may move the screen
// switcher on when it closes; a question answers its receiver by memo.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/ui/message_box.h"
#include "frontend/ui/static_bitmap.h"

class Button;
class StaticText;

class VoranMessageBox : public GadgetMessageBox {
 public:
  static const char* const kClassName;
  using GadgetMessageBox::GadgetMessageBox;
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  // "ok" closes the box and, with a next state, moves the switcher there.
  bool OnMemo(GadgetMemo& memo) override;
  void SetNextState(int32_t state);

  uint8_t hasNextState = 0;
  int32_t nextState = 0;
};

// Opens a message box in front of everything under the root; nextState 0
// leaves the screen as it is when the box closes.
void ShowMessageBox(const char* text, int32_t nextState);

class YesNoQuestion : public StaticBitmap {
 public:
  static const char* const kClassName;
  YesNoQuestion(const char* name, Gadget* receiver);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;
  void SetText(const char* text);

  Gadget* receiver = nullptr;
  Button* yesButton = nullptr;
  Button* noButton = nullptr;
  StaticText* message = nullptr;
  Button* okButton = nullptr;
  uint8_t flag = 0;

 private:
  void Close();
};

class YesNoMemo : public GadgetMemo {
 public:
  static const char* const kClassName;
  YesNoMemo(Gadget* sender, const char* answerText) : GadgetMemo(sender), answer(answerText) {}
  bool IsA(const char* className) const override;
  const char* ClassName() const override { return kClassName; }
  std::string answer;
};
