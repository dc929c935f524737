/*
 * Builds a single constant table of function pointers to the target marker, the ray display and
 * two small wrappers around the city's buildings. EntryPoints() hands this table out by reference.
 */
#include "client/sim/feedback_link.h"

#include "client/core/sim_least.h"
#include "client/sim/city_buildings.h"
#include "client/sim/info_box.h"
#include "client/sim/ray_display.h"

namespace FeedbackLink {
namespace {

bool cityPresent() {
  return TheCityBuildings().Present();
}
void cityUpdate() {
  TheCityBuildings().Update();
}

constexpr FeedbackEntryPoints kEntryPoints{
    &TargetMarker::Create, &TargetMarker::Step, &TargetMarker::Update, &RayDisplay::Expire,
    &RayDisplay::Draw,     &cityPresent,        &cityUpdate};

}  // namespace

const FeedbackEntryPoints& EntryPoints() {
  return kEntryPoints;
}

}  // namespace FeedbackLink
