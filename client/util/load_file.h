// Whole data files, from the resource libraries or loose on disk, with their
// compressed .CMP twins.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

// Loads a file whole into a new buffer; null when it cannot be had. *size
// receives the byte count.
std::unique_ptr<uint8_t[]> LoadFile(std::string_view name, int32_t* size, bool tryCompressed,
                                    bool compressedOnly, bool librariesOnly);

// Whether the file can be opened.
bool FileExists(std::string_view name);
