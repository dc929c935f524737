/*
 * Tests display enumeration against the simulated DirectDraw adapter profiles. Each case selects a
 * profile, sets the two Glide probes, clears the shared DisplayDevices list and calls
 * EnumerateDisplays. It then checks the devices, their mode lists and the error text written into
 * the fixture's buffer. TearDown empties the list, removes the probes and resets the DirectDraw
 * simulation, so no case sees another's state. DDErrorText is checked on its own for known, shared
 * and unrecognized codes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/options/display_devices.h"
#include "platform/ddraw/ddraw.h"

namespace {

// Fixed-answer probe functions for SetGlideProbes; per the cases below, a true first probe gives
// Glide 3.0 and a true second probe alone gives Glide 2.0.
bool yes() {
  return true;
}
bool no() {
  return false;
}

class Enumeration : public testing::Test {
 protected:
  void TearDown() override {
    DisplayDevices().clear();
    SetGlideProbes(nullptr, nullptr);
    platform::resetDirectDraw();
  }
  // Selects the named profile and enumerates into an emptied list, so the counts checked reflect
  // this run only; error_ is reset so a stale message cannot satisfy a check.
  bool run(const char* profile) {
    platform::selectAdapterProfile(profile);
    DisplayDevices().clear();
    error_[0] = 0;
    return EnumerateDisplays(error_);
  }
  std::vector<std::string> descriptions() const {
    std::vector<std::string> out;
    for (const DisplayDevice& d : DisplayDevices()) out.push_back(d.Description);
    return out;
  }
  // Receives the failure text; it is sized by kErrorTextSize, the buffer size EnumerateDisplays
  // takes.
  char error_[kErrorTextSize];
};

TEST_F(Enumeration, ListsDriversAndModesOnlyOfThe3DOnes) {
  SetGlideProbes(no, no);
  ASSERT_TRUE(run("default"));
  ASSERT_EQ(DisplayDevices().size(), 1u);
  const DisplayDevice& primary = DisplayDevices()[0];
  EXPECT_FALSE(primary.hasGuid);
  EXPECT_TRUE(primary.Has3D);
  EXPECT_FALSE(primary.Modes.empty());
  // Each mode name is built from width, height and depth, e.g. 640 by 480 at 16 bits is named
  // "640x480 16bit color".
  for (const DisplayMode& m : primary.Modes)
    EXPECT_EQ(m.Name, std::to_string(m.Width) + "x" + std::to_string(m.Height) + " " +
                          std::to_string(m.BitsPerPixel) + "bit color");
  // Nothing of the probing survives.
  EXPECT_EQ(primary.directDraw, platform::DirectDraw::none);
  EXPECT_EQ(primary.direct3D, platform::Direct3D::none);

  // The two-driver profile lists a 2D-only primary with no modes, then a GUID-identified 3D driver
  // whose three modes start at 640x480 16bit.
  ASSERT_TRUE(run("twodrivers"));
  ASSERT_EQ(DisplayDevices().size(), 2u);
  EXPECT_FALSE(DisplayDevices()[0].Has3D);
  EXPECT_TRUE(DisplayDevices()[0].Modes.empty());
  EXPECT_TRUE(DisplayDevices()[1].hasGuid);
  ASSERT_EQ(DisplayDevices()[1].Modes.size(), 3u);
  EXPECT_EQ(DisplayDevices()[1].Modes[0].Name, "640x480 16bit color");
}

TEST_F(Enumeration, GlideDeviceTakesTheFirstDevicesModes) {
  SetGlideProbes(yes, yes);  // both present: 3.0 only
  ASSERT_TRUE(run("twodrivers"));
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Primary Display Driver",
                                                      "3D Accelerator Add-on", "Glide 3.0"}));
  // The Glide entry comes last, has no GUID and copies the first device's mode list, here the 2D
  // primary's empty one.
  const DisplayDevice& glide = DisplayDevices().back();
  EXPECT_TRUE(glide.IsGlide);
  EXPECT_TRUE(glide.Has3D);
  EXPECT_FALSE(glide.hasGuid);
  EXPECT_TRUE(glide.Modes.empty());  // the 2D primary's (empty) list

  SetGlideProbes(no, yes);
  ASSERT_TRUE(run("default"));
  EXPECT_EQ(DisplayDevices().back().Description, "Glide 2.0");
  EXPECT_EQ(DisplayDevices().back().Modes.size(), DisplayDevices().front().Modes.size());
}

// A "DirectX 5" in a driver description is shortened to "DirectX"; the profile copies the default
// profile's first driver under a new description.
TEST_F(Enumeration, DirectX5LosesItsNumber) {
  platform::AdapterProfile p = {"custom", {}};
  platform::selectAdapterProfile("default");
  p.drivers.push_back(platform::adapterProfile().drivers[0]);
  p.drivers[0].description = "Vendor DirectX 5 Display Driver";
  platform::installAdapterProfile(p);
  SetGlideProbes(no, no);
  DisplayDevices().clear();
  ASSERT_TRUE(EnumerateDisplays(error_));
  EXPECT_EQ(DisplayDevices()[0].Description, "Vendor DirectX Display Driver");
}

TEST_F(Enumeration, AFailureKeepsTheListSoFarAndGivesItsText) {
  SetGlideProbes(yes, no);
  platform::selectAdapterProfile("twodrivers");
  // A failing EnumDisplayModes stops enumeration: the two drivers already listed stay and the
  // error text is that code's DDErrorText.
  platform::ddFailNextCall("EnumDisplayModes", platform::DDERR_NO3D);
  DisplayDevices().clear();
  EXPECT_FALSE(EnumerateDisplays(error_));
  EXPECT_STREQ(error_, "There is no 3D present.");
  EXPECT_EQ(DisplayDevices().size(), 2u);  // no Glide device after a failure

  // An unrecognized code is written as bare hexadecimal digits after "Unrecognized DirectX
  // error=", with no 0x prefix.
  platform::ddFailNextCall("GetCaps", 0x88761234u);
  DisplayDevices().clear();
  EXPECT_FALSE(EnumerateDisplays(error_));
  EXPECT_STREQ(error_, "Unrecognized DirectX error=88761234");
}

TEST(DDErrorText, NamesTheCodes) {
  EXPECT_EQ(DDErrorText(0), "No error.");
  // Two distinct codes share one message, and a code without prose text comes back as its symbolic
  // name.
  EXPECT_EQ(DDErrorText(0x8007000Eu), DDErrorText(0x8876017Cu));
  EXPECT_EQ(DDErrorText(0x88760082u),
            "DirectDraw received a pointer that was an invalid DIRECTDRAW object.");
  EXPECT_EQ(DDErrorText(0x887602EEu), "D3DERR_LIGHT_SET_FAILED");
  EXPECT_EQ(DDErrorText(1), "Unrecognized DirectX error=1");
}

}  // namespace
