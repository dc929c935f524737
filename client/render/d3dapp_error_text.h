// Texts of DirectDraw and Direct3D result codes for the framework's error
// messages.
#pragma once

#include <cstdint>

// A fixed English sentence (or, for Direct3D codes, the code's name);
// "Unrecognized error value." for a code not in the table.
const char* D3DAppErrorText(uint32_t code);
