/*
 * Scrolls the credit pages upward as one strip that starts at the offset y, loading each page file
 * only when it is needed. Tick first waits until the frame times look steady, or for at most two
 * seconds. It then turns the time it has gathered into 100 ms steps. Each step moves the strip up
 * 2 pixels and, once the current page's bottom has risen above 620, moves on to the next page.
 * After the last page it asks the switcher to fade the music and sets finished. A key or mouse
 * release sets skipping: the strip stops moving and each later step passes one page at once.
 */
#include "frontend/screens/credits_screen.h"

#include <algorithm>
#include <cstdio>

#include "client/util/random.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/screens/screen_switcher.h"
#include "frontend/ui/bitmap_cache.h"
#include "frontend/ui/gfx_facade.h"

namespace {

// However the frame times run, the scroll starts after this long.
constexpr int32_t kLongestWaitMs = 2000;
// A stall is caught up on at most this much at once.
constexpr int32_t kLongestCatchUpMs = 60000;

}  // namespace

const char* const CreditsScreen::kClassName = "CreditsScreen";

// The image and flag are ignored; the screen always covers 800x600 from the origin.
CreditsScreen::CreditsScreen(const char* name, const char* image, int32_t flag) : Gadget(name) {
  (void)image;
  (void)flag;
  MoveTo(0, 0);
  SetSize(800, 600);
  Show(true);
}

CreditsScreen::~CreditsScreen() = default;

bool CreditsScreen::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* CreditsScreen::ClassName() const { return kClassName; }

void CreditsScreen::loadPage(int32_t index) {
  char name[32];
  // Index 3 gives "credits03.bmp"; a null entry is treated as height 0 by PageHeight and Draw.
  std::snprintf(name, sizeof name, "credits%02d.bmp", index);
  pages.emplace_back(Gfx::LoadBitmap(name, 0));
}

int32_t CreditsScreen::PageHeight(int32_t index) const {
  if (index < 0 || size_t(index) >= pages.size() || !pages[size_t(index)]) return 0;
  return pages[size_t(index)]->Height();
}

// The first run plays special track 0 and marks the credits as played; later runs pick track 0 or
// 1 at random.
void CreditsScreen::Start() {
  SetFocus();
  if (pages.empty()) loadPage(0);
  FrontEndApp* fe = GetFrontEnd();
  if (!fe) return;
  trackAtStart = fe->CurrentMusicTrack();
  if (fe->CreditsPlayed()) {
    fe->PlaySpecialTrack(randomNext() % 2);
  } else {
    fe->PlaySpecialTrack(0);
    fe->SetCreditsPlayed(true);
  }
  fe->SetBitmapCursor(true);
}

void CreditsScreen::Draw(const ZVGRect& clip) {
  Gfx::SetColor(19, 20, 22);
  Gfx::FillRect(clip.left, clip.top, clip.right, clip.bottom);
  // The pages stack downward from y, each starting where the one before ended; 64-bit sums keep a
  // far scroll from overflowing.
  int64_t top = y;
  for (const auto& page : pages) {
    const int32_t height = page ? page->Height() : 0;
    const int64_t bottom = top + height;
    if (page && bottom > 0 && bottom > clip.top && top < clip.bottom) {
      Gfx::DrawBitmap(page.get(), x, int32_t(top), false);
    }
    top = bottom;
    // Once a page starts below the clip, no later page can show, so the loop ends.
    if (top >= clip.bottom) break;
  }
}

void CreditsScreen::step() {
  if (!skipping) y -= 2;
  if (!finished) {
    // Example: y 610, heightAbove 0 and page 0 1000 high give 1610, so 496 steps (about 50 s) pass
    // before page 1 follows.
    const int64_t bottom = int64_t(y) + heightAbove + PageHeight(currentPage);
    if (skipping || bottom < 620) {
      if (currentPage == kPages - 1) {
        if (ScreenSwitcher* s = GetSwitcher()) s->FadeMusicThen(7);
        finished = 1;
      } else {
        heightAbove += PageHeight(currentPage);
        currentPage++;
        // Loads the next page only if it is not loaded yet and is within kPages.
        if (int32_t(pages.size()) == currentPage && currentPage < kPages) loadPage(currentPage);
      }
    }
  }
}

void CreditsScreen::Tick(uint32_t elapsedMs) {
  Gadget::Tick(elapsedMs);
  // A long stall is clipped to 60000 ms, and clockMs never holds more than that.
  const int32_t elapsed = int32_t(std::min<uint32_t>(elapsedMs, kLongestCatchUpMs));
  clockMs = std::min(clockMs + elapsed, kLongestCatchUpMs);
  if (!scrolling) {
    // The last five frame times sit in a ring. Each slot starts at 9999, so largest stays high
    // until five real frames have come in.
    frameSamples[size_t(sampleIndex)] = elapsed;
    sampleIndex = (sampleIndex + 1) % 5;
    int64_t sum = 0;
    int32_t count = 0, largest = 0;
    for (int32_t s : frameSamples) {
      largest = std::max(largest, s);
      if (s != 0) {
        sum += s;
        count++;
      }
    }
    averageFrameMs = count ? int32_t(sum / count) : 0;
    waitedMs = std::min(waitedMs + elapsed, kLongestWaitMs);
    // Zero samples are left out of the average but still count for largest; waitedMs reaching 2000
    // starts the scroll anyway.
    const bool steady = averageFrameMs < 100 && largest < 50;
    if (!steady && waitedMs < kLongestWaitMs) return;
    clockMs = 0;
    scrolling = 1;
  }
  bool moved = false;
  // The test is strictly greater: 250 ms gives two steps and leaves 50, while exactly 100 waits
  // for the next tick.
  while (clockMs > 100) {
    step();
    clockMs -= 100;
    moved = true;
  }
  if (moved) InvalidateOnce(true);
}

void CreditsScreen::OnKeyUp(const KeyEvent& key) {
  Gadget::OnKeyUp(key);
  skipping = 1;
}

void CreditsScreen::OnMouseUp(int32_t mx, int32_t my, int32_t buttons) {
  Gadget::OnMouseUp(mx, my, buttons);
  skipping = 1;
}
