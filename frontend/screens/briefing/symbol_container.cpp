/*
 * Gadget that owns one map symbol and ties it into the frame's draw and tick passes. Most calls
 * pass straight to the symbol; the leader, path and pan calls reach a symbol only when it reports
 * IsMovable, which PathSymbol overrides. Tick advances the symbol and the container's own age,
 * asks for a redraw, and destroys the gadget once a requested deletion's time has passed.
 */
#include "frontend/screens/briefing/symbol_container.h"

#include <algorithm>

#include "frontend/gfx/dc.h"
#include "frontend/screens/briefing/zoom_pan_bitmap.h"

const char* const SymbolContainer::kClassName = "SymbolContainer";

SymbolContainer::SymbolContainer(const char* name, std::unique_ptr<MapSymbol> s)
    : Gadget(name), symbol(std::move(s)) {}

bool SymbolContainer::IsA(const char* className) const {
  return ClassNameIs(className, kClassName) || Gadget::IsA(className);
}

const char* SymbolContainer::ClassName() const { return kClassName; }

void SymbolContainer::SetView(const ZVGRect& view, int32_t width, int32_t height) {
  if (symbol) symbol->SetView(view, width, height);
}

std::pair<int32_t, int32_t> SymbolContainer::GetPosition() const {
  return symbol ? std::pair{symbol->GetX(), symbol->GetY()} : std::pair{0, 0};
}

void SymbolContainer::BlinkOn(uint32_t onMs, uint32_t offMs) {
  if (symbol) symbol->BlinkOn(onMs, offMs);
}

void SymbolContainer::BlinkOff() {
  if (symbol) symbol->BlinkOff();
}

void SymbolContainer::SetLeader(const MapSymbol* leader) {
  // The cast rests on IsMovable being true only for PathSymbol and its subclasses.
  if (symbol && symbol->IsMovable()) static_cast<PathSymbol*>(symbol.get())->SetLeader(leader);
}

void SymbolContainer::BreakOff() {
  if (symbol && symbol->IsMovable()) static_cast<PathSymbol*>(symbol.get())->BreakOff();
}

void SymbolContainer::SetPath(const EventPath& path, uint32_t timeMs) {
  if (!symbol || !symbol->IsMovable()) return;
  // The map gadget is found by path; the symbol keeps the pointer for panning and skips panning
  // when it is null.
  auto* map = static_cast<ZoomPanBitmap*>(FindByPath("^^map", ZoomPanBitmap::kClassName));
  static_cast<PathSymbol*>(symbol.get())->SetPath(path, timeMs, map);
}

void SymbolContainer::SetPan(bool on) {
  if (symbol && symbol->IsMovable()) static_cast<PathSymbol*>(symbol.get())->SetPan(on);
}

void SymbolContainer::Delete(bool explode) {
  if (!symbol) return;
  deleting = true;
  if (explode) {
    // With an explosion, removal waits kExplosionMs after the spikes start; without one, the
    // deadline is left as it stands.
    deletionTime = age + kExplosionMs;
    symbol->Explode();
  }
}

void SymbolContainer::Draw(const ZVGRect& clip) {
  if (!symbol) return;
  ZVGRect saved;
  ZVG_getClipRect(&saved);
  // Drawing is clipped to the caller's rectangle cut down to the parent's size, and the previous
  // clip is restored afterwards.
  const int32_t w = parent ? parent->Width() : Width(), h = parent ? parent->Height() : Height();
  ZVG_setClipRect(std::max(clip.left, 0), std::max(clip.top, 0), std::min(clip.right, w),
                  std::min(clip.bottom, h));
  symbol->Draw();
  ZVG_setClipRect(saved.left, saved.top, saved.right, saved.bottom);
}

void SymbolContainer::Tick(uint32_t dt) {
  // A paused container freezes the symbol and its deletion countdown alike.
  if (!symbol || paused) return;
  symbol->Tick(dt);
  InvalidateOnce(true);
  age += dt;
  // Gone from the map: neither drawn nor ticked again, and freed.
  if (deleting && age > deletionTime) Destroy();
}
