/*
 * Tests the video options page against a GameConfig record and fake display devices. Each test
 * registers devices, sets fields of config and builds a page with page(). That places a
 * VideoOptions gadget on root and binds it to the record, and binding is when defaults are filled
 * in and the device, resolution, card and canopy lists are built. After that, selections and
 * clicks on the page's combo boxes and buttons write straight into whichever record is bound, and
 * SetConfig can rebind the same page to another record.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/options/game_config.h"
#include "frontend/options/option_combo.h"
#include "frontend/options/video_options.h"
#include "frontend/ui/two_state_button.h"
#include "tests/frontend/options/options_fixture.h"

namespace uitest {
namespace {

class VideoPageTest : public OptionsTest {
 protected:
  // Each call places a new page on root and binds it, so tests that call it again get a fresh page
  // for the changed record.
  VideoOptions* page() {
    auto* p = put(root, new VideoOptions("videooptions"), {20, 45, 776, 525});
    p->SetConfig(&config);
    return p;
  }
  // Device 0 is the 3D display with five modes. Device 1 is Glide, with the same modes and a final
  // true that marks it as Glide; for Glide the page ignores these modes and lists four fixed ones.
  void primaryAndGlide() {
    device("Primary Display", true,
           {mode(640, 480, 16), mode(1024, 768, 16), mode(800, 600, 16), mode(640, 480, 32),
            mode(512, 384, 16)});
    device("Glide 3.0", true, DisplayDevices()[0].Modes, true);
  }
  static std::vector<std::string> items(const ComboBox* c) {
    return {c->Items().begin(), c->Items().end()};
  }
  GameConfig config;
};

TEST_F(VideoPageTest, EmptyCardTakesTheDefaultAndAStoredCanopySurvives) {
  primaryAndGlide();
  // Canopy 3 and device 0 are listed; the empty card name is what makes the page write its default
  // card.
  config.JungleCanopy = 3;
  config.Device = 0;
  VideoOptions* p = page();
  EXPECT_EQ(config.VideoCard, "3Dfx Reference Card");
  EXPECT_EQ(config.ChipSet, 1);
  EXPECT_EQ(config.JungleCanopy, 3);
  EXPECT_STREQ(p->canopy->GetText(), "Heavy Canopy");
  EXPECT_TRUE(config.Direct3D);
  EXPECT_FALSE(config.HiresTextures) << "the card's default is shown, not written";
  EXPECT_TRUE(p->lores->GetState()) << "then the record's value";

  // The canopy items sort by their prefix and show the rest.
  EXPECT_EQ(items(p->canopy), (std::vector<std::string>{"00 No Canopy", "01 Light Canopy",
                                                        "02 Medium Canopy", "03 Heavy Canopy"}));
  // DisplayText drops a two-digit prefix and the space after it; text without that shape comes
  // back unchanged.
  EXPECT_EQ(p->canopy->DisplayText("02 Medium Canopy"), "Medium Canopy");
  EXPECT_EQ(p->canopy->DisplayText("Whole"), "Whole");
  // The prefix number is what is written: 02 gives JungleCanopy 2.
  p->canopy->Select("02 Medium Canopy", true);
  EXPECT_EQ(config.JungleCanopy, 2);

  // A stored card or canopy that is not listed writes nothing and is shown
  // as it is stored, not as the list's first item.
  GameConfig other;
  other.VideoCard = "Gone Card";
  other.ChipSet = 9;
  other.JungleCanopy = 8;
  p->SetConfig(&other);
  EXPECT_EQ(other.VideoCard, "Gone Card");
  EXPECT_EQ(other.ChipSet, 9);
  EXPECT_EQ(other.JungleCanopy, 8);
  EXPECT_STREQ(p->videoCards->GetText(), "Gone Card");
  EXPECT_EQ(p->videoCards->GetSelectedText(), "");
  // An unlisted canopy number is shown as its two-digit form, 08.
  EXPECT_STREQ(p->canopy->GetText(), "08");
  EXPECT_EQ(p->canopy->GetSelectedText(), "");
  // Choosing from the list then works as ever.
  p->videoCards->Select("Budget Card", true);
  EXPECT_EQ(other.VideoCard, "Budget Card");
  EXPECT_STREQ(p->videoCards->GetText(), "Budget Card");
}

// Mode is a resolution code rather than a list position. Mode 3 means 800x600 both in Glide's
// list, where it is the fourth item, and in the primary display's three-item list, where it is the
// third, so it survives the device change. The primary list leaves out 1024x768 and the 32-bit
// mode.
TEST_F(VideoPageTest, GlideListsItsFourModesOtherDevicesTheirSupportedOnes) {
  primaryAndGlide();
  config.Device = 1;
  config.Mode = 3;
  VideoOptions* p = page();
  EXPECT_FALSE(config.Direct3D);
  EXPECT_EQ(config.Device, 1);
  EXPECT_EQ(items(p->resolutions),
            (std::vector<std::string>{"512x384 16bit color", "640x400 16bit color",
                                      "640x480 16bit color", "800x600 16bit color"}));
  EXPECT_EQ(config.ResolutionName, "800x600 16bit color");
  EXPECT_EQ(config.Mode, 3);

  p->devices->Select("Primary Display", true);
  EXPECT_TRUE(config.Direct3D);
  EXPECT_EQ(config.Device, 0);
  EXPECT_EQ(items(p->resolutions),
            (std::vector<std::string>{"512x384 16bit color", "640x480 16bit color",
                                      "800x600 16bit color"}));
  EXPECT_EQ(config.Mode, 3);
}

TEST_F(VideoPageTest, ThirtyTwoBitOnlyDevicesAndUnknownModes) {
  // A device with only 32-bit modes lists no resolutions, yet the record still takes its first
  // mode's name and code 2, the code 640x480 also has in the Glide list.
  device("Wide Card", true, {mode(640, 480, 32), mode(800, 600, 32)});
  config.Device = 0;
  VideoOptions* p = page();
  EXPECT_EQ(items(p->resolutions), std::vector<std::string>{});
  EXPECT_EQ(config.ResolutionName, "640x480 32bit color") << "the list's first mode";
  EXPECT_EQ(config.Mode, 2);

  // Mode 7 names nothing: the first mode of the list is taken.
  DisplayDevices().clear();
  // The devices are replaced before rebinding, so the list is rebuilt from the new ones. Mode 7
  // falls back to 800x600, which is code 3.
  device("Primary Display", true, {mode(800, 600, 16), mode(640, 480, 16)});
  GameConfig seven;
  seven.Mode = 7;
  seven.Device = 0;
  p->SetConfig(&seven);
  EXPECT_EQ(seven.ResolutionName, "800x600 16bit color");
  EXPECT_EQ(seven.Mode, 3);

  // A stored device past the list selects none and writes nothing; the
  // device box shows no device rather than the list's first.
  config = GameConfig();
  config.Device = 4;
  config.Mode = 1;
  VideoOptions* fresh = page();
  EXPECT_EQ(config.Device, 4);
  // With no device selected the resolution list stays empty, and Mode and ResolutionName keep what
  // was stored.
  EXPECT_EQ(fresh->resolutions->ItemCount(), 0);
  EXPECT_EQ(config.Mode, 1);
  EXPECT_EQ(config.ResolutionName, "");
  EXPECT_EQ(fresh->devices->ItemCount(), 1);
  EXPECT_STREQ(fresh->devices->GetText(), "");
  EXPECT_EQ(fresh->devices->GetSelectedText(), "");

  // A stored device without 3D is shown by its name, not listed.
  device("Flat Card", false, {mode(640, 480, 16)});
  config = GameConfig();
  config.Device = 1;
  fresh = page();
  EXPECT_EQ(config.Device, 1);
  EXPECT_STREQ(fresh->devices->GetText(), "Flat Card");
  EXPECT_EQ(fresh->devices->GetSelectedText(), "");
  EXPECT_EQ(fresh->resolutions->ItemCount(), 0);
  // Picking a device then works as ever.
  fresh->devices->Select("Primary Display", true);
  EXPECT_EQ(config.Device, 0);
  EXPECT_EQ(fresh->resolutions->ItemCount(), 2);
}

TEST_F(VideoPageTest, DefaultDeviceByCount) {
  // DeviceNameForIndex(-1) picks a default device from the registered ones, and the table records
  // each outcome. A lone device without 3D still gives d0; of two, d0 when both have 3D and d1
  // when only the second does; none when neither has it.
  VideoOptions* p = put(root, new VideoOptions("videooptions"), {20, 45, 776, 525});
  struct Case {
    std::vector<std::pair<bool, bool>> devices;  // (Has3D, IsGlide)
    std::string want;
  };
  // Each case lists the devices' 3D and Glide flags in order, and the name expected for index -1,
  // where empty means none.
  const Case cases[] = {
      {{{false, false}}, "d0"},
      {{{true, true}, {true, false}}, "d0"},
      {{{false, false}, {true, false}}, "d1"},
      {{{false, false}, {false, false}}, ""},
      {{{true, false}, {true, false}, {true, true}}, "d1"},
      {{{true, false}, {true, false}, {true, false}, {true, true}}, ""},
  };
  for (const Case& c : cases) {
    DisplayDevices().clear();
    for (size_t i = 0; i < c.devices.size(); i++) {
      device("d" + std::to_string(i), c.devices[i].first, {}, c.devices[i].second);
    }
    EXPECT_EQ(p->DeviceNameForIndex(-1), c.want) << c.devices.size() << " devices";
  }
  // Any other negative index gives no name, and a non-negative index names that device only if it
  // exists.
  EXPECT_EQ(p->DeviceNameForIndex(-2), "");
  EXPECT_EQ(p->DeviceNameForIndex(3), "d3");
  EXPECT_EQ(p->DeviceNameForIndex(4), "");
}

TEST_F(VideoPageTest, CardsDimWhatTheyDisableAndClicksWriteTheRecord) {
  primaryAndGlide();
  config.Device = 0;
  VideoOptions* p = page();
  // Budget Card has chip set 7 and disables hires, lores and fog, so those buttons are dimmed
  // while glow and the info box stay enabled.
  p->videoCards->Select("Budget Card", true);
  EXPECT_EQ(config.ChipSet, 7);
  EXPECT_TRUE(p->hires->flags & GF_DISABLED);
  EXPECT_TRUE(p->lores->flags & GF_DISABLED);
  EXPECT_TRUE(p->fog->flags & GF_DISABLED);
  EXPECT_FALSE(p->glow->flags & GF_DISABLED);
  EXPECT_FALSE(p->infoBox->flags & GF_DISABLED);

  // The card list's click applies the card's defaults to the record.
  config.Glow = false;
  // The card list's click memo is not consumed, since OnMemo returns false, yet it still writes
  // the card's defaults: glow on and fog off.
  ClickMemo cardClick(p->videoCards, 1);
  EXPECT_FALSE(p->OnMemo(cardClick));
  EXPECT_TRUE(config.Glow);
  EXPECT_FALSE(config.Fog);

  const bool infoBox = config.InfoBox;
  p->infoBox->Click(1);
  EXPECT_EQ(config.InfoBox, !infoBox);
  // After the 8-bit texture button is clicked, the record has 8-bit textures and the 16-bit button
  // is off.
  p->eightBit->Click(1);
  EXPECT_TRUE(config.EightBitTextures);
  EXPECT_FALSE(p->sixteenBit->GetState());
  paint();
}

}  // namespace
}  // namespace uitest
