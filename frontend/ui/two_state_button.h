// Buttons with an on/off state: the toggle that looks pressed while on, the
// check box with its cross, and the radio box whose named group keeps at
// most one member on.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "frontend/ui/button.h"

class TwoStateButton : public Button {
 public:
  static const char* const kClassName;
  TwoStateButton(const char* name, const char* text, const char* normal = nullptr,
                 const char* pressed = nullptr, const char* hover = nullptr,
                 const char* disabled = nullptr);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  void Click(int32_t buttons) override;

  bool GetState() const { return state; }
  void SetState(bool on);

  uint8_t state = 0;
};

class CheckBox : public TwoStateButton {
 public:
  static const char* const kClassName;
  CheckBox(const char* name, const char* text, const char* normal = nullptr,
           const char* pressed = nullptr, const char* hover = nullptr,
           const char* disabled = nullptr);

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  void AutoSize() override;
  void DrawNormal(const ZVGRect& clip) override;
  void DrawPressed(const ZVGRect& clip) override;
  void DrawDisabled(const ZVGRect& clip) override;

 protected:
  // The face colour and label colour mixed half and half.
  uint32_t mixedFace() const;
  virtual void drawBox(uint32_t boxFace);
  void drawLabel(int32_t h);
};

class RadioBox : public CheckBox {
 public:
  static const char* const kClassName;
  RadioBox(const char* name, const char* group, const char* text, const char* normal = nullptr,
           const char* pressed = nullptr, const char* hover = nullptr,
           const char* disabled = nullptr);
  ~RadioBox() override;

  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Click(int32_t buttons) override;
  // Turns this box on and the group's other selection off.
  void Select();
  const std::string& Group() const { return group; }

 protected:
  void drawBox(uint32_t boxFace) override;

 private:
  std::string group;
};

// The radio groups of the whole program. Members are not owned; a box leaves
// its group when it is destroyed, so no selection ever names a dead box.
namespace RadioGroupRegistry {
void AddMember(const std::string& group, RadioBox* box);
void RemoveMember(const std::string& group, RadioBox* box);
// Nothing happens for a missing group or a box that is not a member.
void SetSelected(const std::string& group, RadioBox* box);
// Null for a missing group or one without a selection.
RadioBox* GetSelected(const std::string& group);
bool HasGroup(const std::string& group);
}  // namespace RadioGroupRegistry
