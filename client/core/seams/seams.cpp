/*
 * Asks each library's seam check in order, render to script, and returns the first name found.
 */
#include "client/core/seams/seams.h"

const char* MissingSeam() {
  for (const auto missing : {&MissingRenderSeam, &MissingSimSeam, &MissingAiSeam, &MissingHudSeam,
                             &MissingNetSeam, &MissingScriptSeam}) {
    if (const char* name = missing()) return name;
  }
  return nullptr;
}
