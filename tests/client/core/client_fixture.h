// A clean client for start-up, frame and console tests: every module back
// to a process that has loaded nothing, the working directory moved into a
// fresh directory, and a recorder of the calls the call probe sees.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "client/core/app_frame.h"
#include "client/core/audio.h"
#include "client/core/command_line.h"
#include "client/core/console.h"
#include "client/core/game.h"
#include "client/core/id_registry.h"
#include "client/core/input.h"
#include "client/core/message_system.h"
#include "client/core/settings.h"
#include "client/core/shutdown.h"
#include "client/core/system_services.h"
#include "client/core/timed_messages.h"
#include "client/render/kit/gfont.h"
#include "client/util/call_probe.h"
#include "client/util/debug_log.h"
#include "client/util/game_values.h"
#include "client/util/slapi.h"
#include "platform/os/file.h"
#include "platform/window/window.h"
#include "tests/support/temp_dir.h"

// Records the probed calls by name; `results` steers an answer, and
// `onCall` looks at the client's state at the moment of a call.
class CallRecorder : public CallProbe {
 public:
  CallRecorder() { setCallProbe(this); }
  ~CallRecorder() override { setCallProbe(nullptr); }
  int32_t Called(const char* name, int32_t result) override {
    calls.emplace_back(name);
    if (onCall) onCall(name);
    auto it = results.find(name);
    return it == results.end() ? result : it->second;
  }
  int32_t count(const std::string& name) const {
    int32_t n = 0;
    for (const auto& c : calls) n += c == name;
    return n;
  }
  // The calls among `names`, in the order they came.
  std::vector<std::string> only(const std::vector<std::string>& names) const {
    std::vector<std::string> out;
    for (const auto& c : calls)
      for (const auto& n : names)
        if (c == n) out.push_back(c);
    return out;
  }

  std::vector<std::string> calls;
  std::map<std::string, int32_t> results;
  std::function<void(const std::string&)> onCall;
};

inline void resetClient() {
  StopAudio();
  Input::Shutdown();
  resetGame();
  resetApp();
  resetConsole();
  resetSystemServices();
  resetShutdownGame();
  ResetSettings();
  ResetGameValues();
  ResetCommandLine();
  SLAPI::Shutdown();
  GFont::Reset();
  TimedMessages::Shutdown();
  IdRegistry::Shutdown();
  MessageSystem::Shutdown();
  debugLogShutdown();
  debugLogReset();
  platform::resetWindows();
  SetKeptCommandLine("");
}

class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    resetClient();
    old_ = platform::currentDirectory().value_or(".");
    ASSERT_TRUE(platform::setCurrentDirectory(dir_.str()));
    // The game's window, as the program opens it before the game starts.
    platform::registerWindowClass("ClientTest", 0, platform::defWindowProc);
    gGame.window = platform::createWindow(0, "ClientTest", "Vorantis",
                                          platform::WS_OVERLAPPEDWINDOW | platform::WS_VISIBLE, 0,
                                          0, 648, 503);
  }
  void TearDown() override {
    resetClient();
    platform::setCurrentDirectory(old_);
  }

  // The game start loads the HUD fonts: ten font files that hold a height
  // and no glyph, in the test's directory as the only logged one.
  void provideFonts() {
    for (const char* name : GFont::kFontFiles) dir_.write(name, std::string(1, '\x08'));
    SLAPI::Init(20, 1);
    SLAPI::LogCurrentDirectory();
  }

  test_support::TempDir dir_;
  std::string old_;
};
