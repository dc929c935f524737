// The sample world's "vidcards.dat", in our own words: three cards, the first
// the one the video page falls back to.
#pragma once

namespace options_data {

const char* sampleVideoCards();

}  // namespace options_data
