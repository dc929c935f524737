#include "client/util/glide_binding.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::glide::kGlide2Names;
using platform::glide::kGlide3Names;

void anything() {}

// A library exporting every name of the list but `missing`.
template <size_t N>
void registerFake(const char* file, const std::array<std::string_view, N>& names,
                  std::string_view missing = {}) {
  std::vector<platform::LibraryExport> exports;
  for (std::string_view n : names)
    if (n != missing) exports.push_back({std::string(n), &anything});
  platform::registerLibrary(file, std::move(exports));
}

class GlideBindingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::resetLibraries();
    gGlide3 = {};
    gGlide2 = {};
  }
  void TearDown() override { SetUp(); }

  template <size_t N>
  static size_t bound(const GlideBinding<N>& b) {
    size_t n = 0;
    for (auto p : b.procs) n += p != nullptr;
    return n;
  }
};

TEST_F(GlideBindingTest, CompleteLibrariesBindEveryName) {
  EXPECT_EQ(kGlide3Names.size(), 91u);
  EXPECT_EQ(kGlide2Names.size(), 121u);
  registerFake("glide3x.dll", kGlide3Names);
  registerFake("GLIDE2X.DLL", kGlide2Names);
  EXPECT_TRUE(LoadGlide3());
  EXPECT_TRUE(LoadGlide2());
  EXPECT_EQ(bound(gGlide3), 91u);
  EXPECT_EQ(bound(gGlide2), 121u);
  // A second load binds again over the same table.
  EXPECT_TRUE(LoadGlide3());
  EXPECT_EQ(bound(gGlide3), 91u);
}

TEST_F(GlideBindingTest, OneMissingNameFailsTheWholeVersion) {
  // The last name of the newer list is one the back end never calls.
  registerFake("glide3x.dll", kGlide3Names, "_guGammaCorrectionRGB@12");
  EXPECT_FALSE(LoadGlide3());
  EXPECT_NE(gGlide3.module, nullptr);
  EXPECT_EQ(bound(gGlide3), 90u);  // the names before it keep their values

  // The older list fails at its first name, binding nothing.
  registerFake("glide2x.dll", kGlide2Names, "_ConvertAndDownloadRle@64");
  EXPECT_FALSE(LoadGlide2());
  EXPECT_EQ(bound(gGlide2), 0u);
}

TEST_F(GlideBindingTest, NoLibraryGivesFalse) {
  EXPECT_FALSE(LoadGlide3());
  EXPECT_FALSE(LoadGlide2());
  EXPECT_EQ(gGlide3.module, nullptr);
}

}  // namespace
