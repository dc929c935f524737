// The gadget-tree fixture with data files: generated fonts, pictures and
// clicks in a temporary folder the resource manager searches, and a sound
// output that records what it is asked to do.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/util/slapi.h"
#include "frontend/gfx/draw_state.h"
#include "frontend/gfx/primitives.h"
#include "frontend/ui/bitmap_cache.h"
#include "platform/audio/audio.h"
#include "tests/frontend/ui/ui_fixture.h"
#include "tests/support/temp_dir.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"

namespace uitest {

// Quick samples only; each voice plays until the test stops it.
class RecordingAudio final : public platform::AudioDevice {
 public:
  // Handles start at 1; 0 means a load or copy failed.
  explicit RecordingAudio(std::vector<std::string>* log) : log_(log) {}
  ~RecordingAudio() override {
    // Any voice still loaded when the device goes away is logged as "leaked" with its handle.
    for (auto& [h, v] : voices_) {
      if (v.loaded) log_->push_back("leaked " + std::to_string(h));
    }
  }
  int32_t quickLoad(std::span<const uint8_t> image) override {
    // An image shorter than 4 bytes fails with 0.
    if (image.size() < 4) return 0;
    return add("load");
  }
  // A copy succeeds only for a handle that has been handed out, and gets a new handle.
  int32_t quickCopy(int32_t sample) override { return voices_.count(sample) ? add("copy") : 0; }
  void quickUnload(int32_t h) override {
    // voices_[h] creates an entry for an unknown handle. That entry starts out loaded, so playing
    // a handle that was never handed out also shows up as leaked later.
    voices_[h].loaded = false;
    log_->push_back("unload " + std::to_string(h));
  }
  bool quickPlay(int32_t h, int32_t loops) override {
    voices_[h].playing = true;
    // The log shows the volume set beforehand; a voice starts at volume 0.
    log_->push_back("play " + std::to_string(h) + " loops " + std::to_string(loops) + " volume " +
                    std::to_string(voices_[h].volume));
    return true;
  }
  void quickHalt(int32_t h) override {
    voices_[h].playing = false;
    log_->push_back("halt " + std::to_string(h));
  }
  void quickSetVolume(int32_t h, int32_t volume, int32_t) override { voices_[h].volume = volume; }
  int32_t quickStatus(int32_t h) override {
    // A voice reports playing from quickPlay until quickHalt or finishAll.
    return voices_[h].playing ? platform::kSamplePlaying : platform::kSampleDone;
  }
  int32_t quickMsPosition(int32_t) override { return 0; }
  int32_t quickMsLength(int32_t) override { return lengthMs; }
  void quickSetSpeed(int32_t, int32_t) override {}
  void quickSetMsPosition(int32_t h, int32_t ms) override {
    // Only nonzero positions are logged.
    if (ms) log_->push_back("position " + std::to_string(h) + " " + std::to_string(ms));
  }
  // The 3D and CD calls report nothing, failure or 0, and log nothing.
  std::vector<platform::Audio3DProvider> providers3D() override { return {}; }
  int32_t open3DProvider(int32_t) override { return 1; }
  std::string errorText() override { return {}; }
  int32_t allocate3DSample() override { return 0; }
  int32_t openListener() override { return 0; }
  void setListenerPosition(int32_t, float, float, float) override {}
  bool set3DSampleSound(int32_t, int32_t) override { return false; }
  void set3DSamplePosition(int32_t, float, float, float) override {}
  void set3DSampleDistances(int32_t, float, float) override {}
  void set3DSampleLoopCount(int32_t, int32_t) override {}
  void start3DSample(int32_t) override {}
  int32_t status3DSample(int32_t) override { return 0; }
  int32_t cdTracks() override { return 0; }
  bool cdTrackInfo(int32_t, uint32_t*, uint32_t*) override { return false; }
  bool cdPlay(uint32_t, uint32_t) override { return false; }
  void cdStop() override {}

  // What every sample reports as its length.
  int32_t lengthMs = 100;
  // Reading an unknown handle also adds a default voice for it.
  int32_t volumeOf(int32_t h) { return voices_[h].volume; }

  // Every playing voice finishes.
  void finishAll() {
    for (auto& [h, v] : voices_) v.playing = false;
  }

 private:
  struct Voice {
    bool loaded = true;
    bool playing = false;
    int32_t volume = 0;
  };
  int32_t add(const char* what) {
    const int32_t h = next_++;
    // Each new voice starts loaded, stopped and at volume 0.
    voices_[h] = Voice{};
    log_->push_back(std::string(what) + " " + std::to_string(h));
    return h;
  }
  std::vector<std::string>* log_;
  std::map<int32_t, Voice> voices_;
  int32_t next_ = 1;
};

class WidgetTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    // The same generated font is written under all four names, so every font the gadgets load
    // draws 8 pixels a character.
    gfxfix::FontSpec font;  // fixed, 8 pixels a character
    for (const char* name : {"helv11.fnt", "helv15.fnt", "helv22b.fnt", "fix6x12.fnt"}) {
      write(name, gfxfix::windowsFont(font));
    }
    SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
    // Logging goes into the temporary folder; a negative result fails the test.
    ASSERT_GE(SLAPI::LogDirectory(dir.str()), 0);
  }
  void TearDown() override {
    // Cached bitmaps are flushed before the graphics library is shut down, and SLAPI goes last.
    BitmapCache::FlushAll();
    UiTest::TearDown();
    SLAPI::Shutdown();
  }
  // A gadget linked under parent at r (parent coordinates) and shown.
  template <typename T>
  T* put(Gadget* parent, T* g, ZVGRect r) {
    // Like add(), but takes a gadget that is already built, for constructors that don't fit (name,
    // log).
    parent->AddChild(g);
    g->SetRect({parent->absLeft + r.left, parent->absTop + r.top, parent->absLeft + r.right,
                parent->absTop + r.bottom});
    g->Show(true);
    return g;
  }
  void write(const std::string& name, const std::vector<uint8_t>& bytes) {
    dir.write(name, std::string(bytes.begin(), bytes.end()));
  }
  // A solid picture of one colour, with an optional other top-left pixel.
  void writePicture(const std::string& name, int w, int h, gfxfix::Rgb colour, gfxfix::Rgb corner) {
    gfxfix::BmpSpec s;
    s.width = w;
    s.height = h;
    s.bits = 24;
    // Pixels are packed as 0xRRGGBB in the order they come; only index 0 gets corner, and w or h
    // of 0 gives no pixels.
    for (int i = 0; i < w * h; i++) {
      const gfxfix::Rgb c = i == 0 ? corner : colour;
      s.pixels.push_back(uint32_t(c.r) << 16 | uint32_t(c.g) << 8 | c.b);
    }
    write(name, gfxfix::bmpFile(s));
  }
  // The screen's pixel at (x, y) as 0xRRGGBB.
  uint32_t pixel(int32_t x, int32_t y) {
    // Makes the screen current again, in case a test switched DCs, and unpacks the colour with the
    // current DC's pixel format.
    ZVG_makeCurrentDC(screen);
    const ZVGColor c = ZVG_getPixelLocked(x, y);
    uint8_t r, g, b;
    ZVG_unpackColor(&ZVG_dc.pf, c, &r, &g, &b);
    return uint32_t(r) << 16 | uint32_t(g) << 8 | b;
  }
  // Paints the whole screen black, then the tree.
  void paint() {
    ZVG_makeCurrentDC(screen);
    // Resets the viewport and clip to the whole screen, so the black fill covers it all. Whatever
    // the tree doesn't draw reads 0.
    ZVG_setViewport(0, 0, 640, 480);
    ZVG_setClipRect(0, 0, 640, 480);
    ZVG_setColorRGB(0, 0, 0);
    ZVG_fillRectClipped(0, 0, 640, 480);
    app->PaintRegion({0, 0, 640, 480});
  }

  test_support::TempDir dir;
};

// Keeps the memos a gadget receives: "Class sender".
class MemoLog : public Gadget {
 public:
  MemoLog(const char* name, std::vector<std::string>* log) : Gadget(name), log_(log) {}
  bool OnMemo(GadgetMemo& memo) override {
    // A missing sender or sender name leaves an empty name after the space.
    log_->push_back(std::string(memo.ClassName()) + " " +
                    (memo.sender && memo.sender->Name() ? memo.sender->Name() : ""));
    return false;
  }

 private:
  std::vector<std::string>* log_;
};

}  // namespace uitest
