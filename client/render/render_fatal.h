// The renderer's way into the client's one fatal-shutdown routine, which
// lives above it: the client core installs it at start-up.
#pragma once

using RenderFatalFn = void (*)(const char* shortText, const char* detail, const char* sourceFile,
                               int line);

void SetRenderFatal(RenderFatalFn fn);
// Calls the installed routine; without one, prints the detail and ends the
// process with code 1.
void RenderFatal(const char* shortText, const char* detail, const char* sourceFile, int line);
