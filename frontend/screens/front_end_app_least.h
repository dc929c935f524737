// Stand-in for the front end's application object until it is built: the
// window, the options, the data libraries and an empty screen switcher.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "frontend/ui/game_app.h"

class FrontEndApp : public GameApp {
 public:
  FrontEndApp();
  ~FrontEndApp() override;
  void HandleOption(const char* name, const char* value) override;
  void Init() override;
  void Update(uint32_t elapsedMs) override;
  Gadget* CreateRootGadget() override;

  void LogLibraries();

  uint8_t skipIntro = 0;
  std::string clientProgram = "direct.fun";
  std::string clientDirectory;
  std::vector<int32_t> libraryHandles;
};

// The front end's main function.
int FrontEndMain(int argc, char** argv);
