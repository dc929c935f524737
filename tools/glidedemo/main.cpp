// A few frames of the Glide demo scene through the Glide back end over the
// Glide stand-in, shown in a window. With VORANTIS_CAPTURE=<dir> the frames
// land there as PNG files. Exits 0 when every frame was drawn, 1 with a
// message otherwise.
//
//   glidedemo [--frames N] [--glide2]
//
// N frames (default 6); 0 keeps drawing until the window closes.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "client/render/glide/glide.h"
#include "client/render/glide/glide_renderer.h"
#include "platform/glide/glide.h"
#include "platform/os/system.h"
#include "platform/window/window.h"
#include "tools/glidedemo/glide_scene.h"

using namespace platform;

int main(int argc, char** argv) {
  int frames = 6;
  bool version2 = false;
  for (int i = 1; i < argc; ++i) {
    if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
      char* end = nullptr;
      const long n = std::strtol(argv[++i], &end, 10);
      if (!end || *end || n < 0 || n > 1000000) {
        std::fprintf(stderr, "glidedemo: --frames takes a count\n");
        return 1;
      }
      frames = int(n);
    } else if (!std::strcmp(argv[i], "--glide2")) {
      version2 = true;
    } else {
      std::fprintf(stderr, "usage: glidedemo [--frames N] [--glide2]\n");
      return 1;
    }
  }
  glide::registerGlideLibraries(!version2, true);
  glide::setGlideTextureMemory(glide_scene::kTextureMemory);
  registerWindowClass("GlideDemo", 0, &defWindowProc);
  const Rect frame = nonClientInsets(WS_CAPTION | WS_SYSMENU);
  Window window =
      createWindow(0, "GlideDemo", "Glide demo", WS_CAPTION | WS_SYSMENU | WS_VISIBLE,
                   CW_USEDEFAULT, CW_USEDEFAULT, glide_scene::kWidth + frame.left + frame.right,
                   glide_scene::kHeight + frame.top + frame.bottom);
  if (!window) {
    std::fprintf(stderr, "glidedemo: no window\n");
    return 1;
  }
  GlideSetWindow(window);
  GlideUseVersion2(version2);
  GlideSetResolution(0, glide_scene::kWidth, glide_scene::kHeight);
  if (!GlideInit(0, glide_scene::kWidth, glide_scene::kHeight) || !glide_scene::Setup(GlideRenderer::Instance())) {
    std::fprintf(stderr, "glidedemo: the Glide device did not open\n");
    return 1;
  }
  for (int i = 0; frames == 0 || i < frames; ++i) {
    Message m;
    while (peekMessage(m, nullptr, true)) dispatchMessage(m);
    if (!isWindow(window)) break;
    GlideClear(GlideClearColor());
    glide_scene::DrawFrame(GlideRenderer::Instance(), i);
    GlideSwap();
  }
  GlideShutdown();
  if (isWindow(window)) destroyWindow(window);
  return 0;
}
