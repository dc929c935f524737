// The entry points through which the client core reaches the target
// marker, the ray display and the city's buildings.
#pragma once

struct FeedbackEntryPoints;

namespace FeedbackLink {
const FeedbackEntryPoints& EntryPoints();
// The cockpit's direction markers and ladders draw with the HUD.
void InstallCockpitMarkers();
// The first frame's marking of the city's buildings.
void InstallCityMarks();
}  // namespace FeedbackLink
