// The start-up check of the client's seams over the tables the libraries
// really export.
#include <gtest/gtest.h>

#include <string>

#include "client/ai/ai_exports.h"
#include "client/core/seams/seams.h"
#include "client/hud_link/hud_exports.h"
#include "client/net/net_exports.h"
#include "client/script/script_exports.h"
#include "client/sim/awareness_link.h"
#include "client/sim/sim_exports.h"

namespace {

// The libraries as `direct` installs them.
void installLibraries() {
  InstallRender(RenderLibraryExports());
  InstallSim(SimLibrary::Exports());
  InstallAi(AiLibrary::Exports());
  InstallNet(NetLibrary::Exports());
  InstallHud(HudLibrary::Exports());
  InstallScript(&ScriptLibrary::Exports());
}

std::string missing() {
  const char* name = MissingSeam();
  return name ? name : "";
}

TEST(SeamsTest, EveryLibraryInstalledLeavesNoSeamEmpty) {
  installLibraries();
  EXPECT_EQ(missing(), "");
}

TEST(SeamsTest, AnEmptySeamIsNamed) {
  installLibraries();
  // A library left out.
  InstallScript(nullptr);
  EXPECT_EQ(missing(), "script machine");
  InstallScript(&ScriptLibrary::Exports());

  // A table left out of a library's exports.
  SimExports sim = SimLibrary::Exports();
  sim.glows = nullptr;
  InstallSim(sim);
  EXPECT_EQ(missing(), "glows");

  // One entry of a table left empty.
  WorldExports world = *SimLibrary::Exports().world;
  world.updateAll = nullptr;
  sim = SimLibrary::Exports();
  sim.world = &world;
  InstallSim(sim);
  EXPECT_EQ(missing(), "world (entry 3)");

  // A seam of the simulation's own that the AI fills in.
  InstallSim(SimLibrary::Exports());
  InstallAwareness(nullptr);
  EXPECT_EQ(missing(), "awareness");
  installLibraries();
  EXPECT_EQ(missing(), "");
}

}  // namespace
