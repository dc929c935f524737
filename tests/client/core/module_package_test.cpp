/*
 * Tests saving a pod's bays into module packages and requesting a package's modules back, against
 * RecordingPods, which answers for one pod id and records each delivery request and game message.
 * The fixture runs in a temporary directory, so the VR.CFG that a save writes lands there. It
 * resets settings, game values and type flags, installs the fake before loading settings, and
 * uninstalls it in teardown. Saving copies intact bays into gModulePackages, and requesting skips
 * held types; both report through game messages.
 */
#include "client/core/module_package.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "client/core/settings.h"
#include "client/core/type_codes.h"
#include "client/util/game_values.h"
#include "platform/os/file.h"
#include "tests/support/temp_dir.h"

namespace {

struct RecordingPods : ModulePackageServices {
  bool GetPodStatus(int32_t podId, PackageBay out[10]) override {
    // Any other pod id fails the status lookup, which is how the unknown-pod save stays silent.
    if (podId != pod) return false;
    for (int i = 0; i < 10; ++i) out[i] = bays[i];
    return true;
  }
  bool PodCanAct() override { return canAct; }
  bool FindPod(int32_t podId) override { return podId == pod; }
  bool BayHasModule(int32_t, int32_t type) override { return held.count(type) > 0; }
  int32_t RequestDelivery(int32_t type, int32_t podId) override {
    requests.push_back(type);
    EXPECT_EQ(podId, pod);
    // A zero return for a refused type still leaves it in requests with its "requested" message,
    // but drops it from the final count: the request test sees three requests and "2 modules".
    return refused.count(type) ? 0 : 1;
  }
  void GameMessage(const char* text) override { messages.emplace_back(text); }

  int32_t pod = 500;
  bool canAct = true;
  PackageBay bays[10] = {};
  std::set<int32_t> held, refused;
  std::vector<int32_t> requests;
  std::vector<std::string> messages;
};

class ModulePackages : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old directory is kept so TearDown can return to it; LoadSettings runs last, once the
    // fake and the directory are in place.
    old_ = platform::currentDirectory().value_or(".");
    ASSERT_TRUE(platform::setCurrentDirectory(dir_.str()));
    ResetSettings();
    ResetGameValues();
    SetTypeFlags(false);
    SetModulePackageServices(&pods_);
    LoadSettings(true);
  }
  void TearDown() override {
    // Cleared first so no later call reaches pods_ after the fixture is destroyed.
    SetModulePackageServices(nullptr);
    ResetSettings();
    platform::setCurrentDirectory(old_);
  }
  // Bays beyond the given list are filled with 0.
  void setPackage(int index, std::vector<int32_t> types) {
    for (int bay = 0; bay < 10; ++bay) {
      gModulePackages[index][bay] = bay < static_cast<int>(types.size()) ? types[bay] : 0;
    }
  }
  test_support::TempDir dir_;
  std::string old_;
  RecordingPods pods_;
};

TEST_F(ModulePackages, SaveStoresIntactModulesAndWritesVrCfg) {
  pods_.bays[0] = {M_ROCKEYE, false};
  pods_.bays[3] = {M_MINES, true};  // destroyed: not kept
  pods_.bays[9] = {M_CLOAK, false};
  // Package index 2 is shown to the player as package 3.
  SaveModulePackage(500, 2);
  EXPECT_EQ(gModulePackages[2][0], M_ROCKEYE);
  EXPECT_EQ(gModulePackages[2][3], 0);
  EXPECT_EQ(gModulePackages[2][9], M_CLOAK);
  EXPECT_EQ(pods_.messages, (std::vector<std::string>{"Module package 3 saved."}));
  std::string saved = test_support::readText(dir_ / "VR.CFG");
  // Keys name the bay digit, then the package letter: index 0 of package 2 is bay1c and index 9 is
  // bay0c.
  EXPECT_NE(saved.find("bay1c 42\r\n"), std::string::npos);
  EXPECT_NE(saved.find("bay0c 86\r\n"), std::string::npos);

  SaveModulePackage(999, 1);  // unknown pod
  SaveModulePackage(500, 6);  // no such package
  SaveModulePackage(500, -1);
  // The unknown pod, index 6 and index -1 each return without a message, leaving only the first
  // save's.
  EXPECT_EQ(pods_.messages.size(), 1u);
}

TEST_F(ModulePackages, RequestAsksForWhatThePodLacks) {
  // Rockeye, Mines and Tracking Rocket reach RequestDelivery; the empty bay, the held Cloak, Point
  // Defence and Rapid Fire do not.
  setPackage(0, {M_ROCKEYE, 0, M_CLOAK, M_POINTDEFENSE, M_RAPIDFIRE, M_MINES, M_TROCKET});
  pods_.held = {M_CLOAK};
  pods_.refused = {M_TROCKET};
  RequestModulePackage(500, 0);
  EXPECT_EQ(pods_.requests, (std::vector<int32_t>{M_ROCKEYE, M_MINES, M_TROCKET}));
  EXPECT_EQ(pods_.messages,
            (std::vector<std::string>{"Module Rockeye requested.", "Module Mines requested.",
                                      "Module Tracking Rocket requested.",
                                      "2 modules requested from package 1."}));
}

TEST_F(ModulePackages, RefusalsAndNothingToRequest) {
  // One out-of-range code rejects the whole package before any request, even the valid Rockeye
  // ahead of it, and the message names 120.
  setPackage(1, {M_ROCKEYE, 120, 7});
  RequestModulePackage(500, 1);
  EXPECT_TRUE(pods_.requests.empty());
  EXPECT_EQ(pods_.messages,
            (std::vector<std::string>{"This package contains an invalid module number: 120"}));

  pods_.messages.clear();
  setPackage(3, {M_ROCKEYE, M_MINES});
  pods_.held = {M_ROCKEYE, M_MINES};
  RequestModulePackage(500, 3);
  // With everything already held, the no-request message appears, again with package 3 shown as 4.
  EXPECT_EQ(pods_.messages, (std::vector<std::string>{"No modules requested from package 4."}));

  // Multi-player: module types stay off until the server enables them.
  pods_.messages.clear();
  pods_.held.clear();
  SetTypeFlags(true);
  RequestModulePackage(500, 3);
  EXPECT_TRUE(pods_.requests.empty());
  EXPECT_EQ(pods_.messages, (std::vector<std::string>{"No modules requested from package 4."}));

  pods_.messages.clear();
  // The pod unable to act, an unknown pod and package index 9 each return without any message.
  pods_.canAct = false;
  RequestModulePackage(500, 3);
  pods_.canAct = true;
  RequestModulePackage(77, 3);
  RequestModulePackage(500, 9);
  EXPECT_TRUE(pods_.messages.empty());
}

}  // namespace
