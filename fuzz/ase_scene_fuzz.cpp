// .ASE text: compiled into a mesh whose every index lies inside its lists
// and whose objects hold no more than the text declares room for, and
// encoded as a .3DB that the reader takes back.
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
  // The objects' lists together never declare more than the text holds.
  size_t declared = 0;
  for (const ModelImportObject& o : model.objects)
    declared += o.vertices.size() + o.faces.size() + o.uvs.size() / 2 + o.colours.size();
  if (declared > size / 8) __builtin_trap();
  if (model.faces.empty()) return 0;
  Model back;
  if (!back.Parse3DB(model.Encode3DB())) __builtin_trap();
  return 0;
}
