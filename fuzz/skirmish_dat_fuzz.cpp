// The skirmish set-up built from any "skirmish.dat" (the bytes before the
// first NUL) and any last "skirmish.cfg" (the bytes after it): the lists,
// the clan lock, the report laid out around the lists, a randomizing and
// the text written for the client. A list closed before it was opened is a
// fatal data error, which ends the program with its message, never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

#include "client/util/slapi.h"
#include "frontend/gfx/dc.h"
#include "frontend/gfx/drivers/register.h"
#include "frontend/gfx/startup.h"
#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/skirmish_screen.h"
#include "frontend/ui/game_app.h"
#include "frontend/ui/mem_text_file.h"
#include "platform/os/system.h"
#include "tools/gfx_fixtures/gfx_fixtures.h"

namespace {

class FuzzApp : public GameApp {
 public:
  FuzzApp() : GameApp("fuzz") {}
};

// The fonts the screen asks for, in a folder of their own that the data
// search looks in.
struct World {
  World() {
    ::setenv("VORANTIS_HEADLESS", "1", 0);
    folder = std::filesystem::temp_directory_path() /
             ("skirmish_dat_fuzz." + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    const gfxfix::Bytes font = gfxfix::windowsFont(gfxfix::FontSpec{});
    for (const char* name : {"helv17.fnt", "helv22.fnt"}) {
      std::ofstream(folder / name, std::ios::binary)
          .write(reinterpret_cast<const char*>(font.data()), std::streamsize(font.size()));
    }
    std::filesystem::current_path(folder);
    SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
    SLAPI::LogCurrentDirectory();
    SetCampaignTraceHook([](const char*) {});
    ZVG_initCore(".");
    ZVG_registerPackedDrivers();
    screen = ZVG_createMemoryDC(800, 600, 32, nullptr);
    ZVG_makeCurrentDC(screen);
    app = std::make_unique<FuzzApp>();
    app->appFlags |= APP_ACTIVE;
    app->windowed = true;
    app->width = 800;
    app->height = 600;
    app->root = app->CreateRootGadget();
    app->root->SetRect({0, 0, 800, 600});
    app->root->Show(true);
    campaign = std::make_unique<CampaignState>();
    gCampaign = campaign.get();
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(
          std::filesystem::temp_directory_path() /
              ("skirmish_dat_fuzz." + std::to_string(getpid())),
          ignored);
    });
  }
  std::filesystem::path folder;
  ZVGDC* screen = nullptr;
  std::unique_ptr<FuzzApp> app;
  std::unique_ptr<CampaignState> campaign;
};

// The report as the screen writes it, with references beyond the lists.
constexpr const char* kReport =
    "Here at #1 . * I'm piloting a #2 #7 voranpod. * squad has #9 #12 voranpod(s). * "
    "armed #4 . grid #5 . * supported by #10 , #11 , and #13 #8 turrets. * a #14 force of "
    "#6 strength. * #17 #18 #19 , #20 , and #21 #15 turrets. #0 #3 #16 #22 #99 #-1 # #x "
    "Averyveryveryveryveryveryveryveryveryveryveryveryveryveryveryveryverylongword";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static World world;
  const auto* nul = size ? static_cast<const uint8_t*>(std::memchr(data, 0, size)) : nullptr;
  const size_t datSize = nul ? size_t(nul - data) : size;
  MemTextFile dat(data, datSize);
  MemTextFile cfg(nul ? nul + 1 : data, nul ? size - datSize - 1 : 0);
  world.campaign->clan = int32_t(size % 4) - 1;
  auto* skirmish = new Skirmish("skirmish", nullptr, 0);
  world.app->root->AddChild(skirmish);
  skirmish->report = kReport;
  {
    platform::ScopedExitThrows throws;
    try {
      skirmish->LoadDefaults(cfg);
      skirmish->LoadSkirmishDat(dat);
    } catch (const platform::ProcessExit&) {
      skirmish->Destroy();
      FlushDestroyedGadgets();
      return 0;
    }
  }
  skirmish->SelectCampaignClan();
  skirmish->UpdateEnemyClans();
  skirmish->LayoutReport();
  skirmish->Randomize();
  skirmish->UpdateEnemyClans();
  const std::string text = skirmish->SkirmishCfgText();
  if (text.find("NAME0 ") == std::string::npos) __builtin_trap();
  ZVG_makeCurrentDC(world.screen);
  world.app->PaintRegion({0, 0, 800, 600});
  skirmish->Destroy();
  FlushDestroyedGadgets();
  return 0;
}
