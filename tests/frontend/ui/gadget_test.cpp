/*
 * Tests the gadget tree through the UiTest fixture. It covers deferred destruction and flushing,
 * dirty-rectangle invalidation with occlusion and clipping, hit testing, path lookup, class-name
 * checks, group rings with focus, and bevel drawing into a memory DC. Each test builds gadgets
 * under the fixture's root with add. Most invalidation tests call nextFrame before invalidating
 * and then read dirtyRects. Tests that destroy gadgets end with FlushDestroyedGadgets, which frees
 * what Destroy marked dying.
 */
#include <gtest/gtest.h>

#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/primitives.h"
#include "frontend/ui/gfx_facade.h"
#include "tests/frontend/ui/ui_fixture.h"

namespace {

using uitest::Probe;
using uitest::UiTest;

// Destroying the button inside its own memo handler unlinks it from its parent at once. The object
// itself stays until FlushDestroyedGadgets, so the reads below still touch a live gadget.
TEST_F(UiTest, GadgetDestroyedInItsOwnMemoHandlerLivesUntilTheFlush) {
  Probe* panel = add(root, "panel", {10, 10, 200, 200});
  Probe* button = add(panel, "button", {5, 5, 50, 30});
  button->destroyOnMemo = true;
  ClickMemo memo(button, 1);
  EXPECT_TRUE(button->OnMemo(memo));
  // Still readable: deletion waits for the flush.
  EXPECT_TRUE(button->IsDying());
  EXPECT_EQ(button->parent, nullptr);
  EXPECT_EQ(panel->firstChild, nullptr);
  EXPECT_EQ(DyingGadgetCount(), 1);
  FlushDestroyedGadgets();
  EXPECT_EQ(DyingGadgetCount(), 0);
}

// A gadget added to an already dying parent is marked dying too and stays linked to it, so the
// dying count is 2 and one flush frees both.
TEST_F(UiTest, ChildAddedToDyingGadgetDiesWithIt) {
  Probe* panel = add(root, "panel", {10, 10, 200, 200});
  panel->Destroy();
  auto* late = new Probe("late");
  panel->AddChild(late);
  EXPECT_TRUE(late->IsDying());
  EXPECT_EQ(late->parent, panel);
  EXPECT_EQ(DyingGadgetCount(), 2);
  FlushDestroyedGadgets();  // ASan: neither is touched after its deletion
  EXPECT_EQ(DyingGadgetCount(), 0);
}

// The dialog is destroyed only through its parent. The flush must still drop it from the modal
// stack and clear the capture and hover pointers.
TEST_F(UiTest, ModalGadgetDestroyedWithItsParentLeavesNoStackEntry) {
  Probe* screenPanel = add(root, "screen", {0, 0, 640, 480});
  Probe* dialog = add(screenPanel, "dialog", {100, 100, 300, 200});
  app->PushModal(dialog);
  app->capture = dialog;
  app->hover = dialog;
  screenPanel->Destroy();
  FlushDestroyedGadgets();
  EXPECT_TRUE(app->modalStack.empty());
  EXPECT_EQ(app->capture, nullptr);
  EXPECT_EQ(app->hover, nullptr);
  // Clicks go to the root again, not to freed memory.
  EXPECT_EQ(app->GadgetAt(150, 150), root);
}

// back and front share the same 100x100 rectangle, and front is added before back in sibling
// order, so while shown it hides back completely.
TEST_F(UiTest, ShownFrontSiblingOccludesAndInvalidationIsOncePerFrame) {
  Probe* back = add(root, "back", {0, 0, 100, 100});
  Probe* front = new Probe("front");
  root->AddChildFront(front);
  front->SetRect({0, 0, 100, 100});
  front->Show(true);
  nextFrame();
  back->InvalidateOnce(true);
  EXPECT_TRUE(dirtyRects().empty()) << "covered by a shown front sibling";

  front->Show(false);
  nextFrame();
  // Two invalidations in one frame still yield a single rectangle.
  back->InvalidateOnce(true);
  back->InvalidateOnce(true);
  const auto rects = dirtyRects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].right, 100);
  // A partly covering sibling leaves the rest.
  front->SetRect({0, 0, 50, 100});
  front->Show(true);
  nextFrame();
  // front now covers x 0 to 50, so the part of back left to redraw starts at x 50.
  back->InvalidateOnce(true);
  const auto rest = dirtyRects();
  ASSERT_EQ(rest.size(), 1u);
  EXPECT_EQ(rest[0].left, 50);
}

// The child spans 80 to 160 inside a panel ending at 100, so the opaque panel cuts the dirty
// rectangle to 100 on both axes. Once the panel is transparent, the child's full right edge of 160
// is kept.
TEST_F(UiTest, InvalidationIsClippedToOpaqueParents) {
  Probe* panel = add(root, "panel", {0, 0, 100, 100});
  Probe* child = add(panel, "child", {80, 80, 160, 160});
  nextFrame();
  child->InvalidateOnce(true);
  auto rects = dirtyRects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].right, 100);
  EXPECT_EQ(rects[0].bottom, 100);
  panel->SetTransparent(true);
  nextFrame();
  child->InvalidateOnce(true);
  rects = dirtyRects();
  ASSERT_EQ(rects.size(), 1u);
  EXPECT_EQ(rects[0].right, 160);
}

// The panel sits at 10,10 and the button at 10,10 inside it, so the point 30,30 lies at 10,10
// within the button.
TEST_F(UiTest, HitTestPassesDisabledChildrenToTheirParentAndSkipsHiddenSubtrees) {
  Probe* panel = add(root, "panel", {10, 10, 200, 200});
  Probe* button = add(panel, "button", {10, 10, 60, 40});
  EXPECT_EQ(root->HitTest(30, 30), button);
  button->SetEnabled(false);
  EXPECT_EQ(root->HitTest(30, 30), panel);
  button->SetEnabled(true);
  panel->Show(false);
  // Hiding the panel leaves the button's own GF_SHOWN flag set, but IsShown also looks at
  // ancestors. Hit testing skips the hidden subtree, so the root answers.
  EXPECT_TRUE(button->flags & GF_SHOWN);
  EXPECT_FALSE(button->IsShown());
  EXPECT_EQ(root->HitTest(30, 30), root);
}

TEST_F(UiTest, FindByPath) {
  Probe* screenPanel = add(root, "screen", {0, 0, 640, 480});
  Probe* map = add(screenPanel, "map", {0, 0, 100, 100});
  Probe* list = add(screenPanel, "list", {0, 0, 100, 100});
  Probe* item = add(list, "item", {0, 0, 10, 10});
  // The nameless child sits under list while the lookups run; no case names it.
  Probe* unnamed = add(list, nullptr, {0, 0, 10, 10});
  struct Case {
    Gadget* from;
    const char* path;
    const char* cls;
    Gadget* want;
  } cases[] = {
      {item, "^", nullptr, list},
      {root, "^", nullptr, root},
      {root, "^^.^", nullptr, root},
      {item, "^^map", nullptr, map},
      {root, "screen.list.item", nullptr, item},
      {root, ".screen.list", nullptr, list},
      {root, "scr.list", nullptr, list},       // a non-final element may be a prefix
      {root, "screen.lis", nullptr, nullptr},  // the last one may not
      {root, "screen.list.", nullptr, list},
      {root, "screen.list.item", "Gadget", item},
      {root, "screen.list.item", "Button", nullptr},
      {root, "nothing", nullptr, nullptr},
      {list, "", nullptr, list},
  };
  // In the cases, '^' moves to the parent and stays put at the root, and '.' separates names, with
  // leading and trailing dots allowed. cls filters the result by class, and an empty path returns
  // the starting gadget.
  for (const Case& c : cases) {
    EXPECT_EQ(c.from->FindByPath(c.path, c.cls), c.want) << c.path;
  }
  (void)unnamed;
}

TEST_F(UiTest, ClassNamesAnswerForTheClassAndItsBases) {
  EXPECT_TRUE(root->IsA("RootGadget"));
  EXPECT_TRUE(root->IsA("Gadget"));
  EXPECT_FALSE(root->IsA("Button"));
  ClickMemo click(root, 1);
  EXPECT_TRUE(click.IsA("ClickMemo"));
  EXPECT_TRUE(click.IsA(ClickMemo::kClassName));
  EXPECT_FALSE(click.IsA("MouseUpMemo"));
}

TEST_F(UiTest, GroupsAndFocus) {
  Probe* a = add(root, "a", {0, 0, 10, 10});
  Probe* b = add(root, "b", {0, 0, 10, 10});
  Probe* c = add(root, "c", {0, 0, 10, 10});
  b->JoinGroup(a);
  c->JoinGroup(a);
  EXPECT_EQ(a->groupNext, b);
  EXPECT_EQ(b->groupNext, c);
  EXPECT_EQ(c->groupNext, a);
  c->JoinGroup(b);  // already in the ring: moved, never knotted
  int n = 1;
  // The n < 10 bound stops the walk if the ring were knotted; three members give n of 3.
  for (Gadget* g = a->groupNext; g != a && n < 10; g = g->groupNext) n++;
  EXPECT_EQ(n, 3);
  // Joining nullptr leaves b alone in a ring of its own.
  b->JoinGroup(nullptr);
  EXPECT_EQ(b->groupNext, b);

  EXPECT_TRUE(b->SetFocus());
  EXPECT_TRUE(b->HasFocus());
  EXPECT_FALSE(a->HasFocus());
  // Destroy clears the parent's focusedChild, and a dying gadget refuses focus.
  b->Destroy();
  EXPECT_EQ(root->focusedChild, nullptr);
  EXPECT_FALSE(b->SetFocus());
  FlushDestroyedGadgets();
  // After the flush, a and c remain in the group, so the ring is two members long.
  EXPECT_EQ(a->groupNext->groupNext, a);
}

// The bevel spans 1,1 to 11,11 with edge width 2. Rows and columns 1 and 2 take the light colour
// on the top and left, 9 and 10 take the dark colour on the bottom and right, and 11 stays
// outside. At the top-right and bottom-left corners the outer pixel is light.
TEST_F(UiTest, BevelPaintsItsFourEdges) {
  ZVGDC* dc = ZVG_createMemoryDC(12, 12, 32, nullptr);
  ASSERT_NE(dc, nullptr);
  ZVG_makeCurrentDC(dc);
  ZVG_setColor(0);
  ZVG_fillRectClipped(0, 0, 12, 12);
  Gfx::Bevel(1, 1, 11, 11, 0x0000FF, 0x00FF00, 2);  // light red, dark green
  // Expected colours are read back from the DC rather than taken from the arguments, so the check
  // does not depend on how the 32-bit pixel format stores them. EXPECT_NE makes sure the two edges
  // differ.
  const ZVGColor light = ZVG_getPixel(1, 1);
  const ZVGColor dark = ZVG_getPixel(10, 10);
  EXPECT_NE(light, dark);
  struct P {
    int x, y;
    char want;  // 'l' light, 'd' dark, '0' untouched
  } pixels[] = {
      {1, 1, 'l'},  {10, 1, 'l'},  {1, 10, 'l'},  {2, 2, 'l'}, {9, 2, 'l'}, {2, 9, 'l'},
      {2, 10, 'd'}, {10, 2, 'd'},  {10, 10, 'd'}, {3, 9, 'd'}, {9, 3, 'd'}, {9, 9, 'd'},
      {0, 0, '0'},  {11, 11, '0'}, {3, 3, '0'},   {5, 5, '0'},
  };
  for (const P& p : pixels) {
    const ZVGColor got = ZVG_getPixel(p.x, p.y);
    const ZVGColor want = p.want == 'l' ? light : p.want == 'd' ? dark : ZVGColor{0};
    EXPECT_EQ(got, want) << p.x << "," << p.y;
  }
  // The screen DC is made current again before the memory DC is destroyed.
  ZVG_makeCurrentDC(screen);
  ZVG_destroyDC(dc);
}

}  // namespace
