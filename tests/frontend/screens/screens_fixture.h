// The front end's application over a memory screen, in a fresh folder that
// is also the current directory: the switcher as root, one campaign, the
// dialog and screen pictures, and a client process layer that records what
// it is asked and answers from a script.
#pragma once

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/front_end_app.h"
#include "frontend/screens/screen_switcher.h"
#include "tests/frontend/ui/widget_fixture.h"
#include "tools/campaign_files/campaign_files.h"
#include "tools/slb/slb_writer.h"

namespace screenstest {

class FakeProcess : public ClientProcessLayer {
 public:
  bool Start(const std::string& line, const std::string& directory) override {
    started.push_back(line + " @ " + directory);
    watching = startSucceeds;
    return startSucceeds;
  }
  bool Watching() const override { return watching; }
  std::optional<uint32_t> ExitCode() override {
    if (codes.empty()) return 259u;
    const uint32_t c = codes.front();
    codes.pop_front();
    return c;
  }
  void Forget() override { watching = false; }
  void Sleep(uint32_t ms) override { slept += ms; }

  std::vector<std::string> started;
  std::deque<uint32_t> codes;
  bool startSucceeds = true;
  bool watching = false;
  uint32_t slept = 0;
};

class ScreensTest : public uitest::WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    app.reset();
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    gfxfix::FontSpec font;
    for (const char* name : {"helv13.fnt", "helv17.fnt", "helv17b.fnt", "helv22.fnt"}) {
      write(name, gfxfix::windowsFont(font));
    }
    const auto dialog = gfxfix::testPictureRGB(390, 250);
    write("dialog.jpg", gfxfix::jpegFile(390, 250, 3, dialog));
    const auto small = gfxfix::testPictureRGB(80, 30);
    write("dismissn.jpg", gfxfix::jpegFile(80, 30, 3, small));
    write("dismissp.jpg", gfxfix::jpegFile(80, 30, 3, small));
    for (const char* name : {"mainscrn.jpg", "final.jpg", "tadeath.jpg", "dideath.jpg"}) {
      write(name, gfxfix::jpegFile(80, 60, 3, gfxfix::testPictureRGB(80, 60)));
    }
    dir.write("Modules.dat", campaign_files::modulesDat(campaign_files::sampleModuleTypes()));
    dir.write("names.txt", campaign_files::namesTxt());
    dir.write("game.cfg", "Direct3D 1\r\nFullScreen 1\r\n");
    SetCampaignTraceHook([this](const char* t) { trace.push_back(t); });
    SetPlayerDebugHook([](const char*) {});
    campaign = std::make_unique<CampaignState>();
    gCampaign = campaign.get();
    fe = std::make_unique<FrontEndApp>();
    auto fake = std::make_unique<FakeProcess>();
    process = fake.get();
    fe->SetProcessLayer(std::move(fake));
    fe->appFlags |= APP_ACTIVE;
    fe->root = fe->CreateRootGadget();
    switcher = static_cast<ScreenSwitcher*>(fe->root);
    // The front end's libraries, all but the music; each with a member of
    // its own name, so that a mission library logged beside them finds no
    // duplicates.
    for (const char* lib : {"fonts.slb", "over.slb", "over2.slb", "vropt.slb", "missions.slb"}) {
      ASSERT_TRUE(
          slb_writer::writeLibrary((dir / lib).string(), {{std::string(lib) + ".txt", {'x'}}}));
    }
    fe->LogLibraries();
  }
  void TearDown() override {
    fe.reset();
    FlushDestroyedGadgets();
    campaign.reset();
    SetCampaignTraceHook(nullptr);
    SetPlayerDebugHook(nullptr);
    std::filesystem::current_path(oldCwd_);
    WidgetTest::TearDown();
  }
  // A click on the named child of a gadget, as its button reports it.
  static void clickOn(Gadget* parent, const char* name) {
    Gadget* child = parent->FindChild(name);
    ASSERT_NE(child, nullptr) << name;
    ClickMemo memo(child, 1);
    parent->OnMemo(memo);
  }
  int32_t modalCount() const { return int32_t(fe->modalStack.size()); }
  bool traced(const std::string& part) const {
    for (const std::string& t : trace)
      if (t.find(part) != std::string::npos) return true;
    return false;
  }

  std::unique_ptr<CampaignState> campaign;
  std::unique_ptr<FrontEndApp> fe;
  FakeProcess* process = nullptr;
  ScreenSwitcher* switcher = nullptr;
  std::vector<std::string> trace;

 private:
  std::filesystem::path oldCwd_;
};

}  // namespace screenstest
