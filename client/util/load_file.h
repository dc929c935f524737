// Whole data files, from the resource libraries or loose on disk, with their
// compressed .CMP twins.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

// Loads a file whole into a new buffer, followed by one zero byte; null when
// it cannot be had. *size receives the byte count. With tryCompressed, the
// name's .CMP twin (its last four characters replaced by ".CMP") is tried
// first and decoded; a twin that fails to decode gives null. With
// compressedOnly nothing else is tried. Files come through the resource
// library manager (SLAPI); librariesOnly keeps the plain file to the
// libraries, while the twin is looked for in directories and libraries alike.
std::unique_ptr<uint8_t[]> LoadFile(std::string_view name, int32_t* size, bool tryCompressed,
                                    bool compressedOnly, bool librariesOnly);

// Whether the resource library manager finds the file.
bool FileExists(std::string_view name);
