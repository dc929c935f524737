// A campaign in a fresh directory: the sample catalogue and names on disk,
// the library manager looking there, the trace, PlayerDbg lines and
// message boxes recorded, and the random generator seeded.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "client/util/random.h"
#include "client/util/slapi.h"
#include "frontend/screens/campaign/campaign_log.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "platform/os/system.h"
#include "tests/support/temp_dir.h"
#include "tools/campaign_files/campaign_files.h"

namespace campaigntest {

class CampaignTest : public testing::Test {
 protected:
  void SetUp() override {
    oldCwd_ = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    dir.write("Modules.dat", campaign_files::modulesDat(campaign_files::sampleModuleTypes()));
    dir.write("names.txt", campaign_files::namesTxt());
    SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
    SLAPI::LogCurrentDirectory();
    randomSeed(1);
    SetCampaignTraceHook([this](const char* t) { trace.push_back(t); });
    SetPlayerDebugHook([this](const char* t) { playerDbg.push_back(t); });
    SetCampaignMessageHook([this](const char* t) { messages.push_back(t); });
    SetCampaignSleepHook([this](uint32_t ms) { slept += ms; });
    state = std::make_unique<CampaignState>();
  }
  void TearDown() override {
    state.reset();
    SetCampaignTraceHook(nullptr);
    SetPlayerDebugHook(nullptr);
    SetCampaignMessageHook(nullptr);
    SetCampaignSleepHook(nullptr);
    SLAPI::Shutdown();
    std::filesystem::current_path(oldCwd_);
  }

  // Writes the text (LF turned into CR LF) and reads it into the state.
  bool read(const std::string& name, const std::string& text, bool quiet = false) {
    dir.write(name, campaign_files::crlf(text));
    return state->ReadCampaignFile(name.c_str(), quiet);
  }
  std::vector<std::string> moneyLines() const {
    std::vector<std::string> out;
    for (const auto& t : trace) {
      if (t.rfind("Money: ", 0) == 0) out.push_back(t);
    }
    return out;
  }
  int32_t units(const ItemContainer& c, const char* name) const {
    int32_t n = 0;
    for (const auto& item : c.Items()) {
      if (item->name == name) n += item->GetCount();
    }
    return n;
  }

  test_support::TempDir dir;
  std::unique_ptr<CampaignState> state;
  std::vector<std::string> trace, playerDbg, messages;
  uint32_t slept = 0;

 private:
  std::filesystem::path oldCwd_;
};

// Runs a fatal path in-process; the message box's line, or "" when it
// returned normally.
template <typename Fn>
std::string fatalText(Fn&& fn) {
  platform::ScopedExitThrows throws;
  testing::internal::CaptureStderr();
  try {
    fn();
  } catch (const platform::ProcessExit&) {
    return testing::internal::GetCapturedStderr();
  }
  testing::internal::GetCapturedStderr();
  return "";
}

}  // namespace campaigntest
