/*
 * Sends fatal errors to the routine installed by SetRenderFatal, or else reports to standard error
 * and exits with code 1.
 */
#include "client/render/render_fatal.h"

#include <cstdio>

#include "platform/os/system.h"

namespace {
RenderFatalFn gFatal = nullptr;
}

void SetRenderFatal(RenderFatalFn fn) {
  gFatal = fn;
}

void RenderFatal(const char* shortText, const char* detail, const char* sourceFile, int line) {
  if (gFatal) {
    gFatal(shortText, detail, sourceFile, line);
    // If the installed routine returns, RenderFatal returns too, which is why callers such as
    // VisTest::Alloc still return after it.
    return;
  }
  // A null detail prints as "fatal" and a null file as nothing.
  std::fprintf(stderr, "%s (%s, line %d)\n", detail ? detail : "fatal", sourceFile ? sourceFile : "",
               line);
  platform::exitProcess(1);
}
