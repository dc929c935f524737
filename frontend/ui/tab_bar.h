// A row of named tabs with slanted sides, one of them selected; arrow
// buttons scroll the row by a quarter of its width when it is too wide.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/ui/gadget.h"
#include "frontend/ui/gadget_font.h"

class TabSelectMemo : public GadgetMemo {
 public:
  static const char* const kClassName;
  TabSelectMemo(Gadget* s, int32_t index, const char* name)
      : GadgetMemo(s), tabIndex(index), tabName(name) {}
  bool IsA(const char* className) const override;
  const char* ClassName() const override { return kClassName; }
  int32_t GetTabIndex() const { return tabIndex; }
  const char* GetTabName() const { return tabName; }
  int32_t tabIndex;
  const char* tabName;
};

class TabList : public Gadget {
 public:
  static const char* const kClassName;
  explicit TabList(const char* name);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  void OnMouseDown(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
  // Tab widths depend on the height: the total is counted again.
  void Invalidate() override;
  virtual void TabSelected(int32_t index);

  void AddTab(const char* tabName);
  // The tab whose name part holds x, or -1.
  int32_t HitTest(int32_t x) const;
  int32_t TabLeft(int32_t index) const;
  int32_t TabTextWidth(int32_t index) const;
  void ScrollLeft();
  void ScrollRight();
  void MakeVisible(int32_t index);

  GadgetFont font{6};
  uint32_t normalColor = 0x4080C0;     // 192, 128, 64 (red in the low byte)
  uint32_t highlightColor = 0x00FFFF;  // 255, 255, 0
  uint32_t backColor = 0x000000;
  std::vector<std::string> names;
  int32_t offset = 0;
  int32_t selected = -1;
  int32_t total = 0;
  int32_t pressedIndex = -1;

 private:
  void outline(int32_t i, int32_t x0);
};

class TabButton : public Gadget {
 public:
  static const char* const kClassName;
  TabButton(const char* name, char arrow);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  void OnMouseDown(int32_t x, int32_t y, int32_t buttons) override;
  void OnMouseUp(int32_t x, int32_t y, int32_t buttons) override;
  virtual void Click(int32_t buttons);

  uint32_t faceColor = 0x0080FF;  // 255, 128, 0
  uint32_t backColor = 0x000000;
  char arrow;
  uint8_t pressed = 0;
};

class TabBar : public Gadget {
 public:
  static const char* const kClassName;
  explicit TabBar(const char* name);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  bool OnMemo(GadgetMemo& memo) override;
  void Invalidate() override;

  void AddTab(const char* tabName);
  const char* TabName(int32_t index) const;
  int32_t SelectedTab() const { return tabs->selected; }
  // An index outside the tabs keeps the selection; the row still scrolls to it.
  void SelectTab(int32_t index);
  void SetTabColors(uint32_t normal, uint32_t highlight);
  void SetBorderColor(uint32_t rgb);
  void FitToTabs();

  TabList* tabs = nullptr;
  TabButton* left = nullptr;
  TabButton* right = nullptr;
};
