/*
 * Keeps the gadget tree, where each gadget has a parent and a doubly linked child list from
 * firstChild at the front to lastChild at the back. Each also has a circular group ring, and
 * absolute bounds derived from the parent's absolute corner, the parent's childOriginX/Y and its
 * own x, y. Destroy does not delete: it marks the subtree GF_DYING and pushes it on a singly
 * linked queue that FlushDestroyedGadgets later detaches and deletes. InvalidateRect subtracts
 * front siblings and clips to opaque ancestors before handing a region to the application, and
 * frameStamp limits InvalidateOnce to one request per frame. Removal is reported up the parents by
 * OnChildGone, so focus and the root's application references drop the gadget.
 */
#include "frontend/ui/gadget.h"

#include <cstring>
#include <vector>

#include "frontend/gfx/region.h"
#include "frontend/ui/frame.h"
#include "frontend/ui/game_app.h"

const char* const Gadget::kClassName = "Gadget";
const char* const RootGadget::kClassName = "RootGadget";
const char* const GadgetMemo::kClassName = "GadgetMemo";
const char* const ClickMemo::kClassName = "ClickMemo";
const char* const DblClickMemo::kClassName = "DblClickMemo";
const char* const MouseDownMemo::kClassName = "MouseDownMemo";
const char* const MouseUpMemo::kClassName = "MouseUpMemo";
const char* const MouseMoveMemo::kClassName = "MouseMoveMemo";
const char* const MouseEnterMemo::kClassName = "MouseEnterMemo";
const char* const MouseLeaveMemo::kClassName = "MouseLeaveMemo";

namespace {

// Head of the dying queue, newest first, linked through nextDying.
Gadget* gDyingHead = nullptr;

void requestRedraw() {
  if (GameApp* app = GetFrontEndApp()) app->RequestRedraw();
}

// Every descendant of g, children before their parent, g itself left out.
void collectPostOrder(Gadget* g, std::vector<Gadget*>& out) {
  for (Gadget* c = g->firstChild; c; c = c->next) {
    collectPostOrder(c, out);
    out.push_back(c);
  }
}

// Half-open: the right and bottom edges lie outside.
bool pointIn(const Gadget* g, int32_t px, int32_t py) {
  return px >= g->absLeft && px < g->absRight && py >= g->absTop && py < g->absBottom;
}

}  // namespace

GameApp* GetFrontEndApp() {
  return GameApp::Instance();
}

Gadget* GetRootGadget() {
  GameApp* app = GameApp::Instance();
  return app ? app->root : nullptr;
}

// frameStamp starts one frame behind, so the first InvalidateOnce(true) in the current frame is
// not skipped.
Gadget::Gadget(const char* n) : name(CopyText(n)), frameStamp(GameApp::FrameCounter() - 1) {}

Gadget::~Gadget() {
  // A pop-up reports to its owner and a help tag names its target; neither
  // may hold on to a deleted gadget.
  PopUp::OwnerGone(this);
  HelpTag::TargetGone(this);
  delete[] name;
}

void Gadget::Destroy() {
  // A dying gadget is already queued; returning here keeps each gadget in the queue at most once.
  if (flags & GF_DYING) return;
  // Each child's Destroy detaches it from this list, so firstChild advances until the list is
  // empty.
  while (firstChild) {
    firstChild->InvalidateOnce(false);
    firstChild->Destroy();
  }
  InvalidateOnce(false);
  // Out of the tree while it waits; FlushDestroyedGadgets detaches again, which returns at once
  // for a parentless gadget other than the root.
  Detach();
  nextDying = gDyingHead;
  gDyingHead = this;
  flags |= GF_DYING;
}

void Gadget::Detach() {
  GameApp* app = GetFrontEndApp();
  // The root has no parent yet is in the tree; only its own detach goes to the application's
  // ForgetGadget.
  const bool isRoot = app && app->root == this;
  if (!parent && !isRoot) return;
  Gadget* p = parent;
  parent = nullptr;
  // The old area is requested while the gadget is still marked attached and its absolute bounds
  // still hold the old place.
  if (flags & GF_SHOWN) InvalidateOnce(true);
  if (isRoot && !p) {
    app->ForgetGadget(this);
  } else {
    std::vector<Gadget*> gone;
    // Every gadget of the subtree is reported to the old parent, deepest first and this one last,
    // so focus and application references to any of them are dropped.
    collectPostOrder(this, gone);
    gone.push_back(this);
    for (Gadget* g : gone) p->OnChildGone(g);
    if (prev) {
      prev->next = next;
    } else {
      p->firstChild = next;
    }
    if (next) {
      next->prev = prev;
    } else {
      p->lastChild = prev;
    }
    if (p->focusedChild == this) p->focusedChild = nullptr;
  }
  next = prev = nullptr;
  setAttached(false);
  // Without a parent, x and y become screen coordinates with the size kept: x 10, y 20 and size 30
  // by 40 give 10, 20, 40, 60. Children are then placed from it.
  const int32_t w = Width(), h = Height();
  absLeft = x;
  absTop = y;
  absRight = x + w;
  absBottom = y + h;
  for (Gadget* c = firstChild; c; c = c->next) c->placeSubtree();
  requestRedraw();
}

void Gadget::DestroyChildren() {
  while (firstChild) firstChild->Destroy();
}

char* CopyText(const char* text) {
  if (!text) return nullptr;
  const size_t n = std::strlen(text) + 1;
  char* out = new char[n];
  std::memcpy(out, text, n);
  return out;
}

bool ClassNameIs(const char* asked, const char* own) {
  return asked && (asked == own || std::strcmp(asked, own) == 0);
}

bool Gadget::IsA(const char* className) const {
  return ClassNameIs(className, kClassName);
}

const char* Gadget::ClassName() const {
  return kClassName;
}

void Gadget::SetEnabled(bool enabled) {
  if (enabled) {
    flags &= ~GF_DISABLED;
  } else {
    flags |= GF_DISABLED;
  }
}

void Gadget::EnableTick(bool enabled) {
  if (enabled) {
    flags &= ~GF_NO_TICK;
  } else {
    flags |= GF_NO_TICK;
  }
}

void Gadget::SetTransparent(bool transparent) {
  if (transparent) {
    flags |= GF_TRANSPARENT;
  } else {
    flags &= ~GF_TRANSPARENT;
  }
}

void Gadget::Show(bool show) {
  // A dying gadget can only be hidden.
  if (flags & GF_DYING) show = false;
  if (!show && (flags & GF_SHOWN)) {
    // Only descendants are reported, not the gadget itself, and each report climbs through the
    // ancestors.
    if (parent) {
      std::vector<Gadget*> gone;
      collectPostOrder(this, gone);
      for (Gadget* g : gone) {
        if (g->parent) g->parent->OnChildGone(g);
      }
    }
    // The area is invalidated while the gadget is still shown, since InvalidateRect does nothing
    // for a hidden one; on show the flag is set first for the same reason.
    invalidateWhole();
    flags &= ~GF_SHOWN;
  } else if (show && !(flags & GF_SHOWN)) {
    flags |= GF_SHOWN;
    invalidateWhole();
  }
  requestRedraw();
}

bool Gadget::SetFocus() {
  if (flags & GF_DYING) return false;
  // Points each ancestor's focusedChild down the path to this gadget; a parentless gadget always
  // counts as focused in HasFocus.
  for (Gadget* g = this; g->parent; g = g->parent) g->parent->focusedChild = g;
  return true;
}

bool Gadget::HasFocus() const {
  if (flags & GF_DYING) return false;
  for (const Gadget* g = this; g->parent; g = g->parent) {
    if (g->parent->focusedChild != g) return false;
  }
  return true;
}

bool Gadget::OnMemo(GadgetMemo&) {
  return false;
}

void Gadget::Draw(const ZVGRect&) {}

void Gadget::Tick(uint32_t) {}

void Gadget::OnKeyDown(const KeyEvent& key) {
  // Keys travel down the focusedChild chain; a gadget with no focused child and no override drops
  // them.
  if (focusedChild && !(flags & GF_DYING)) focusedChild->OnKeyDown(key);
}

void Gadget::OnKeyRepeat(const KeyEvent& key) {
  if (focusedChild && !(flags & GF_DYING)) focusedChild->OnKeyRepeat(key);
}

void Gadget::OnKeyUp(const KeyEvent& key) {
  if (focusedChild && !(flags & GF_DYING)) focusedChild->OnKeyUp(key);
}

void Gadget::OnMouseDown(int32_t, int32_t, int32_t) {}
void Gadget::OnMouseUp(int32_t, int32_t, int32_t) {}
void Gadget::OnMouseMove(int32_t, int32_t) {}

void Gadget::OnMouseEnter() {
  flags |= GF_POINTER_INSIDE;
}

void Gadget::OnMouseLeave() {
  flags &= ~GF_POINTER_INSIDE;
}

void Gadget::Invalidate() {
  InvalidateOnce(true);
}

void Gadget::OnChildGone(Gadget* gadget) {
  // Every ancestor sees the report in turn; a dying gadget keeps its focusedChild.
  if (focusedChild == gadget && !(flags & GF_DYING)) focusedChild = nullptr;
  if (parent) parent->OnChildGone(gadget);
}

// ---- linking and geometry ----

void Gadget::link(Gadget* child, Gadget* before) {
  // Detached first, since a gadget is in at most one child list.
  child->Detach();
  // A child given to a dying gadget dies with it; it is linked all the same
  // and deleted through its own queue entry.
  if (flags & GF_DYING) child->Destroy();
  child->parent = this;
  child->next = before;
  // Linked just in front of before, or at the back when before is null.
  child->prev = before ? before->prev : lastChild;
  if (child->prev) {
    child->prev->next = child;
  } else {
    firstChild = child;
  }
  if (before) {
    before->prev = child;
  } else {
    lastChild = child;
  }
  child->placeSubtree();
  // Attachment follows the new parent, so a subtree added under an unattached parent requests no
  // repaint.
  child->setAttached(flags & GF_ATTACHED);
  requestRedraw();
}

void Gadget::AddChild(Gadget* child) {
  if (!child || child == this) return;
  link(child, nullptr);
}

void Gadget::AddChildFront(Gadget* child) {
  if (!child || child == this) return;
  // If the child is already front-most, its detach would make its next the first child, so that is
  // the anchor.
  link(child, firstChild == child ? child->next : firstChild);
}

void Gadget::InsertBefore(Gadget* sibling) {
  if (!sibling || sibling == this || !sibling->parent) return;
  Gadget* p = sibling->parent;
  if (parent == p) Detach();
  p->link(this, sibling);
}

void Gadget::JoinGroup(Gadget* other) {
  // Out of the present ring first, so that joining a ring one is already in
  // cannot tie the ring into a knot.
  groupPrev->groupNext = groupNext;
  groupNext->groupPrev = groupPrev;
  groupNext = groupPrev = this;
  if (!other || other == this) return;
  // Inserted just before other in other's ring: with ring X, Y, joining X gives X, Y, this.
  Gadget* before = other->groupPrev;
  before->groupNext = this;
  groupPrev = before;
  groupNext = other;
  other->groupPrev = this;
}

void Gadget::placeSubtree() {
  if (parent) {
    const int32_t w = Width(), h = Height();
    // Absolute position is the parent's absolute corner plus own offset minus the parent's child
    // origin: parent at 100, origin 30 and x 50 give 120.
    absLeft = x + parent->absLeft - parent->childOriginX;
    absTop = y + parent->absTop - parent->childOriginY;
    absRight = absLeft + w;
    absBottom = absTop + h;
  }
  Invalidate();
  for (Gadget* c = firstChild; c; c = c->next) c->placeSubtree();
}

void Gadget::setAttached(bool attached) {
  if (attached) {
    flags |= GF_ATTACHED;
  } else {
    flags &= ~GF_ATTACHED;
  }
  for (Gadget* c = firstChild; c; c = c->next) c->setAttached(attached);
}

void Gadget::invalidateWhole() {
  InvalidateRect({0, 0, Width(), Height()});
  // Stamped with the current frame, so a following InvalidateOnce(true) in the same frame does
  // nothing.
  frameStamp = GameApp::FrameCounter();
}

void Gadget::moveShown(int32_t nx, int32_t ny) {
  const bool shown = flags & GF_SHOWN;
  // The old area and the new area are both requested.
  if (shown) invalidateWhole();
  const int32_t dx = nx - x, dy = ny - y;
  x = nx;
  y = ny;
  absLeft += dx;
  absRight += dx;
  absTop += dy;
  absBottom += dy;
  if (shown) invalidateWhole();
  for (Gadget* c = firstChild; c; c = c->next) c->placeSubtree();
  if (shown) requestRedraw();
}

void Gadget::SetSize(int32_t width, int32_t height) {
  // The old area too: a gadget that shrinks leaves it behind.
  invalidateWhole();
  // Size changes keep the top-left corner; x and y do not change.
  absRight = absLeft + width;
  absBottom = absTop + height;
  Invalidate();
  requestRedraw();
}

void Gadget::SetRect(const ZVGRect& r) {
  absLeft = r.left;
  absTop = r.top;
  absRight = r.right;
  absBottom = r.bottom;
  if (parent) {
    // Inverse of the placeSubtree formula, so x and y stay relative to the parent.
    x = r.left - parent->absLeft + parent->childOriginX;
    y = r.top - parent->absTop + parent->childOriginY;
  } else {
    x = r.left;
    y = r.top;
  }
  Invalidate();
  for (Gadget* c = firstChild; c; c = c->next) c->placeSubtree();
}

bool Gadget::IsShown() const {
  for (const Gadget* g = this; g; g = g->parent) {
    if (!(g->flags & GF_SHOWN)) return false;
  }
  return true;
}

// ---- invalidation ----

void Gadget::InvalidateRect(const ZVGRect& r) {
  GameApp* app = GetFrontEndApp();
  // Nothing is requested for a gadget outside the attached tree, one hidden by itself or an
  // ancestor, or while the application lacks APP_ACTIVE.
  if (!app || !(flags & GF_ATTACHED) || !IsShown() || !(app->appFlags & APP_ACTIVE)) return;
  ZVGRegion* region =
      ZVG_newRectRegion(r.left + absLeft, r.top + absTop, r.right + absLeft, r.bottom + absTop);
  if (!region) FatalError("Out of memory");
  const Gadget* cur = this;
  while (!ZVG_isEmptyRect(region)) {
    // At each level, shown siblings in front of the current gadget cover part of it and are cut
    // away.
    for (const Gadget* s = cur->prev; s; s = s->prev) {
      if (s->flags & GF_SHOWN) {
        const ZVGRect sr = s->AbsRect();
        ZVG_diffRegionRect(region, &sr);
      }
    }
    const Gadget* p = cur->parent;
    if (!p) break;
    cur = p;
    // Opaque ancestors clip the region to their bounds; transparent or dying ones let it reach
    // past them.
    if (!(p->flags & (GF_TRANSPARENT | GF_DYING))) {
      const ZVGRect pr = p->AbsRect();
      ZVGRegion* cut = ZVG_sectRegionRect(region, &pr);
      if (!cut) FatalError("Out of memory");
      ZVG_freeRegion(region);
      region = cut;
    }
  }
  // A region emptied by the cuts ends the walk and requests nothing.
  if (!ZVG_isEmptyRect(region)) app->InvalidateRegion(region);
  ZVG_freeRegion(region);
}

void Gadget::InvalidateOnce(bool once) {
  const uint32_t frame = GameApp::FrameCounter();
  // With once, a second request in the same frame and any request while hidden are skipped; false
  // always goes on to InvalidateRect.
  if (once && (frameStamp == frame || !IsShown())) return;
  InvalidateRect({0, 0, Width(), Height()});
  frameStamp = frame;
}

bool Gadget::Intersects(const ZVGRect& r) const {
  // Strict comparisons: rectangles that only touch along an edge do not intersect.
  return r.left < absRight && absLeft < r.right && r.top < absBottom && absTop < r.bottom;
}

ZVGRect Gadget::ClipToRect(const ZVGRect& r) const {
  // When r misses the gadget, the result has right below left or bottom below top.
  return {std::max(r.left, absLeft), std::max(r.top, absTop), std::min(r.right, absRight),
          std::min(r.bottom, absBottom)};
}

// ---- lookup ----

Gadget* Gadget::HitTest(int32_t px, int32_t py) {
  // Children are tried front to back. The first shown, live child that contains the point wins,
  // and a disabled one stops the search at this gadget.
  for (Gadget* c = firstChild; c; c = c->next) {
    if ((c->flags & GF_SHOWN) && !(c->flags & GF_DYING) && pointIn(c, px, py)) {
      return (c->flags & GF_DISABLED) ? this : c->HitTest(px, py);
    }
  }
  return this;
}

Gadget* Gadget::FindChild(const char* path, const char* className) {
  return FindByPath(path, className);
}

Gadget* Gadget::FindByPath(const char* path, const char* className) {
  if (!path) return nullptr;
  Gadget* g = this;
  // Each '.' is skipped and each '^' climbs one parent, staying put at the root; ^^.ok climbs
  // twice, then looks for a child named ok.
  while (*path == '.' || *path == '^') {
    if (*path == '^' && g->parent) g = g->parent;
    path++;
  }
  if (!*path) return (!className || g->IsA(className)) ? g : nullptr;
  for (Gadget* c = g->firstChild; c; c = c->next) {
    const char* n = c->name ? c->name : "";
    size_t i = 0;
    while (path[i] && path[i] == n[i]) i++;
    // A child matches when both texts end together, or when the path reaches '.' or '^' at the
    // first difference. Path okay against name ok fails at the 'a'.
    const bool match = (!path[i] && !n[i]) || path[i] == '.' || path[i] == '^';
    if (!match) continue;
    // Several children can match; when a branch finds nothing, the search goes on to the next one.
    if (Gadget* found = c->FindByPath(path + i, className)) return found;
  }
  return nullptr;
}

Gadget* Gadget::NextInPaintOrder(Gadget* g, const Gadget* top) {
  // Back-most child first, else the next sibling toward the front, climbing parents until one has
  // such a sibling; null once the walk is back at top.
  if (g->lastChild) return g->lastChild;
  while (g && g != top) {
    if (g->prev) return g->prev;
    g = g->parent;
  }
  return nullptr;
}

// ---- the queue of the dying ----

void FlushDestroyedGadgets() {
  // The head is read afresh each round, so gadgets queued while one is being deleted are deleted
  // in this same call.
  while (Gadget* g = gDyingHead) {
    gDyingHead = g->nextDying;
    g->nextDying = nullptr;
    g->Detach();
    // Leaves its group ring, so no ring member keeps a pointer to it.
    g->JoinGroup(nullptr);
    while (g->firstChild) g->firstChild->Detach();
    // The application drops what it still holds of the gadget (a modal
    // entry, the capture, the hover) before it goes.
    if (GameApp* app = GetFrontEndApp()) app->ForgetGadget(g);
    delete g;
  }
}

int32_t DyingGadgetCount() {
  int32_t n = 0;
  for (Gadget* g = gDyingHead; g; g = g->nextDying) n++;
  return n;
}

// ---- root ----

RootGadget::RootGadget(const char* n) : Gadget(n) {
  // The root is attached from the start, so invalidation works in its subtree; it covers the
  // application's screen size.
  flags |= GF_ATTACHED;
  if (GameApp* app = GetFrontEndApp()) SetRect({0, 0, app->width, app->height});
  Show(true);
}

bool RootGadget::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* RootGadget::ClassName() const {
  return kClassName;
}

void RootGadget::OnChildGone(Gadget* gadget) {
  // Every gadget leaving the tree reaches the root through OnChildGone, so the application forgets
  // it.
  if (GameApp* app = GetFrontEndApp()) app->ForgetGadget(gadget);
  Gadget::OnChildGone(gadget);
}

// ---- memos ----

bool GadgetMemo::IsA(const char* className) const {
  // Compares against the dynamic ClassName, not kClassName, so a derived memo asked for GadgetMemo
  // answers false.
  return ClassNameIs(className, ClassName());
}
