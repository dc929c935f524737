/*
 * Tests the type code tables: codes to names and back, display names, TypeDesc descriptors built
 * from gValues, per-type enable flags for multiplayer, robot state text and team base types. The
 * fixture resets the game values and clears the multiplayer type flags before each test, and
 * clears them again afterwards so no enable state leaks into the next test.
 */
#include "client/core/type_codes.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "client/util/game_values.h"

namespace {

class TypeCodes : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGameValues();
    SetTypeFlags(false);
  }
  void TearDown() override { SetTypeFlags(false); }
};

// Codes 0 to 233 have 234 distinct names; E_LASTENTRY has a name but is not looked up, since the
// lookup returns 0 for it.
TEST_F(TypeCodes, NamesRunInCodeOrder) {
  struct Case {
    int32_t code;
    const char* name;
  } cases[] = {
      {0, "NULLTYPE"},     {1, "E_MODULE"},     {19, "E_VORANPOD"},   {35, "E_DEF_HAGAUSS"},
      {36, "M_NONE"},      {37, "M_RAPIDFIRE"}, {103, "M_FLARES"},    {107, "M_LASTMODULE"},
      {109, "E_B1FLASH"},  {115, "E_B7FLASH"},  {123, "E_GRENADE4"},  {137, "E_PARTICLE"},
      {181, "E_EXHAUST3"}, {188, "L_TOWER4"},   {189, "T_HITWALL"},   {193, "E_MARKER4"},
      {227, "E_CHUNK6"},   {232, "E_BODY2"},    {233, "E_LASTENTRY"},
  };
  for (const Case& c : cases) {
    EXPECT_STREQ(TypeCodeName(c.code), c.name) << c.code;
    if (c.code < E_LASTENTRY) {
      EXPECT_EQ(TypeCodeFromName(c.name), c.code) << c.name;
    }
  }
  std::set<std::string> names;
  for (int32_t code = 0; code < kTypeCodeCount; ++code) names.insert(TypeCodeName(code));
  EXPECT_EQ(names.size(), 234u);
}

// Name lookup is exact and returns 0 for unknown, wrong-case or null names. Out-of-range codes
// give NULLTYPE, no flag, an empty descriptor, and ignore enable writes.
TEST_F(TypeCodes, LookupsAreExactAndBounded) {
  EXPECT_EQ(TypeCodeFromName("E_LASTENTRY"), 0);
  EXPECT_EQ(TypeCodeFromName("E_NOSUCH"), 0);
  EXPECT_EQ(TypeCodeFromName("e_raven"), 0);  // case matters
  EXPECT_EQ(TypeCodeFromName(nullptr), 0);
  for (int32_t code : {-1, 234, 100000, INT32_MIN}) {
    EXPECT_STREQ(TypeCodeName(code), "NULLTYPE") << code;
    EXPECT_STREQ(TypeDisplayName(code), "NULLTYPE") << code;
    EXPECT_FALSE(TypeHasFlag(code));
    TypeDesc desc(code);
    EXPECT_FALSE(desc.enabled);
    EXPECT_EQ(desc.name, nullptr);
    SetTypeEnabled(code, true);  // ignored, no write out of range
    EXPECT_FALSE(TypeEnabled(code));
  }
}

// Codes without a display name show their code name; lookup by display name ignores case, and an
// empty or unknown name gives 0.
TEST_F(TypeCodes, DisplayNames) {
  struct Case {
    int32_t code;
    const char* name;
  } cases[] = {
      {19, "Voranpod"},  {195, "VoranPod Mk.1"}, {108, "E_BULLET"},    {0, "NULLTYPE"},
      {1, "Module"},     {197, "VoranPod MK.3"}, {59, "Charge"},       {39, "Shielded Tower"},
      {55, "Parts Bin"}, {106, "Mark III"},      {233, "E_LASTENTRY"},
  };
  for (const Case& c : cases) EXPECT_STREQ(TypeDisplayName(c.code), c.name) << c.code;

  EXPECT_EQ(TypeCodeFromDisplayName("hover jet"), M_ROCKETFUEL);
  EXPECT_EQ(TypeCodeFromDisplayName("TRI-SHOT"), M_TRISHOT);
  EXPECT_EQ(TypeCodeFromDisplayName("triShot"), M_TRISHOT);
  EXPECT_EQ(TypeCodeFromDisplayName("Point Defense Laser"), M_POINTDEFENSE);
  EXPECT_EQ(TypeCodeFromDisplayName("Charge"), M_BOMB);
  EXPECT_EQ(TypeCodeFromDisplayName("no such thing"), 0);
  EXPECT_EQ(TypeCodeFromDisplayName(""), 0);
}

// Count, price and weight are read from gValues at construction, and a type with no weight value
// falls back to W_DEFAULT. Fill takes the count and flags it is given.
TEST_F(TypeCodes, DescriptorsTakeTheirValuesAndEnableRules) {
  gValues.rockeyes_per = 31;
  gValues.C_ROCKEYE = 17;
  gValues.W_ROCKEYE = 5;
  gValues.W_DEFAULT = 2;
  TypeDesc rockeye(M_ROCKEYE);
  EXPECT_TRUE(rockeye.enabled);
  EXPECT_STREQ(rockeye.name, "Rockeye");
  EXPECT_EQ(rockeye.count, 31);
  EXPECT_EQ(rockeye.price, 17);
  EXPECT_EQ(rockeye.weight, 5);

  TypeDesc filled;
  EXPECT_TRUE(filled.Fill(M_ROCKEYE, 4, 0x21));
  EXPECT_EQ(filled.count, 4);
  EXPECT_EQ(filled.flags, 0x21);

  TypeDesc repair(M_REPAIR);
  EXPECT_EQ(repair.weight, 2);  // no weight link: W_DEFAULT
  EXPECT_EQ(TypeDesc(M_HYPERSPEED).upgrade, 1);
  EXPECT_EQ(TypeDesc(M_MK3).price, 30);

  EXPECT_FALSE(TypeDesc(M_POINTDEFENSE).enabled);  // "*" in its name
  EXPECT_FALSE(TypeDesc(M_RAPIDFIRE).enabled);
  EXPECT_FALSE(TypeDesc(NULLTYPE).enabled);
  TypeDesc bullet;
  // Fill returns false for E_BULLET but still sets the name, while a descriptor built from the
  // code is enabled.
  EXPECT_FALSE(bullet.Fill(E_BULLET, 0, 0));
  EXPECT_STREQ(bullet.name, "E_BULLET");
  EXPECT_TRUE(TypeDesc(E_BULLET).enabled);

  EXPECT_TRUE(TypeHasFlag(M_LONGSHOT));
  EXPECT_TRUE(TypeHasFlag(M_CMORTAR));
  EXPECT_FALSE(TypeHasFlag(M_REPAIR));
  EXPECT_FALSE(TypeHasFlag(E_BULLET));
}

// In multiplayer the modules from M_RAPIDFIRE to M_MK3 start disabled, while M_NONE, M_LASTMODULE
// and other types stay enabled. Server module 6 is code 36 + 6 = 42, that is M_NONE plus the
// server number, which is M_ROCKEYE.
TEST_F(TypeCodes, MultiplayerStartsWithModulesOffUntilTheServerEnablesThem) {
  SetTypeFlags(true);
  for (int32_t code = M_RAPIDFIRE; code <= M_MK3; ++code) {
    EXPECT_FALSE(TypeDesc(code).enabled) << code;
  }
  EXPECT_TRUE(TypeDesc(E_TOWER).enabled);
  EXPECT_TRUE(TypeEnabled(M_NONE));
  EXPECT_TRUE(TypeEnabled(M_LASTMODULE));
  SetTypeEnabled(6 + 36, true);  // server module number 6
  EXPECT_TRUE(TypeDesc(M_ROCKEYE).enabled);
  EXPECT_FALSE(TypeDesc(M_RECON).enabled);
}

// State text names each set bit as " NAME : ", or "Standing up : " for bit 0, and is empty for 0.
// Team base is 192 for codes 3, 7 and 10, 191 for 20 and 23, and 190 for all others, 0 and
// negatives included.
TEST_F(TypeCodes, RobotStateTextAndTeamBases) {
  EXPECT_STREQ(RobotStateText(0), "");
  EXPECT_STREQ(RobotStateText(1u | (1u << 31) | (1u << 8)), "Standing up :  S_RECON :  S_LOB : ");
  EXPECT_STREQ(RobotStateText((1u << 28) | (1u << 29)), " S_AUTOREPAIR :  S_DESCRAMBLER : ");
  EXPECT_GT(std::strlen(RobotStateText(0xFFFFFFFFu)), 200u);

  struct Case {
    int32_t code;
    int32_t base;
  } cases[] = {{3, 192}, {7, 192},  {10, 192}, {20, 191}, {23, 191},
               {4, 190}, {11, 190}, {24, 190}, {0, 190},  {-5, 190}};
  for (const Case& c : cases) EXPECT_EQ(TeamBaseType(c.code), c.base) << c.code;
}

}  // namespace
