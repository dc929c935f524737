// Sound files come from resource libraries that anyone can edit: decoding
// must refuse whatever is broken, and whatever decodes must be a sound the
// mixer can take.
#include <cstdint>
#include <cstdlib>
#include <span>

#include "platform/audio/wav.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto pcm = platform::decodeWav(std::span<const uint8_t>(data, size));
  if (!pcm) return 0;
  const bool shape = (pcm->channels == 1 || pcm->channels == 2) &&
                     (pcm->bits == 8 || pcm->bits == 16) && pcm->rate > 0 && !pcm->data.empty() &&
                     pcm->data.size() % pcm->frameBytes() == 0;
  if (!shape) std::abort();
  return 0;
}
