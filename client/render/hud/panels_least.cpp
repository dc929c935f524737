/*
 * Defines the eight global cockpit panel objects and gives each its least-layer behaviour. Init
 * and the input and view methods only report their call through leastLayerCall. Draw blits with a
 * value that depends on the panel, on whether the Glide renderer is chosen and, for two panels, on
 * the chipset the Direct back end reports. TargetHud and ScoreHud first set their screen row from
 * ScreenHeight, and TargetHud and PowerHud blit only while shown_ is set.
 */
#include "client/render/hud/panels_least.h"

#include "client/core/least_layer.h"
#include "client/render/direct.h"
#include "client/render/hud/hud_world.h"
#include "client/render/renderer.h"

StatusHud gStatusHud;
ModsHud gModsHud;
ReticuleHud gReticuleHud;
PlannerHud gPlannerHud;
TargetHud gTargetHud;
ScoreHud gScoreHud;
DebugHud gDebugHud;
PowerHud gPowerHud;

namespace {
// True only under the Direct renderer when it reports chipset 6; StatusHud and ModsHud then blit
// with a different value.
bool chipset6() {
  return !GlideRendererChosen() && DirectGetChipset() == 6;
}
// The blit value for panels that differ only by renderer: every bit set under Glide, the top bit
// clear otherwise.
uint32_t glideOpaque() {
  return GlideRendererChosen() ? 0xFFFFFFFFu : 0x7FFFFFFFu;
}
}  // namespace

void StatusHud::Init(int32_t) {
  leastLayerCall("StatusHud::Init");
}
void StatusHud::Draw() {
  BlitRows(chipset6() ? 0x1FFFFFFFu : 0xF0FFFFFFu, pictureHeight_);
}

void ModsHud::Init(int32_t) {
  leastLayerCall("ModsHud::Init");
}
void ModsHud::Draw() {
  Blit(chipset6() ? 0x3FFFFFFFu : 0xFFFFFFFFu);
}
int32_t ModsHud::HandleKey(int32_t key) {
  return leastLayerCall("ModsHud::HandleKey", key);
}
void ModsHud::SetBayList(int32_t) {
  leastLayerCall("ModsHud::SetBayList");
}

void ReticuleHud::Init(int32_t) {
  leastLayerCall("ReticuleHud::Init");
}
void ReticuleHud::Draw() {
  Blit(0xF0FFFFFFu);
}

void PlannerHud::Init(int32_t) {
  leastLayerCall("PlannerHud::Init");
}
void PlannerHud::Draw() {
  Blit(glideOpaque());
}
void PlannerHud::HandleInput(int32_t) {
  leastLayerCall("PlannerHud::HandleInput");
}
void PlannerHud::ResetView() {
  leastLayerCall("PlannerHud::ResetView");
}
void PlannerHud::ScaleUp() {
  leastLayerCall("PlannerHud::ScaleUp");
}
void PlannerHud::ScaleDown() {
  leastLayerCall("PlannerHud::ScaleDown");
}
bool PlannerHud::PickPoint(int32_t*, int32_t*) const {
  // Passes 0 as the argument and is true only when leastLayerCall returns nonzero; x and z are
  // left untouched.
  return leastLayerCall("PlannerHud::PickPoint", 0) != 0;
}

void TargetHud::Init(int32_t) {
  leastLayerCall("TargetHud::Init");
}
void TargetHud::Draw() {
  // The row is set before the target check, so it holds even on frames that draw nothing.
  setScreenY(ScreenHeight - 128);
  // Without a current target (-1) the panel is hidden, and shown_ stays false until something sets
  // it again.
  if (hudWorld().CurrentTarget() == -1) {
    shown_ = false;
    return;
  }
  if (shown_) Blit(glideOpaque());
}

void ScoreHud::Init(int32_t) {
  leastLayerCall("ScoreHud::Init");
}
void ScoreHud::Draw() {
  setScreenY(ScreenHeight - 256);
  Blit(glideOpaque());
}

void DebugHud::Init(int32_t) {
  leastLayerCall("DebugHud::Init");
}
void DebugHud::Draw() {
  Blit(0x7FFFFFFFu);
}

void PowerHud::Init(int32_t, int32_t) {
  leastLayerCall("PowerHud::Init");
}
void PowerHud::Draw() {
  if (shown_) Blit(0xFFFFFFFFu);
}
