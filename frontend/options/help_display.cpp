/*
 * A help topic tree and a frame that shows it. A HelpTopic holds layout blocks and an optional map
 * of named subtopics, and copying it copies the whole map. For a topic without subtopics, Build
 * lays out its blocks from the top down, tracking a cursor. A topic with subtopics instead gets a
 * tab bar and a nested HelpDisplay, and the first tab's subtopic is shown at once. Each tab memo
 * clears the nested display and builds it again. Build adds children without removing any, so a
 * display that is reused needs Clear first.
 */
#include <algorithm>

#include "frontend/options/option_page_kit.h"
#include "frontend/options/option_pages.h"
#include "frontend/ui/static_bitmap.h"
#include "frontend/ui/static_text.h"
#include "frontend/ui/tab_bar.h"

using namespace optionkit;

const char* const HelpDisplay::kClassName = "HelpDisplay";

// ---- the topic store ----

HelpTopic::HelpTopic(const HelpTopic& other) : blocks(other.blocks) {
  // A null map stays null, so a copied leaf stays a leaf.
  if (other.subtopics) {
    subtopics = std::make_unique<std::map<std::string, HelpTopic>>(*other.subtopics);
  }
}

HelpTopic& HelpTopic::operator=(const HelpTopic& other) {
  if (this != &other) *this = HelpTopic(other);
  return *this;
}

HelpTopic& HelpTopic::Subtopic(const std::string& name) {
  // The map is made on first use. The index operator inserts an empty topic for a new name, so
  // calling this turns the topic into one with tabs.
  if (!subtopics) subtopics = std::make_unique<std::map<std::string, HelpTopic>>();
  return (*subtopics)[name];
}

// ---- the display ----

HelpDisplay::HelpDisplay(const char* name) : Frame(name) {}

bool HelpDisplay::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Frame::IsA(className);
}

const char* HelpDisplay::ClassName() const {
  return kClassName;
}

void HelpDisplay::Clear() {
  DestroyChildren();
  tabs = nullptr;
  subhelp = nullptr;
  // The top margin at which the first automatically placed block goes.
  cursor = 8;
}

void HelpDisplay::Build(HelpTopic* shown) {
  topic = shown;
  if (!topic) return;
  // This is a leaf topic: its blocks go straight onto this frame.
  if (!topic->subtopics) {
    for (const HelpBlock& block : topic->blocks) layOut(block);
    return;
  }
  tabs = new TabBar("tabs");
  AddChildFront(tabs);
  tabs->SetSize(Width(), 1);
  tabs->FitToTabs();
  tabs->MoveTo(0, 0);
  tabs->SetTabColors(kDarkGreen, kGreen);
  tabs->SetBorderColor(PackColor(fillColor));
  tabs->Show(true);

  subhelp = new HelpDisplay("subhelp");
  AddChild(subhelp);
  // The nested display fills the area under the tab bar.
  subhelp->SetSize(Width(), Height() - tabs->Height());
  subhelp->MoveTo(0, tabs->Height());
  subhelp->SetBorderColor(PackColor(borderColor));
  subhelp->SetFillColor(PackColor(fillColor));
  subhelp->Show(true);

  // Tabs follow the map's order, sorted by name, so tab 0 is the first name in that order.
  for (const auto& [name, sub] : *topic->subtopics) tabs->AddTab(name.c_str());
  // With an empty map, the tab bar and the nested display exist, but nothing is selected.
  if (topic->subtopics->empty()) return;
  tabs->SelectTab(0);
  // The memo is built as a tab click would send it, so the first subtopic is shown by the same
  // path as a click.
  TabSelectMemo first(tabs, 0, tabs->TabName(0));
  OnMemo(first);
}

void HelpDisplay::layOut(const HelpBlock& block) {
  // A block with equal top and bottom takes its height from its content. If its top is also 0, it
  // is placed at the cursor.
  const bool automatic = block.bottom - block.top == 0;
  const int32_t boxWidth = block.right - block.left;
  if (!block.text.empty()) {
    auto* text = new StaticText("text", block.text.c_str());
    AddChild(text);
    text->SetFont(block.font);
    // A zero width stretches the text from its left edge to the frame's right edge.
    const int32_t w = boxWidth ? boxWidth : Width() - block.left;
    int32_t y = block.top;
    if (!automatic) {
      text->SetSize(w, block.bottom - block.top);
    } else {
      text->SetSize(w, 1);
      text->FitHeight();
      if (block.top == 0) y = cursor;
    }
    text->MoveTo(block.left, y);
    text->Show(true);
    // The cursor moves past the lowest block plus a gap of 8, and fixed blocks push it as well.
    // For example, a text at y 8 that is 40 high sets the cursor to 56.
    cursor = std::max(cursor, y + text->Height() + 8);
  }
  if (!block.image.empty()) {
    // A missing picture ends the program with its name.
    auto* image = new StaticBitmap("image", block.image.c_str(), false);
    AddChild(image);
    // A zero width keeps the picture's own width.
    const int32_t w = boxWidth ? boxWidth : image->Width();
    const int32_t h = automatic ? image->Height() : block.bottom - block.top;
    image->SetSize(w, h);
    const int32_t y = automatic && block.top == 0 ? cursor : block.top;
    image->MoveTo(block.left, y);
    image->Show(true);
    cursor = std::max(cursor, y + image->Height() + 8);
  }
}

// It returns false when there is no tabbed topic or the name is unknown. The subtopic shown before
// then stays as it is.
bool HelpDisplay::ShowSubtopic(const std::string& name) {
  if (!topic || !topic->subtopics || !subhelp) return false;
  const auto it = topic->subtopics->find(name);
  if (it == topic->subtopics->end()) return false;
  subhelp->Clear();
  subhelp->Build(&it->second);
  subhelp->InvalidateOnce(true);
  return true;
}

bool HelpDisplay::OnMemo(GadgetMemo& memo) {
  if (!memo.IsA(TabSelectMemo::kClassName)) return false;
  const char* name = static_cast<TabSelectMemo&>(memo).GetTabName();
  // A tab without a name is looked up as "".
  ShowSubtopic(name ? name : "");
  return true;
}
