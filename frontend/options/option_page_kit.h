// What the option pages share: their colours, the case-blind sender test,
// the fill guard and the makers of their headings, switches and sliders.
#pragma once

#include <cstdint>
#include <string>

#include "frontend/ui/gadget.h"
#include "frontend/ui/two_state_button.h"

class Frame;
class ScrollBar;
class StaticText;

namespace optionkit {

// Colours with red in the low byte.
inline constexpr uint32_t kGreen = 0x00FF00;      // 0, 255, 0
inline constexpr uint32_t kDarkGreen = 0x007F00;  // 0, 127, 0
inline constexpr uint32_t kPageFill = 0x05190C;   // 12, 25, 5
inline constexpr uint32_t kRed = 0x0000FF;        // 255, 0, 0

// The sender's name matches, ignoring case; a nameless gadget is "".
bool Named(const Gadget* g, const char* name);

// Sets a flag for the life of the scope, then puts the old value back.
class Guard {
 public:
  explicit Guard(bool& flag) : flag_(flag), old_(flag) { flag_ = true; }
  ~Guard() { flag_ = old_; }
  Guard(const Guard&) = delete;
  Guard& operator=(const Guard&) = delete;

 private:
  bool& flag_;
  bool old_;
};

// A green heading at (x, y), w by h, added to the page and shown.
StaticText* Heading(Frame* page, const char* name, const char* text, const char* font, int32_t x,
                    int32_t y, int32_t w, int32_t h);
// A check or radio box in the page's colours, sized to its text, at (x, y).
CheckBox* PlaceSwitch(Frame* page, CheckBox* box, const char* font, int32_t x, int32_t y);
template <typename Box>
Box* Switch(Frame* page, Box* box, const char* font, int32_t x, int32_t y) {
  PlaceSwitch(page, box, font, x, y);
  return box;
}
// A horizontal slider in the page's greens, range 0..maximum.
ScrollBar* Slider(Frame* page, const char* name, int32_t x, int32_t y, int32_t length,
                  int32_t maximum);
// A check box's state, shown at once.
void SetSwitch(CheckBox* box, bool on);
// A stored number as the lists code their items: at least two digits
// ("04" for 4), for a value no item stands for.
std::string ListCode(int32_t value);

}  // namespace optionkit
