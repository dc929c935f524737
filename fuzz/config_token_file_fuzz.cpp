// Whole text files through the tokenizer and the keyword lookup.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "client/util/keyword_table.h"
#include "client/util/token_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // The keyword list ends in a null entry.
  static const char* const kKeywords[] = {"city", "port", "gravity", "FullScreen", nullptr};
  TokenFile file;
  file.OpenMemory(data, size);
  while (int count = file.NextLine()) {
    // The index runs one past count, so Token is asked for a slot beyond the line; null tokens are
    // skipped.
    for (int i = 0; i <= count; ++i) {
      const char* token = file.Token(i);
      if (!token) continue;
      int32_t value = 0;
      KeywordTable::Find(kKeywords, token, &value);
      // A token and its terminator must fit in kTokenSize bytes; this fixed-size copy lets ASan
      // check that.
      char copy[TokenFile::kTokenSize];
      std::memcpy(copy, token, std::strlen(token) + 1);
      StripQuotes(copy);
    }
  }
  return 0;
}
