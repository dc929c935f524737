// Binding the 3D device libraries: each is loaded by file name and every
// name of its list is looked up into a table, all or nothing. The back end
// and the front end's video set-up call the libraries only through these
// tables.
#pragma once

#include <array>

#include "platform/glide/glide_api.h"
#include "platform/os/library.h"

template <size_t N>
struct GlideBinding {
  platform::Library module = nullptr;
  std::array<platform::LibraryProc, N> procs{};
};

extern GlideBinding<platform::glide::kGlide3Names.size()> gGlide3;
extern GlideBinding<platform::glide::kGlide2Names.size()> gGlide2;

// Loads the library and binds its names in list order; false when the
// library is missing or at the first name it lacks (the names bound before
// it keep their values).
bool LoadGlide3();
bool LoadGlide2();

// The bound entry point of a name, as its type:
// glide3Proc<Gr3GetFn>(glide3Index("_grGet@12")). The name is checked
// against the list when the program is built.
consteval size_t glide3Index(std::string_view name) {
  const size_t i = platform::glide::nameIndex(platform::glide::kGlide3Names, name);
  if (i == platform::glide::kGlide3Names.size()) throw "not a name of the list";
  return i;
}
consteval size_t glide2Index(std::string_view name) {
  const size_t i = platform::glide::nameIndex(platform::glide::kGlide2Names, name);
  if (i == platform::glide::kGlide2Names.size()) throw "not a name of the list";
  return i;
}
template <typename Fn>
Fn* glide3Proc(size_t index) {
  return reinterpret_cast<Fn*>(gGlide3.procs[index]);
}
template <typename Fn>
Fn* glide2Proc(size_t index) {
  return reinterpret_cast<Fn*>(gGlide2.procs[index]);
}
