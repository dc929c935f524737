/*
 * Checks how compiled script files are loaded and verified. Each load case starts from a
 * known-good image and may edit it as an image or as serialized bytes before LoadBytes. The
 * outcome is either a successful load or a ScriptErrorThrown whose text is exactly "M1.vrx:
 * Invalid File". Further tests check which header fields survive loading, that Start finds a file
 * through the resource manager, and that the verifier refuses only code that can actually be
 * reached.
 */
#include <cstring>

#include "script_fixture.h"
#include "client/script/script_file.h"
#include "client/script/script_opcodes.h"
#include "client/script/script_verifier.h"
#include "client/util/slapi.h"
#include "tests/support/temp_dir.h"
#include "tools/slb/slb_writer.h"

namespace {

// Two code words inside 16 memory words and an 8-word stack, with every special inside memory (10
// to 13 of 0 to 15). Each edit in kLoadCases breaks one of these properties.
vrxasm::FileImage goodImage() {
  vrxasm::FileImage f;
  f.stackWords = 8;
  f.memoryWords = 16;
  f.imageWords = 2;
  f.image = {OP_HALT, 0};
  f.string1 = "one";
  f.string2 = "two";
  f.string3 = "three";
  f.specials[0] = 10;
  f.specials[1] = 11;
  f.specials[2] = 12;
  f.specials[3] = 13;
  return f;
}

using Image = vrxasm::FileImage;
using Bytes = std::vector<uint8_t>;

// editImage runs before the image is written and editBytes runs on the written bytes; either may
// be null. loads says whether LoadBytes must succeed or throw.
struct LoadCase {
  const char* name;
  void (*editImage)(Image&);
  void (*editBytes)(Bytes&);
  bool loads;
};

// With no code words, the six bytes trimmed in truncatedSpecials come from what precedes the code
// rather than from the code.
void noImage(Image& f) {
  f.image.clear();
  f.imageWords = 0;
}

// Worked limits: imageOverMemory puts 2 code words into 1 memory word; specialOutside uses 16, one
// past the last address of 16 words; stackHuge asks for 16 << 20 = 16777216 stack words. Trailing
// bytes and an empty image are still accepted.
const LoadCase kLoadCases[] = {
    {"good", nullptr, nullptr, true},
    {"magic", [](Image& f) { f.magic[0] = 'Y'; }, nullptr, false},
    {"version", [](Image& f) { f.version = 287; }, nullptr, false},
    {"imageOverMemory", [](Image& f) { f.memoryWords = 1; }, nullptr, false},
    {"stackZero", [](Image& f) { f.stackWords = 0; }, nullptr, false},
    {"stackHuge", [](Image& f) { f.stackWords = 16u << 20; }, nullptr, false},
    {"memoryHuge", [](Image& f) { f.memoryWords = 0xFFFFFFFF; }, nullptr, false},
    {"specialOutside", [](Image& f) { f.specials[3] = 16; }, nullptr, false},
    {"specialWrapped", [](Image& f) { f.specials[0] = 0xFFFFFFFF; }, nullptr, false},
    {"truncatedSpecials", noImage, [](Bytes& b) { b.resize(b.size() - 6); }, false},
    {"truncatedImage", nullptr, [](Bytes& b) { b.resize(b.size() - 1); }, false},
    // string 1's length word sits right after the five header words
    {"stringTooLong", nullptr, [](Bytes& b) { b[21] = 0x7F; }, false},
    {"trailingBytes", nullptr, [](Bytes& b) { b.insert(b.end(), {1, 2, 3, 4, 5}); }, true},
    {"emptyImage", noImage, nullptr, true},
};

class LoaderTest : public ScriptTest, public ::testing::WithParamInterface<LoadCase> {};

// On success, the loader has stored -1, -2 and -3 through the player, pods and tanks specials,
// replacing whatever the image held there.
TEST_P(LoaderTest, AcceptsOnlyWellFormedFiles) {
  const LoadCase& c = GetParam();
  Image image = goodImage();
  if (c.editImage) c.editImage(image);
  Bytes bytes = vrxasm::writeFile(image);
  if (c.editBytes) c.editBytes(bytes);
  // A fresh script for every case, so no state from an earlier load carries over.
  script = std::make_unique<VRLScript>();
  if (c.loads) {
    ASSERT_TRUE(script->LoadBytes("M1.vrx", bytes.data(), bytes.size()));
    EXPECT_EQ(script->Special(kSpecialPlayer), -1);
    EXPECT_EQ(script->Special(kSpecialPods), -2);
    EXPECT_EQ(script->Special(kSpecialTanks), -3);
  } else {
    // A refused file must throw rather than return; returning at all fails the case.
    try {
      script->LoadBytes("M1.vrx", bytes.data(), bytes.size());
      FAIL() << "loaded";
    } catch (const ScriptErrorThrown& e) {
      EXPECT_STREQ(e.what(), "M1.vrx: Invalid File");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Files, LoaderTest, ::testing::ValuesIn(kLoadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The code reaches addresses 10 to 13 with 5, 6, 7 and 8. After loading, 10, 12 and 13 hold -1, -2
// and -3, but 11 (the tick special) keeps its 6. So only the player, pods and tanks specials are
// overwritten.
TEST_F(ScriptTest, LoadKeepsHeaderFieldsAndOverwritesSpecials) {
  Image image = goodImage();
  image.team = 2;
  image.city = 11;
  image.spare = 77;
  image.image = {OP_HALT, 0, 0, 0, 0, 0, 0, 0, 0, 0, 5, 6, 7, 8};
  image.imageWords = uint32_t(image.image.size());
  const Bytes bytes = vrxasm::writeFile(image);
  script = std::make_unique<VRLScript>();
  ASSERT_TRUE(script->LoadBytes("M1.vrx", bytes.data(), bytes.size()));
  EXPECT_EQ(script->Team(), 2);
  EXPECT_EQ(script->City(), 11);
  EXPECT_EQ(script->Spare(), 77u);
  EXPECT_EQ(script->HeaderString1(), "one");
  EXPECT_EQ(script->HeaderString2(), "two");
  EXPECT_EQ(smem(10), -1);
  EXPECT_EQ(smem(11), 6);
  EXPECT_EQ(smem(12), -2);
  EXPECT_EQ(smem(13), -3);
}

// The file is written as "M1.VRX" but started as "m1", so the lookup adds the extension and
// matches regardless of case. Start returns 1 and registers a handle that maps back to this
// script. A missing file throws a message that begins with its lower-case file name.
TEST_F(ScriptTest, StartFindsTheFileThroughTheResourceManager) {
  test_support::TempDir dir;
  const Bytes bytes = vrxasm::assembleOrThrow(".memory 32\n.player 20\n.tick 21\n.pods 22\n.tanks 23\nHALT\n");
  dir.write("M1.VRX", std::string(bytes.begin(), bytes.end()));
  slb_writer::ScopedResources resources(dir.str());
  script = std::make_unique<VRLScript>();
  EXPECT_EQ(script->Start("m1"), 1);
  EXPECT_GE(script->handle(), 0);
  EXPECT_EQ(MessageSystem::objectOf(script->handle()), script.get());
  auto missing = std::make_unique<VRLScript>();
  try {
    missing->Start("nothere");
    FAIL();
  } catch (const ScriptErrorThrown& e) {
    EXPECT_EQ(std::string(e.what()).rfind("nothere.vrx: ", 0), 0u) << e.what();
  }
}

// The verifier follows code from address 0 and from every handler.
struct VerifyCase {
  const char* name;
  const char* source;
  bool accepted;
};

// Junk after a HALT and a loop that only grows the stack at run time pass. A bad opcode on a
// reachable branch or inside a handler fails. So does a straight run of three pushes into a
// two-word stack. Running off the end of memory is left to run time.
const VerifyCase kVerifyCases[] = {
    {"plain", "PUSH 1\nDROP\nHALT\n", true},
    {"unreachableJunk", "HALT\n.word 0xFFFFFFFF\n", true},
    {"reachableBadOpcode", "PUSH 1\nJZ bad\nHALT\nbad: .word 0x000000FF\n", false},
    {"badOpcodeInHandler",
     "HANDLER after, act, 1\nPUSH 1\nHALT\nact: .word 0x6C\nafter: HALT\n", false},
    {"jumpOutside", "JMP 5000\n", false},
    {"immediateOutside", ".memory 1\n.word 0x0B\n", false},
    {"stringPastMemory", ".memory 4\n.word 0x0C, 400\n", false},
    {"stackOverflowProvable", ".stack 2\nPUSH 1\nPUSH 2\nPUSH 3\nHALT\n", false},
    {"stackJustFits", ".stack 3\nPUSH 1\nPUSH 2\nPUSH 3\nHALT\n", true},
    {"loopPushesOnlyAtRunTime", ".stack 2\nl: PUSH 1\nJMP l\n", true},
    {"fallsOffMemory", ".memory 2\nNOP\n", true},
};

class VerifyTest : public ::testing::TestWithParam<VerifyCase> {};

// Goes through the writer and parseScriptFile, so the verifier sees exactly the memory and stack
// size the loader would use.
TEST_P(VerifyTest, RefusesOnlyWhatCannotRun) {
  vrxasm::FileImage image;
  std::string error;
  ASSERT_TRUE(vrxasm::assemble(GetParam().source, image, error)) << error;
  const Bytes bytes = vrxasm::writeFile(image);
  ScriptFile file;
  ASSERT_TRUE(parseScriptFile(bytes, file));
  EXPECT_EQ(verifyScript(file.memory, file.stackWords), GetParam().accepted);
}

INSTANTIATE_TEST_SUITE_P(Code, VerifyTest, ::testing::ValuesIn(kVerifyCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
