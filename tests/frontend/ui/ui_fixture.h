// A graphics library with memory DCs and one application whose root covers
// 640 x 480, for tests of the gadget tree and the main loop's pieces.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "frontend/gfx/dc.h"
#include "frontend/gfx/driver.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/region.h"
#include "frontend/gfx/startup.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/game_framework.h"

namespace uitest {

// Opens the library's state to the test.
class TestApp : public GameApp {
 public:
  TestApp() : GameApp("test") {}
  // Points the app at the given framework state, which the fixture passes in before it creates the
  // root.
  void UseFramework(GFState* state) { framework = state; }
};

// Records what happens to it.
class Probe : public Gadget {
 public:
  // log is optional; without one, note() does nothing.
  explicit Probe(const char* name, std::vector<std::string>* log = nullptr)
      : Gadget(name), log_(log) {}
  void Draw(const ZVGRect&) override { draws++; }
  void Tick(uint32_t) override { ticks++; }
  void OnMouseDown(int32_t x, int32_t y, int32_t b) override {
    note("down " + std::to_string(x) + "," + std::to_string(y) + " " + std::to_string(b));
  }
  void OnMouseUp(int32_t, int32_t, int32_t) override { note("up"); }
  void OnMouseEnter() override {
    Gadget::OnMouseEnter();
    note("enter");
  }
  void OnMouseLeave() override {
    Gadget::OnMouseLeave();
    note("leave");
  }
  void OnKeyDown(const KeyEvent& k) override { note("key " + std::to_string(k.virtualKey)); }
  // Counts every memo, destroys itself when destroyOnMemo is set, and returns true only for
  // ClickMemo.
  bool OnMemo(GadgetMemo& memo) override {
    memos++;
    if (destroyOnMemo) Destroy();
    return memo.IsA("ClickMemo");
  }
  void note(const std::string& what) {
    // A gadget without a name logs an entry that starts with the space.
    if (log_) log_->push_back(std::string(Name() ? Name() : "") + " " + what);
  }
  int draws = 0;
  int ticks = 0;
  int memos = 0;
  bool destroyOnMemo = false;

 private:
  std::vector<std::string>* log_;
};

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Shuts the library down and clears its drivers and mode table first, so nothing left from an
    // earlier test carries over.
    ZVG_exit();
    ZVG_unregisterAllDrivers();
    ZVG_resetModeTable();
    ASSERT_TRUE(ZVG_initCore("."));
    ZVG_registerPackedDrivers();
    // A 640 x 480, 32-bit memory DC serves as both the display and the draw surface, with no back
    // buffer, so drawing lands straight in the memory that tests read.
    screen = ZVG_createMemoryDC(640, 480, 32, nullptr);
    ASSERT_NE(screen, nullptr);
    ZVG_makeCurrentDC(screen);
    app = std::make_unique<TestApp>();
    app->appFlags |= APP_ACTIVE;
    app->width = 640;
    app->height = 480;
    GF_state().displayDC = GF_state().drawDC = screen;
    GF_state().backDC = nullptr;
    app->UseFramework(&GF_state());
    app->root = app->CreateRootGadget();
    app->root->SetRect({0, 0, 640, 480});
    app->root->Show(true);
    root = app->root;
  }
  void TearDown() override {
    // The app goes first, and the flush then frees any gadgets whose destruction was deferred. The
    // DC pointers are cleared before the library shuts down.
    app.reset();
    FlushDestroyedGadgets();
    GF_state().displayDC = GF_state().drawDC = GF_state().backDC = nullptr;
    ZVG_exit();
    ZVG_unregisterAllDrivers();
    ZVG_resetModeTable();
  }

  // A shown child of parent at (x, y) in parent coordinates.
  template <typename T = Probe>
  T* add(Gadget* parent, const char* name, ZVGRect r, std::vector<std::string>* log = nullptr) {
    // T must take (name, log). r is relative to the parent and is made absolute by adding the
    // parent's absLeft and absTop.
    auto* g = new T(name, log);
    parent->AddChild(g);
    g->SetRect({parent->absLeft + r.left, parent->absTop + r.top, parent->absLeft + r.right,
                parent->absTop + r.bottom});
    g->Show(true);
    return g;
  }

  // Starts a new frame with nothing dirty.
  void nextFrame() {
    GameApp::AdvanceFrame();
    // Frees the old dirty region and sets dirty to null, so dirtyRects() reports only what the new
    // frame marks.
    if (app->dirty) ZVG_freeRegion(app->dirty);
    app->dirty = nullptr;
  }

  // The rectangles of the dirty region.
  std::vector<ZVGRect> dirtyRects() {
    std::vector<ZVGRect> out;
    if (!app->dirty) return out;
    ZVG_traverseRegionContext(app->dirty, &out, [](void* c, const ZVGRect* r) {
      // Empty rectangles in the region are skipped.
      if (r->left < r->right && r->top < r->bottom) {
        static_cast<std::vector<ZVGRect>*>(c)->push_back(*r);
      }
    });
    return out;
  }

  std::vector<std::string> log;
  ZVGDC* screen = nullptr;
  std::unique_ptr<TestApp> app;
  Gadget* root = nullptr;
};

}  // namespace uitest
