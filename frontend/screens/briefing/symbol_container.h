// One map symbol's gadget: a child of the briefing map covering all of it,
// which ticks and draws its symbol, hands it the map's view and carries out
// its deletion, at once or after the symbol's explosion.
#pragma once

#include <cstdint>
#include <memory>
#include <utility>

#include "frontend/screens/briefing/map_symbol.h"
#include "frontend/ui/gadget.h"

class SymbolContainer : public Gadget {
 public:
  static const char* const kClassName;
  static constexpr uint32_t kExplosionMs = 500;

  // The container owns the symbol, which may be null (it then draws and
  // does nothing).
  SymbolContainer(const char* name, std::unique_ptr<MapSymbol> symbol);
  bool IsA(const char* className) const override;
  const char* ClassName() const override;
  void Draw(const ZVGRect& clip) override;
  void Tick(uint32_t dt) override;

  void SetView(const ZVGRect& view, int32_t width, int32_t height);
  std::pair<int32_t, int32_t> GetPosition() const;
  void BlinkOn(uint32_t onMs, uint32_t offMs);
  void BlinkOff();
  void SetLeader(const MapSymbol* leader);
  void BreakOff();
  void SetPath(const EventPath& path, uint32_t timeMs);
  void SetPan(bool on);
  // Without an explosion the container goes on its next tick; with one,
  // 500 ms of its own (paused) time later.
  void Delete(bool explode);

  MapSymbol* Symbol() const { return symbol.get(); }
  bool IsPaused() const { return paused; }
  void SetPaused(bool on) { paused = on; }

  std::unique_ptr<MapSymbol> symbol;
  bool paused = false;
  bool deleting = false;
  uint32_t age = 0;
  uint32_t deletionTime = 0;
};
