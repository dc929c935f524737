/*
 * A full-screen picture that asks the application to quit on any key release or mouse release, or
 * once more than 120000 ms of ticks have added up.
 */
#include "frontend/screens/final_screen.h"

#include "frontend/ui/game_app.h"

namespace {

// Does nothing when there is no application.
void quit() {
  if (GameApp* app = GetFrontEndApp()) app->Quit();
}

}  // namespace

const char* const FinalScreen::kClassName = "FinalScreen";

FinalScreen::FinalScreen(const char* name, const char* image, bool transparent)
    : StaticBitmap(name, image, transparent) {
  MoveTo(0, 0);
  SetSize(800, 600);
  Show(true);
}

bool FinalScreen::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || StaticBitmap::IsA(className);
}

const char* FinalScreen::ClassName() const {
  return kClassName;
}

void FinalScreen::Tick(uint32_t ms) {
  elapsedMs += ms;
  if (elapsedMs > 120000) quit();
}

void FinalScreen::OnKeyUp(const KeyEvent& key) {
  StaticBitmap::OnKeyUp(key);
  quit();
}

void FinalScreen::OnMouseUp(int32_t x, int32_t y, int32_t buttons) {
  StaticBitmap::OnMouseUp(x, y, buttons);
  quit();
}
