// .ASE text: compiled into a mesh whose every index lies inside its lists,
// and encoded as a .3DB that the reader takes back.
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "client/render/obj3d/model.h"
#include "tools/model_compiler/model_compiler.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = [] { return std::freopen("/dev/null", "w", stdout) != nullptr; }();
  (void)quiet;
  ModelCompiler model;
  model.ImportASEText(std::string_view(reinterpret_cast<const char*>(data), size), 100.0f, false,
                      nullptr, nullptr);
  if (model.faces.empty()) return 0;
  Model back;
  if (!back.Parse3DB(model.Encode3DB())) __builtin_trap();
  return 0;
}
