// The width of a message line in the units GameMessage wraps by. The HUD's
// message window gives its font's pixel widths when it is built, so that a
// long message goes on over further lines of the window instead of losing
// its end at the window's edge; until then widths are counted in
// characters.
#pragma once

#include <cstdint>

using MessageMeasure = int32_t (*)(const char* text);
// Null: characters again.
void SetMessageMeasure(MessageMeasure measure);
