// Applies arbitrary bytes as a campaign file to a fresh campaign over a
// catalogue taken from the input, then saves it, reads the save back and
// writes the client's squad file. The first two bytes give the
// catalogue's length.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  SetPlayerDebugHook([](const char*) {});
  const size_t catalogueSize = std::min(size - 2, size_t(data[0] | data[1] << 8));
  CampaignState state;
  state.catalogue.Parse({data + 2, catalogueSize});
  state.catalogueLoaded = true;
  const char* text = reinterpret_cast<const char*>(data + 2 + catalogueSize);
  const size_t textSize = size - 2 - catalogueSize;
  state.ReadCampaignText(text, textSize, data[0] & 1, data[1] & 1);
  for (int32_t i = 0; i < kPodSlots; i++) {
    if (state.PodSlot(i).TotalCount() < 0) std::abort();
  }
  const std::string save = state.CampaignSaveText("fuzz");
  (void)state.ClientLoadoutText();
  CampaignState again;
  again.catalogue.Parse({data + 2, catalogueSize});
  again.catalogueLoaded = true;
  again.ReadCampaignText(save.data(), save.size(), false);
  (void)again.CampaignSaveText("fuzz");
  return 0;
}
