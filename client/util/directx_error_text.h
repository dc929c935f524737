// Texts of DirectDraw and Direct3D result codes, as the programs' error
// messages show them.
#pragma once

#include <cstdint>

// A fixed English sentence (or, for Direct3D codes, the code's name); null
// for a code not in the table.
const char* DirectXErrorText(uint32_t code);
