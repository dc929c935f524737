// ".PTH" text as "pload" reads it into the path editor.
#include <cstdint>
#include <string_view>

#include "client/ai/path_editor.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PathEditor::Reset();
  PathEditor::LoadText({reinterpret_cast<const char*>(data), size});
  PathEditor::Command("plist");
  PathEditor::Reset();
  return 0;
}
