// Glide libraries for tests: every name of both lists, the ones the back
// end calls recording each call as a line "grName arg arg ...". Vertex
// pointers into `vertexBase` are written as "v<index>".
#pragma once

#include <string>
#include <vector>

#include "client/render/glide/glide.h"

namespace recording_glide {

struct Answers {
  uintptr_t context = 1;  // what the newer window open returns
  int32_t opened = 1;     // what the older one returns
  int32_t fogEntries = 64;
  uint32_t minAddress = 0, maxAddress = 4u << 20;
};

inline std::vector<std::string> calls;
inline Answers answers;
inline const GlideVertex* vertexBase = nullptr;
inline size_t vertexCount = 0;

// Registers both libraries (or only the listed ones) and clears the record.
void install(bool glide3 = true, bool glide2 = true);
// The calls whose line starts with `prefix`.
std::vector<std::string> matching(const std::string& prefix);

}  // namespace recording_glide
