/*
 * Implements Button, a gadget that draws one of four cached pictures, or a bevelled colour face
 * with a text label, and turns mouse events into memos sent to its parent. The mouse handlers keep
 * two flags, pressed and hovering. Draw picks the look from those flags and from GF_DISABLED.
 * Click and Tick turn the same flags into click, double-click and repeated click memos, timed by a
 * clock that only Tick advances. Press and release sounds are copied from the process-wide
 * defaults when each button is built. A help tag gadget is put on the root gadget while the
 * pointer is inside, or all the time in the always mode, and is destroyed with the button.
 */
#include "frontend/ui/button.h"

#include <algorithm>

#include "frontend/ui/frame.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/gfx_facade.h"
#include "frontend/ui/static_bitmap.h"

const char* const Button::kClassName = "Button";

namespace {

// Process-wide default sound names. Empty means no sound, because copyOrNull turns an empty string
// into a null pointer.
std::string gDefaultRelease, gDefaultPress;
constexpr uint32_t kTagBorder = 0xFFFFFF;  // 255, 255, 255
constexpr uint32_t kTagFill = 0x404040;    // 64, 64, 64
// Two clicks closer together than this, measured on the Tick-driven clock, produce a double-click
// memo.
constexpr int32_t kDoubleClickMs = 300;

char* copyOrNull(const std::string& s) {
  return s.empty() ? nullptr : CopyText(s.c_str());
}

CachedBitmap* loadImage(const char* file) {
  return file ? Gfx::LoadBitmap(file, 0) : nullptr;
}

}  // namespace

// Affects only buttons constructed afterwards, since the constructor copies the names; null clears
// a default.
void Button::SetDefaultSounds(const char* release, const char* press) {
  gDefaultRelease = release ? release : "";
  gDefaultPress = press ? press : "";
}

Button::Button(const char* name, const char* t, const char* normal, const char* pressedFile,
               const char* hoverFile, const char* disabledFile)
    : Gadget(name),
      text(CopyText(t)),
      releaseSound(copyOrNull(gDefaultRelease)),
      pressSound(copyOrNull(gDefaultPress)) {
  normalImage = loadImage(normal);
  // The other three pictures are loaded only when a normal file name was given, even if that file
  // itself fails to load.
  if (normal) {
    pressedImage = loadImage(pressedFile);
    hoverImage = loadImage(hoverFile);
    disabledImage = loadImage(disabledFile);
  }
  // An image button takes the picture's size. Without a picture the face is mid grey and the size
  // is 10 by 10 until AutoSize or SetSize changes it.
  if (normalImage) {
    SetSize(normalImage->Width(), normalImage->Height());
  } else {
    faceColor = 0x808080;
    SetSize(10, 10);
  }
}

Button::~Button() {
  // A tag lives on the root; it must not outlive the button it names.
  if (helpTag) {
    helpTag->target = nullptr;
    helpTag->Destroy();
    helpTag = nullptr;
  }
  Gfx::ReleaseBitmap(normalImage);
  Gfx::ReleaseBitmap(pressedImage);
  Gfx::ReleaseBitmap(hoverImage);
  Gfx::ReleaseBitmap(disabledImage);
  delete[] text;
  delete[] releaseSound;
  delete[] pressSound;
}

bool Button::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* Button::ClassName() const {
  return kClassName;
}

void Button::SetEnabled(bool enabled) {
  EnableAndRepaint(*this, enabled);
}

void Button::SetTransparent(bool transparent) {
  imageTransparent = transparent;
  InvalidateOnce(true);
}

// A null file name just frees the slot, so that state falls back to the normal picture or to the
// painted face.
void Button::replaceImage(CachedBitmap*& slot, const char* file) {
  Gfx::ReleaseBitmap(slot);
  slot = loadImage(file);
  InvalidateOnce(true);
}

void Button::SetImage(const char* file) {
  replaceImage(normalImage, file);
}
void Button::SetPressedImage(const char* file) {
  replaceImage(pressedImage, file);
}
void Button::SetHoverImage(const char* file) {
  replaceImage(hoverImage, file);
}
void Button::SetDisabledImage(const char* file) {
  replaceImage(disabledImage, file);
}

void Button::SetFaceColor(uint32_t rgb) {
  // Only the low 24 bits are kept, so any high byte passed in is dropped.
  faceColor = rgb & 0xFFFFFF;
  InvalidateOnce(true);
}

void Button::SetLabelColor(uint32_t rgb) {
  labelColor = rgb & 0xFFFFFF;
  InvalidateOnce(true);
}

void Button::SetBorderWidth(int32_t width) {
  borderWidth = width;
  InvalidateOnce(true);
}

void Button::SetTextAlign(int32_t code) {
  textAlign = code;
  InvalidateOnce(true);
}

void Button::SetText(const char* t) {
  // The copy is made before the old buffer is freed, so passing the button's own GetText() still
  // copies live text.
  char* copy = CopyText(t);
  delete[] text;
  text = copy;
  InvalidateOnce(true);
}

void Button::SetFont(const GadgetFont& f) {
  font = f;
  InvalidateOnce(true);
}

void Button::SetFontByName(const char* fileName) {
  font.Load(fileName);
  InvalidateOnce(true);
}

void Button::SetDown(bool isDown) {
  down = isDown;
  InvalidateOnce(true);
}

// ---- drawing ----

void Button::Draw(const ZVGRect& clip) {
  // Disabled wins over every other state. The pressed look also needs the pointer inside, so
  // dragging out while held shows the normal look.
  if (flags & GF_DISABLED) {
    DrawDisabled(clip);
  } else if (pressed && hovering) {
    DrawPressed(clip);
  } else if (hovering) {
    DrawHover(clip);
  } else {
    DrawNormal(clip);
  }
}

void Button::DrawNormal(const ZVGRect& clip) {
  if (normalImage) {
    drawImage(normalImage, clip);
  } else if (text) {
    // Light on the top and left edges and dark on the bottom and right give a raised face.
    drawFace(faceColor, ScaleColor(faceColor, 1.25), ScaleColor(faceColor, 0.75), false);
  }
}

void Button::DrawPressed(const ZVGRect& clip) {
  if (pressedImage || normalImage) {
    drawImage(pressedImage ? pressedImage : normalImage, clip);
  } else if (text) {
    // The same two factors, swapped, so the bevel looks sunk.
    drawFace(faceColor, ScaleColor(faceColor, 0.75), ScaleColor(faceColor, 1.25), false);
  }
}

void Button::DrawHover(const ZVGRect& clip) {
  if (hoverImage || normalImage) {
    drawImage(hoverImage ? hoverImage : normalImage, clip);
  } else if (text) {
    drawFace(faceColor, ScaleColor(faceColor, 1.25), ScaleColor(faceColor, 0.75), false);
  }
}

void Button::DrawDisabled(const ZVGRect& clip) {
  if (disabledImage || normalImage) {
    drawImage(disabledImage ? disabledImage : normalImage, clip);
  } else if (text) {
    // A flatter bevel pair; drawFace also dims the face and the label to three quarters.
    drawFace(faceColor, ScaleColor(faceColor, 0.9375), ScaleColor(faceColor, 0.5625), true);
  }
}

void Button::drawFace(uint32_t face, uint32_t light, uint32_t dark, bool disabled) {
  const int32_t w = Width(), h = Height();
  Gfx::SetColorRGB(disabled ? ScaleColor(face, 0.75) : face);
  Gfx::FillRect(0, 0, w, h);
  // Each pass draws one ring, inset by i, with the left and top edges light and the right and
  // bottom edges dark. With borderWidth 2 and width 40, the light columns are x 0 and 1 and the
  // dark ones are x 39 and 38.
  for (int32_t i = 0; i < borderWidth; i++) {
    Gfx::SetColorRGB(light);
    Gfx::Line(i, i, i, h - i - 1);
    Gfx::Line(i + 1, i, w - i - 1, i);
    Gfx::SetColorRGB(dark);
    Gfx::Line(w - i - 1, i, w - i - 1, h - i - 1);
    Gfx::Line(i + 1, h - i - 1, w - i - 1, h - i - 1);
  }
  if (!text) return;
  font.Use();
  Gfx::SetColorRGB(disabled ? ScaleColor(labelColor, 0.75) : labelColor);
  int32_t x = 0, y = 0;
  // The label is placed inside the area within the border, then shifted by the border width back
  // to gadget coordinates.
  PlaceByAlign(textAlign, w - 2 * borderWidth, h - 2 * borderWidth, Gfx::TextWidth(text),
               Gfx::TextHeight(), &x, &y);
  x += borderWidth;
  y += borderWidth;
  // A pressed button under the pointer moves its label one pixel right and down, to match the sunk
  // bevel.
  if (!disabled && hovering && pressed) {
    x++;
    y++;
  }
  Gfx::DrawText(x, y, text);
}

// Places the picture in the gadget by textAlign, then draws only the part of it that lies inside
// clip.
void Button::drawImage(CachedBitmap* image, const ZVGRect& clip) {
  const int32_t iw = image->Width(), ih = image->Height();
  int32_t ox = 0, oy = 0;
  PlaceByAlign(textAlign, Width(), Height(), iw, ih, &ox, &oy);
  // The clip is moved into picture coordinates and clamped to the picture. With ox 10, clip.left 5
  // and clip.right 30 on a 50-wide picture, columns 0 to 20 are drawn, starting at gadget x 10.
  const int32_t l = std::max(clip.left - ox, 0), t = std::max(clip.top - oy, 0);
  const int32_t r = std::min(clip.right - ox, iw), b = std::min(clip.bottom - oy, ih);
  if (l >= r || t >= b) return;
  Gfx::DrawBitmapPart(image, ox + l, oy + t, l, t, r, b, imageTransparent);
}

// ---- mouse and clock ----

void Button::OnMouseDown(int32_t x, int32_t y, int32_t buttons) {
  // The press sound plays only on the change into pressed, not on a repeated down.
  if (!pressed && pressSound) {
    if (GameApp* app = GetFrontEndApp()) app->PlaySoundEffectIfEnabled(pressSound);
  }
  pressed = 1;
  SetDown(true);
  InvalidateOnce(true);
  if (parent) {
    MouseDownMemo memo(this, buttons, x, y);
    parent->OnMemo(memo);
  }
}

void Button::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
  // The release sound needs a press seen by this button and a release over it.
  if (pressed && releaseSound && inside) {
    if (GameApp* app = GetFrontEndApp()) app->PlaySoundEffectIfEnabled(releaseSound);
  }
  pressed = 0;
  SetDown(false);
  InvalidateOnce(true);
  // A click needs the release to be over the button; Click sends the click memo and, when due, the
  // double-click memo.
  if (hovering) Click(buttons);
  // IsDying is checked after Click has sent its memos, so a button that began dying while they
  // were handled sends no up memo.
  if (parent && !IsDying()) {
    MouseUpMemo memo(this, buttons, x, y);
    parent->OnMemo(memo);
  }
}

void Button::OnMouseMove(int32_t x, int32_t y) {
  const uint8_t was = hovering;
  const bool inside = x >= 0 && y >= 0 && x < Width() && y < Height();
  hovering = inside;
  // While the button is held, the down state follows the pointer in and out of it.
  if (pressed) SetDown(inside);
  if (parent) {
    MouseMoveMemo memo(this, pressed ? 1 : 0, x, y);
    parent->OnMemo(memo);
  }
  // Repaints only when hovering changed; SetDown already invalidates while the button is held.
  if (was != hovering) InvalidateOnce(true);
}

void Button::OnMouseEnter() {
  Gadget::OnMouseEnter();
  hovering = 1;
  InvalidateOnce(true);
  if (parent) {
    MouseEnterMemo memo(this);
    parent->OnMemo(memo);
  }
  // In the always mode SetHelpTagAlways manages the tag, so hovering neither shows it nor removes
  // it.
  if (!helpTagAlways) showHelpTag();
}

void Button::OnMouseLeave() {
  Gadget::OnMouseLeave();
  hovering = 0;
  InvalidateOnce(true);
  if (parent) {
    MouseLeaveMemo memo(this);
    parent->OnMemo(memo);
  }
  if (!helpTagAlways) removeHelpTag();
}

void Button::Click(int32_t buttons) {
  if (parent) {
    ClickMemo memo(this, buttons);
    parent->OnMemo(memo);
  }
  // Any click restarts the auto-repeat count, so the first repeat comes a full interval later.
  repeatAccumulator = 0;
  // Both times come from the Tick clock: clicks 250 ms apart give a double click, and clicks 300
  // ms or more apart do not.
  if (clock - lastClickTime < kDoubleClickMs && parent) {
    DblClickMemo memo(this, buttons);
    parent->OnMemo(memo);
  }
  lastClickTime = clock;
}

void Button::Tick(uint32_t elapsedMs) {
  // Auto-repeat runs only with a positive interval, while the enabled button is held with the
  // pointer inside. It sends a click memo with buttons 1 straight to the parent and skips Click,
  // so repeats never count as double clicks. With an interval of 100 and a tick of 250, two memos
  // go out and 50 carries over.
  if (repeatInterval > 0 && !(flags & GF_DISABLED) && hovering && pressed) {
    repeatAccumulator += int32_t(elapsedMs);
    while (repeatAccumulator >= repeatInterval) {
      if (parent) {
        ClickMemo memo(this, 1);
        parent->OnMemo(memo);
      }
      repeatAccumulator -= repeatInterval;
    }
  }
  // The clock advances on every tick, whatever the state.
  clock += int32_t(elapsedMs);
}

void Button::AutoSize() {
  if (normalImage) {
    SetSize(normalImage->Width(), normalImage->Height());
  } else if (text) {
    font.Use();
    // One spare pixel plus the border on both sides: text 30 by 12 with border 2 gives 35 by 17.
    SetSize(Gfx::TextWidth(text) + 1 + 2 * borderWidth, Gfx::TextHeight() + 1 + 2 * borderWidth);
  } else {
    SetSize(16, 16);
  }
}

// ---- help ----

void Button::SetHelpText(const std::string& help) {
  helpText = help;
}

void Button::SetHelpText(const char* help) {
  helpText = help ? help : "";
}

void Button::SetHelpTagAlways(bool always) {
  helpTagAlways = always;
  // Turning the mode on shows the tag at once unless the button is disabled. Turning it off keeps
  // a tag the pointer is still over, and OnMouseLeave removes it later.
  if (always) {
    if (!(flags & GF_DISABLED)) showHelpTag();
  } else if (!(flags & GF_POINTER_INSIDE)) {
    removeHelpTag();
  }
}

const std::string& Button::GetHelpText() const {
  return helpText;
}

bool Button::HasHelpText() const {
  return !helpText.empty();
}

bool Button::IsHelpTagAlways() const {
  return helpTagAlways;
}

void Button::showHelpTag() {
  Gadget* root = GetRootGadget();
  // No tag is made for empty help text, when a tag is already open, for a button with no root, or
  // for a dying button.
  if (!HasHelpText() || helpTag || !root || IsDying()) return;
  // The tag gets this button as its target, and the destructor clears that target before
  // destroying the tag.
  helpTag = new HelpTag("helptag", helpText.c_str(), this);
  root->AddChildFront(helpTag);
  helpTag->SetBorderColor(kTagBorder);
  helpTag->SetFillColor(kTagFill);
  helpTag->Place();
  helpTag->Show(true);
}

void Button::removeHelpTag() {
  // Nothing happens when no tag is open; the tag is removed through Destroy rather than delete.
  if (!HasHelpText() || !helpTag) return;
  helpTag->Destroy();
  helpTag = nullptr;
}
