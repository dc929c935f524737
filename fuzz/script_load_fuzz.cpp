// A script file of arbitrary bytes: parsing either refuses it or gives a
// memory of exactly the declared size, which the verifier then walks.
#include <cstddef>
#include <cstdint>

#include "client/script/script_file.h"
#include "client/script/script_verifier.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ScriptFile file;
  if (!parseScriptFile({data, size}, file)) return 0;
  if (file.memory.size() != file.memoryWords || file.imageWords > file.memoryWords ||
      file.stackWords == 0)
    __builtin_trap();
  for (uint32_t special : file.specials)
    if (special >= file.memoryWords) __builtin_trap();
  verifyScript(file.memory, file.stackWords);
  return 0;
}
