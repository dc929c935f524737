// meshview NAME [frames [distance]]: loads NAME through the 3D object
// loader (NAME.3DB and its detail levels in the current directory or the
// resource libraries there), and draws it through the render pipe in the
// Direct3D framework's window for the frames given (default 60), turning at
// the distance given along the view axis (negative: behind the camera),
// lit by one dynamic light. Exits 0; 1 with a line on a bad argument.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/render/d3dapp.h"
#include "client/render/d3dapp_device.h"
#include "client/render/d3dapp_state.h"
#include "client/render/direct.h"
#include "client/render/obj3d/object3d.h"
#include "client/render/obj3d/texture_db.h"
#include "client/render/pipe/dynamic_light.h"
#include "client/render/pipe/render_pipe.h"
#include "client/render/render_fatal.h"
#include "client/render/renderer.h"
#include "client/render/sin_cos_tables.h"
#include "client/render/transform.h"
#include "client/util/slapi.h"
#include "platform/os/system.h"
#include "platform/window/window.h"

namespace {

struct View {
  Object3D object;
  int32_t frame = 0;
  float distance = 0.0f;
  int32_t lightAt[3] = {};
};
View gView;

[[noreturn]] void fatal(const char* reason, const char* detail, const char*, int) {
  std::fprintf(stderr, "meshview: %s %s\n", reason ? reason : "", detail ? detail : "");
  std::exit(1);
}

bool initView(int width, int height) {
  const D3DAppD3DDriver& driver = d3dappi.Driver[d3dappi.CurrDriver];
  DirectSetViewHook([](int, int) { return true; });
  if (!DirectInitView(d3dappi.lpDD, d3dappd.lpD3D, d3dappd.lpD3DDevice, d3dappd.lpD3DViewport,
                      d3dappi.lpBackBuffer, driver.bIsHardware, width, height))
    return false;
  RenderPipe::SetViewport(0, 0, width - 1, height - 1);
  return true;
}

bool renderScene() {
  View& v = gView;
  Renderer& r = ActiveRenderer();
  r.BeginFrame(false);
  r.SetDepthMode(1);
  RenderPipe::SetDynamicLighting(1);
  RenderPipe::SetSunVector(4000, -30000, 3000);
  Transform camera;
  camera.Invert();  // the camera at the origin, looking along +z
  RenderPipe::SetCameraPos(0, 0, 0);
  RenderPipe::BeginFrame();
  Transform model;
  model.SetPositionF(0.0f, 0.0f, v.distance);
  // A quarter turn about the vertical axis every 64 frames, tipped a little
  // so that the top shows.
  model.SetRotation(-200, 0, (v.frame * 16) & 4095);
  model.Compose(camera);
  DynamicLight::Tick();
  v.object.Draw(model, false);
  RenderPipe::EndFrame(true, 0);
  r.EndFrame();
  ++v.frame;
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2 || argc > 4) {
    std::fprintf(stderr, "usage: meshview NAME [frames [distance]]\n");
    return 1;
  }
  const std::string name = argv[1];
  int32_t frames = 60;
  if (argc > 2) {
    char* end = nullptr;
    const long n = std::strtol(argv[2], &end, 10);
    if (!end || *end || n < 0 || n > 1000000) {
      std::fprintf(stderr, "meshview: frames must be a number from 0 to 1000000\n");
      return 1;
    }
    frames = int32_t(n);
  }
  bool distanceGiven = false;
  if (argc > 3) {
    char* end = nullptr;
    const double d = std::strtod(argv[3], &end);
    if (!end || *end || !std::isfinite(d) || std::fabs(d) > 1.0e8) {
      std::fprintf(stderr, "meshview: distance must be a number\n");
      return 1;
    }
    gView.distance = float(d);
    distanceGiven = true;
  }

  SetRenderFatal(fatal);
  SLAPI::Init(20, 4);
  SLAPI::LogCurrentDirectory();
  for (const char* library : {"GAME.SLB", "ART.SLB", "LORES.SLB", "HIRES.SLB"})
    SLAPI::LogLib(library);
  SinCosTables::Build();
  SelectRenderer(0);
  D3DAppSetRequestedMode(1, 640, 480);
  D3DAppSceneHooks hooks;
  hooks.appDefaults = [](std::string& title, int32_t& clearEachFrame) {
    title = "meshview";
    clearEachFrame = 1;
  };
  hooks.renderScene = renderScene;
  hooks.initView = initView;
  hooks.releaseTextures = [] { DirectDetach(); };
  D3DAppSetSceneHooks(hooks);
  if (!D3DAppCreateWindow("")) {
    std::fprintf(stderr, "meshview: the 3D window could not be made\n");
    return 1;
  }

  TextureDb::Init();
  int32_t size = 0;
  for (const char* database : {"game", "city"}) {
    SLAPI::SlFilePtr file = SLAPI::FOPEN(std::string(database) + ".TX3", &size);
    if (!file) continue;
    SLAPI::FCLOSE(file);
    TextureDb::Load(database, 1, database[0] == 'c' ? 15 : 1);
  }
  TextureDb::Relink();
  // A tool: the main bucket takes a whole city's polygons before it flushes.
  RenderPipe::SetProgramMode(1);
  RenderPipe::Init();
  DynamicLight::InitPool();
  gView.object.LoadMesh(name.c_str(), 1, false);
  if (!distanceGiven) {
    // Close enough that the model fills the window and its corners are cut.
    const float* b = gView.object.GetBounds();
    float radius = 100.0f;
    if (b) {
      const float dx = b[3] - b[0], dy = b[4] - b[1], dz = b[5] - b[2];
      radius = std::max(1.0f, 0.5f * std::sqrt(dx * dx + dy * dy + dz * dz));
    }
    gView.distance = radius * 1.2f;
  }
  // The light sits beside the camera, a little above it.
  gView.lightAt[0] = int32_t(gView.distance / 2);
  gView.lightAt[1] = -int32_t(std::fabs(gView.distance) / 2);
  gView.lightAt[2] = 0;
  DynamicLight::Create(gView.lightAt, 7, std::fabs(gView.distance) + 100.0f, 1.0f, 0, 0);

  platform::Message message;
  for (int32_t pass = 0; pass < frames && !gD3DApp.bQuit;) {
    if (platform::peekMessage(message, nullptr, true)) {
      if (message.message == platform::WM_QUIT) break;
      platform::translateMessage(message);
      platform::dispatchMessage(message);
      continue;
    }
    if (D3DAppFrameAllowed() && !D3DAppRenderFrame()) break;
    ++pass;
  }
  DynamicLight::FreePool();
  RenderPipe::Shutdown();
  TextureDb::FreeAll();
  D3DAppQuit();
  SLAPI::Shutdown();
  return 0;
}
