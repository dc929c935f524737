// The viewed pod's condition without text: the status panel at the bottom
// centre and the reticule at the screen's centre copy their pictures
// through a 256-entry colour table, and each gauge is a run of consecutive
// palette indexes the artist painted, one per step, that the table lights,
// dims or darkens by the pod's status values.
#pragma once

#include <cstdint>
#include <memory>

#include "client/core/pod_status_record.h"
#include "client/hud/hud_surface.h"

class StatusHud : public HudSurface {
 public:
  void Init(int32_t refreshInterval);
  void Update() override;
  void Draw() override;

  // The table every update starts from.
  static void BuildBaseTable(uint8_t table[256]);
  static void SetGauge(uint8_t table[256], int32_t runStart, int32_t runLength, int32_t percent,
                       bool smooth);
  static void SetPairGauge(uint8_t table[256], int32_t first, int32_t second);
  // Fills every gauge of the panel from a status record.
  static void FillGauges(uint8_t table[256], const PodStatusRecord& status);
  // The picture (tests and benchmarks).
  void SetPicture(std::unique_ptr<uint8_t[]> pixels, int32_t width, int32_t height);

 protected:
  int32_t pictureWidth_ = 0;
  int32_t pictureHeight_ = 0;
};

class ReticuleHud : public HudSurface {
 public:
  void Init(int32_t refreshInterval);
  void Update() override;
  void Draw() override;

  static int32_t Shade(int32_t value, int32_t base, int32_t steps);
  const uint8_t* table() const { return table_; }

 protected:
  int32_t pictureWidth_ = 0;
  int32_t pictureHeight_ = 0;
  uint8_t table_[256] = {};
};

extern StatusHud gStatusHud;
extern ReticuleHud gReticuleHud;
