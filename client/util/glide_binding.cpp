/*
 * Fills the two Glide binding tables by loading each library and resolving every name of its list
 * in order. Callers check the bool result before using any entry.
 */
#include "client/util/glide_binding.h"

#include <string>

GlideBinding<platform::glide::kGlide3Names.size()> gGlide3;
GlideBinding<platform::glide::kGlide2Names.size()> gGlide2;

namespace {

template <size_t N>
bool bind(GlideBinding<N>& binding, const char* file,
          const std::array<std::string_view, N>& names) {
  // A second call overwrites the stored module handle without freeing the earlier one.
  binding.module = platform::loadLibrary(file);
  if (!binding.module) return false;
  for (size_t i = 0; i < N; ++i) {
    // names[i] is a string_view with no guaranteed terminator, so it is copied into a std::string
    // to get a null-terminated name.
    binding.procs[i] = platform::getProcAddress(binding.module, std::string(names[i]).c_str());
    // Stops at the first missing name. The library stays loaded, and the later table entries keep
    // whatever they held before.
    if (!binding.procs[i]) return false;
  }
  return true;
}

}  // namespace

bool LoadGlide3() {
  return bind(gGlide3, platform::glide::kGlide3File, platform::glide::kGlide3Names);
}

bool LoadGlide2() {
  return bind(gGlide2, platform::glide::kGlide2File, platform::glide::kGlide2Names);
}
