// The gadget tree: every visible element of the front end is a Gadget in one
// retained tree under the application's root. The tree gives paint order and
// hit testing, carries the keyboard focus, clips drawing and collects the
// areas that need repainting. Gadgets report to their parent by memos.
#pragma once

#include <cstdint>

#include "frontend/gfx/types.h"
#include "frontend/ui/key_event.h"

class GameApp;
class GadgetMemo;

// A class name matches by pointer or, failing that, by its text: names
// written in another file are other pointers to the same text.
bool ClassNameIs(const char* asked, const char* own);

// A heap copy of a text the object keeps (delete[] it); null for null.
char* CopyText(const char* text);

enum : uint32_t {
  GF_SHOWN = 0x1,
  GF_NO_TICK = 0x2,
  GF_DYING = 0x4,
  GF_FIRST_SHOWN = 0x8,
  GF_ATTACHED = 0x10,
  GF_TRANSPARENT = 0x40,
  GF_TAKES_CAPTURE = 0x80,
  GF_POINTER_INSIDE = 0x100,
  GF_DISABLED = 0x200,
};

class Gadget {
 public:
  static const char* const kClassName;

  explicit Gadget(const char* name);
  virtual ~Gadget();
  Gadget(const Gadget&) = delete;
  Gadget& operator=(const Gadget&) = delete;

  virtual void Destroy();
  virtual void Detach();
  virtual void DestroyChildren();
  virtual bool IsA(const char* className) const;
  virtual const char* ClassName() const;
  virtual void SetEnabled(bool enabled);
  virtual void EnableTick(bool enabled);
  virtual void SetTransparent(bool transparent);
  virtual void Show(bool show);
  virtual bool SetFocus();
  virtual bool HasFocus() const;
  virtual bool OnMemo(GadgetMemo& memo);
  virtual void Draw(const ZVGRect& clip);
  virtual void Tick(uint32_t elapsedMs);
  virtual void OnKeyDown(const KeyEvent& key);
  virtual void OnKeyRepeat(const KeyEvent& key);
  virtual void OnKeyUp(const KeyEvent& key);
  virtual void OnMouseDown(int32_t x, int32_t y, int32_t buttons);
  virtual void OnMouseUp(int32_t x, int32_t y, int32_t buttons);
  virtual void OnMouseMove(int32_t x, int32_t y);
  virtual void OnMouseEnter();
  virtual void OnMouseLeave();
  virtual void Invalidate();
  virtual void OnChildGone(Gadget* gadget);

  void AddChild(Gadget* child);
  void AddChildFront(Gadget* child);
  void InsertBefore(Gadget* sibling);
  void JoinGroup(Gadget* other);
  void MoveTo(int32_t nx, int32_t ny) {
    // A hidden gadget has nothing on the screen to repaint: long lists move
    // their rows outside the view this way on every insert.
    if ((flags & GF_SHOWN) || firstChild) return moveShown(nx, ny);
    absLeft += nx - x;
    absRight += nx - x;
    absTop += ny - y;
    absBottom += ny - y;
    x = nx;
    y = ny;
  }
  void SetSize(int32_t width, int32_t height);
  void SetRect(const ZVGRect& rect);
  int32_t GetX() const { return x; }
  int32_t GetY() const { return y; }
  int32_t Width() const { return absRight - absLeft; }
  int32_t Height() const { return absBottom - absTop; }
  ZVGRect AbsRect() const { return {absLeft, absTop, absRight, absBottom}; }
  bool IsShown() const;
  bool IsDying() const { return flags & GF_DYING; }
  Gadget* HitTest(int32_t px, int32_t py);
  Gadget* FindChild(const char* path, const char* className = nullptr);
  Gadget* FindByPath(const char* path, const char* className = nullptr);
  // Gadget-relative rectangle.
  void InvalidateRect(const ZVGRect& rect);
  void InvalidateOnce(bool once);
  bool Intersects(const ZVGRect& rect) const;
  ZVGRect ClipToRect(const ZVGRect& rect) const;
  const char* Name() const { return name; }

  // Pre-order walk, back-most child first: the paint order.
  static Gadget* NextInPaintOrder(Gadget* g, const Gadget* top);

  Gadget* parent = nullptr;
  Gadget* next = nullptr;        // towards the back
  Gadget* prev = nullptr;        // towards the front
  Gadget* firstChild = nullptr;  // front-most
  Gadget* lastChild = nullptr;   // back-most
  Gadget* groupNext = this;
  Gadget* groupPrev = this;
  Gadget* focusedChild = nullptr;
  Gadget* nextDying = nullptr;
  uint32_t flags = GF_TAKES_CAPTURE;
  char* name = nullptr;
  int32_t x = 0, y = 0;
  int32_t childOriginX = 0, childOriginY = 0;
  int32_t absLeft = 0, absTop = 0, absRight = 1, absBottom = 1;
  uint32_t frameStamp;

 private:
  void moveShown(int32_t nx, int32_t ny);
  void link(Gadget* child, Gadget* before);
  void placeSubtree();
  void setAttached(bool attached);
  void invalidateWhole();
};

// The root: it tells the application when a gadget leaves the tree.
class RootGadget : public Gadget {
 public:
  static const char* const kClassName;
  explicit RootGadget(const char* name = "root");
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void OnChildGone(Gadget* gadget) override;
};

GameApp* GetFrontEndApp();
Gadget* GetRootGadget();
// Deletes every gadget destroyed since the last call.
void FlushDestroyedGadgets();
// Gadgets waiting in the queue (tests).
int32_t DyingGadgetCount();

// ---- memos ----

class GadgetMemo {
 public:
  static const char* const kClassName;
  explicit GadgetMemo(Gadget* s) : sender(s) {}
  virtual ~GadgetMemo() = default;
  virtual bool IsA(const char* className) const;
  virtual const char* ClassName() const { return kClassName; }
  Gadget* sender;
};

#define VORANTIS_MEMO_CLASS(Name, Base, ...)                             \
  class Name : public Base {                                             \
   public:                                                               \
    static const char* const kClassName;                                 \
    using Base::Base;                                                    \
    bool IsA(const char* className) const override {                     \
      return ClassNameIs(className, kClassName) || Base::IsA(className); \
    }                                                                    \
    const char* ClassName() const override { return kClassName; }        \
    __VA_ARGS__                                                          \
  };

class ButtonsMemo : public GadgetMemo {
 public:
  ButtonsMemo(Gadget* s, int32_t b) : GadgetMemo(s), buttons(b) {}
  int32_t buttons;
};
class PointerMemo : public GadgetMemo {
 public:
  PointerMemo(Gadget* s, int32_t b, int32_t px, int32_t py)
      : GadgetMemo(s), buttons(b), x(px), y(py) {}
  int32_t buttons;
  int32_t x, y;
};

VORANTIS_MEMO_CLASS(ClickMemo, ButtonsMemo)
VORANTIS_MEMO_CLASS(DblClickMemo, ButtonsMemo)
VORANTIS_MEMO_CLASS(MouseDownMemo, PointerMemo)
VORANTIS_MEMO_CLASS(MouseUpMemo, PointerMemo)
VORANTIS_MEMO_CLASS(MouseMoveMemo, PointerMemo)
VORANTIS_MEMO_CLASS(MouseEnterMemo, GadgetMemo)
VORANTIS_MEMO_CLASS(MouseLeaveMemo, GadgetMemo)
