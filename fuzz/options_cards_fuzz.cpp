// Reads arbitrary bytes as "vidcards.dat" and lists the cards.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "frontend/options/video_cards.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  VideoCardDatabase db;
  db.LoadText(data, size);
  size_t listed = 0;
  // The walk ends at the end-card name; each listed name must be found again by name, and listing
  // more cards than the database holds aborts, so a walk that repeats is caught.
  for (VideoCardInfo c = db.First(); c.GetName() != kEndCardName; c = db.Next()) {
    if (!db.FindByName(c.GetName())) std::abort();
    if (++listed > db.Cards().size()) std::abort();
  }
  return 0;
}
