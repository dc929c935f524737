/*
 * Tests the script machine's execution: code-word decoding, jumps, for-loops, short circuits,
 * wrapping arithmetic, paths, groups, secondary bits and globals. Error cases must stop the
 * machine with an exact text, and growth cases must end on a named limit. MachineTest::run
 * executes address 0 once from a reset machine. The error and budget tests go through PostStart,
 * most with an explicit opcode budget, and check that a stopped machine does not run again.
 */
#include <climits>

#include "script_fixture.h"

namespace {

// Runs the code at address 0 once, outside any event.
class MachineTest : public ScriptTest {
 protected:
  // Reset comes between load and Execute so each run starts from a fresh stack; returning the
  // script lets a test chain checks on it.
  VRLScript& run(const std::string& source) {
    load(source);
    script->Reset();
    script->Execute(0);
    return *script;
  }
};

// Each word is followed by a zero immediate. An empty stack afterwards shows that the three pushed
// values were consumed and PUSH 99 never ran, for both byte orders tried.
TEST_F(MachineTest, CodeWordsRunLowByteFirstAndStopAtTheirZeroRest) {
  for (const char* word : {"0x00000105", "0x00010005"}) {
    SCOPED_TRACE(word);
    // FORSTEP with value = limit leaves the loop, then HALT: the PUSH after
    // the word never runs.
    run(std::string("PUSH 300\nPUSH 7\nPUSH 7\n.word ") + word + ", 0\nPUSH 99\nHALT\n");
    EXPECT_EQ(script->stackDepth(), 0u);
  }
}

TEST_F(MachineTest, MidWordJumpFinishesItsWordWithImmediatesAtTheTarget) {
  // JMP, PUSH, HALT in one word: PUSH reads its immediate at the target.
  run(".word 0x00010B02, t\n.word 7\nt: .word 42\n");
  // Exactly one value, and it is the word at t (42), not the word right after the jump (7).
  ASSERT_EQ(script->stackDepth(), 1u);
  EXPECT_EQ(script->stackAt(0), 42);
}

// sum is the total of the loop variable over the inclusive range, and iterations is how many times
// the body ran.
struct ForCase {
  int32_t from, to;
  int32_t sum, iterations;
};

TEST_F(MachineTest, ForLoopsCountBothWaysWithInclusiveBounds) {
  const ForCase cases[] = {{1, 5, 15, 5}, {5, 1, 15, 5}, {3, 3, 3, 1}, {-2, 2, 0, 5}};
  for (const ForCase& c : cases) {
    SCOPED_TRACE(c.from);
    run(".memory 512\nPUSH 300\nPUSH " + std::to_string(c.from) + "\nPUSH " +
        std::to_string(c.to) +
        "\nFORINIT\n"
        "loop: PUSH 301\nLOAD\nPUSH 300\nLOAD\nADD\nPUSH 301\nSTORE\n"
        "PUSH 302\nLOAD\nPUSH 1\nADD\nPUSH 302\nSTORE\nFORSTEP loop\nHALT\n");
    EXPECT_EQ(smem(301), c.sum);
    EXPECT_EQ(smem(302), c.iterations);
    EXPECT_EQ(script->stackDepth(), 0u);
  }
}

// A taken branch keeps the tested value (0 for ANDTHEN, 5 for ORELSE). An untaken one replaces it
// with 9. Either way one value remains for STORE, leaving the stack empty.
TEST_F(MachineTest, ShortCircuitsLeaveOneValueOnBothPaths) {
  struct Case {
    const char* op;
    int32_t v, stored;
  } cases[] = {{"ANDTHEN", 0, 0}, {"ANDTHEN", 5, 9}, {"ORELSE", 5, 5}, {"ORELSE", 0, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.op) + std::to_string(c.v));
    run(".memory 512\nPUSH " + std::to_string(c.v) + "\n" + c.op +
        " done\nPUSH 9\ndone: PUSH 300\nSTORE\nHALT\n");
    EXPECT_EQ(smem(300), c.stored);
    EXPECT_EQ(script->stackDepth(), 0u);
  }
}

// Worked results: INT_MIN / -1 stays INT_MIN, INT_MAX + 1 wraps to INT_MIN, and 65536 * 65536 =
// 2^32 wraps to 0. NEG INT_MIN is INT_MIN, and -7 / 2 truncates toward zero to -3.
TEST_F(MachineTest, ArithmeticWrapsAndIntMinOverMinusOneIsIntMin) {
  run(".memory 512\n"
      "PUSH -2147483648\nPUSH -1\nDIV\nPUSH 300\nSTORE\n"
      "PUSH 2147483647\nPUSH 1\nADD\nPUSH 301\nSTORE\n"
      "PUSH 65536\nPUSH 65536\nMUL\nPUSH 302\nSTORE\n"
      "PUSH -2147483648\nNEG\nPUSH 303\nSTORE\n"
      "PUSH -7\nPUSH 2\nDIV\nPUSH 304\nSTORE\nHALT\n");
  EXPECT_EQ(smem(300), INT_MIN);
  EXPECT_EQ(smem(301), INT_MIN);
  EXPECT_EQ(smem(302), 0);
  EXPECT_EQ(smem(303), INT_MIN);
  EXPECT_EQ(smem(304), -3);
}

// Running address 0 twice still leaves one path slot. So the first NEWPATH rewrote its -1
// immediate with slot 0, and the second run reused that slot. GETPATHPOINT 2 returns the second
// point, whose three values are stored last-first into 303, 302 and 301.
TEST_F(MachineTest, NewPathPatchesItsImmediateAndReusesTheSlot) {
  const std::string source =
      ".memory 512\nPUSH 2\nNEWPATH -1\nPUSH 1\nPUSH 2\nPUSH 3\nPATHPOINT\n"
      "PUSH 4\nPUSH 5\nPUSH 6\nPATHPOINT\nDROP\nDUP\nPUSH 300\nSTORE\n"
      "PUSH 2\nGETPATHPOINT\nPUSH 303\nSTORE\nPUSH 302\nSTORE\nPUSH 301\nSTORE\nHALT\n";
  run(source);
  script->Execute(0);
  EXPECT_EQ(script->pathSlotCount(), 1u);
  EXPECT_EQ(smem(300), 0);
  ASSERT_NE(script->pathAt(0), nullptr);
  EXPECT_EQ(script->pathAt(0)->Count(), 2);
  EXPECT_EQ(smem(301), 4);
  EXPECT_EQ(smem(302), 5);
  EXPECT_EQ(smem(303), 6);
}

// GROUPADD adds the value held at 301 (77). GROUPGET is 1-based and answers -1 outside the group,
// for both index 0 and index 2.
TEST_F(MachineTest, GroupsCountAndFetchMembers) {
  run(".memory 512\nPUSH 77\nPUSH 301\nSTORE\n"
      "NEWGROUP\nPUSH 301\nGROUPADD\nDUP\nPUSH 300\nSTORE\n"
      "DUP\nPUSH 0\nGROUPGET\nPUSH 310\nSTORE\n"
      "DUP\nPUSH 1\nGROUPGET\nPUSH 311\nSTORE\n"
      "DUP\nPUSH 2\nGROUPGET\nPUSH 312\nSTORE\n"
      "GROUPSIZE\nPUSH 313\nSTORE\nHALT\n");
  // Groups 0 and 1 are the loader's pods and hover tanks.
  EXPECT_EQ(smem(300), -4);
  // The new group reads as -4 because the loader's two groups read as -2 and -3.
  EXPECT_EQ(smem(310), -1);
  EXPECT_EQ(smem(311), 77);
  EXPECT_EQ(smem(312), -1);
  EXPECT_EQ(smem(313), 1);
}

// Index n sets bit n - 1. Indices 1, 32 and 3 are set and index 1 is cleared again, leaving
// 0x80000004. A global is named by the text after its label's word, and an unset name reads 0.
TEST_F(MachineTest, SecondaryBitsAndGlobals) {
  run(".memory 512\nPUSH 1\nPUSH 1\nSECONDARY\nPUSH 1\nPUSH 32\nSECONDARY\n"
      "PUSH 0\nPUSH 1\nSECONDARY\nPUSH 1\nPUSH 3\nSECONDARY\n"
      "PUSH 42\nPUSH g\nSETGLOBAL\nPUSH g\nGETGLOBAL\nPUSH 300\nSTORE\n"
      "PUSH h\nGETGLOBAL\nPUSH 301\nSTORE\nHALT\n"
      "g: .word 5\n.text \"alpha\"\nh: .word 4\n.text \"beta\"\n");
  EXPECT_EQ(script->SecondaryEndGame(), 0x80000004u);
  EXPECT_EQ(smem(300), 42);
  EXPECT_EQ(smem(301), 0);
  EXPECT_EQ(script->globals().at("alpha"), 42);
}

// Every script error ends the machine with its text.
struct ErrorCase {
  const char* name;
  const char* source;
  const char* text;
};

// createType's text ends in a newline. pcPastMemory runs off a 2-word memory. groupHoldsItself and
// groupsHoldEachOther build cycles that fail when walked. conditionLeavesNothing is a handler
// condition that halts with nothing pushed.
const ErrorCase kErrorCases[] = {
    {"badOpcode", ".memory 64\nPUSH 108\nPUSH 40\nSTORE\nJMP 40\n", "Invalid Opcode 6Ch"},
    {"lastOpcode", ".memory 64\nPUSH 255\nPUSH 40\nSTORE\nJMP 40\n", "Invalid Opcode FFh"},
    {"loadOutside", "PUSH 5000\nLOAD\nHALT\n", "Illegal Address"},
    {"loadNegative", "PUSH -1\nLOAD\nHALT\n", "Illegal Address"},
    {"store3Wrapped", "PUSH 1\nPUSH 2\nPUSH 3\nPUSH -2\nSTORE3\nHALT\n", "Illegal Address"},
    {"load3PastEnd", ".memory 40\nPUSH 38\nLOAD3\nHALT\n", "Illegal Address"},
    {"pcPastMemory", ".memory 2\n.player 1\n.tick 1\n.pods 1\n.tanks 1\nPUSH 0\nDROP\n",
     "Illegal Address"},
    {"textWithoutEnd", ".memory 4\n.player 2\n.tick 3\n.pods 2\n.tanks 3\nPUSH 2\nTEXTSTR\nHALT\n",
     "Illegal Address"},
    {"divideByZero", "PUSH 1\nPUSH 0\nDIV\nHALT\n", "Division by Zero"},
    {"groupAddToNothing", "PUSH -1\nPUSH 3\nGROUPADD\nHALT\n", "invalid group index"},
    {"groupBeyondTable", "PUSH -50\nGROUPSIZE\nHALT\n", "invalid group index"},
    {"groupHoldsItself",
     ".memory 512\nNEWGROUP\nDUP\nPUSH 300\nSTORE\nPUSH 300\nGROUPADD\nEXPLODE\nHALT\n",
     "invalid group index"},
    {"groupsHoldEachOther",
     ".memory 512\nNEWGROUP\nDUP\nPUSH 300\nSTORE\nNEWGROUP\nDUP\nPUSH 301\nSTORE\n"
     "PUSH 300\nGROUPADD\nDROP\nPUSH 300\nLOAD\nPUSH 301\nGROUPADD\nEXISTS\nHALT\n",
     "invalid group index"},
    {"createType", "PUSH 0\nPUSH 0\nPUSH 0\nPUSH 0\nPUSH 1\nPUSH 233\nCREATE\nHALT\n",
     "Invalid Object Creation Type 233\n"},
    {"setPathNoSlot", "PUSH 5\nPUSH 0\nSETPATH\nHALT\n", "Invalid Path Index"},
    {"newPathNegative", "PUSH -1\nNEWPATH -1\nHALT\n", "Invalid Path Index"},
    {"newPathTooLong", "PUSH 65536\nNEWPATH -1\nHALT\n", "Invalid Path Index"},
    {"newPathUnknownSlot", "PUSH 2\nNEWPATH 3\nHALT\n", "Invalid Path Index"},
    {"pathPointPastCount",
     "PUSH 1\nNEWPATH -1\nPUSH 1\nPUSH 2\nPUSH 3\nPATHPOINT\nPUSH 1\nPUSH 2\nPUSH 3\nPATHPOINT\nHALT\n",
     "Invalid Path Index"},
    {"getPathPointPastCount", "PUSH 2\nNEWPATH -1\nDROP\nPUSH 3\nGETPATHPOINT\nHALT\n",
     "Invalid Path Index 3 (2 path points)"},
    {"getPathPointZero", "PUSH 2\nNEWPATH -1\nDROP\nPUSH 0\nGETPATHPOINT\nHALT\n",
     "Invalid Path Index 0 (2 path points)"},
    {"getPathPointNoSlot", "PUSH 0\nPUSH 1\nGETPATHPOINT\nHALT\n", "Invalid Path Index"},
    {"secondaryZero", "PUSH 1\nPUSH 0\nSECONDARY\nHALT\n", "Invalid Secondary Condition Index"},
    {"secondary33", "PUSH 1\nPUSH 33\nSECONDARY\nHALT\n", "Invalid Secondary Condition Index"},
    {"behaveGroup", "PUSH 5\nPUSH 1\nPUSH -2\nBEHAVETARGET\nHALT\n", "Cannot set behavior to group"},
    {"stackOverflow", ".stack 4\nl: PUSH 1\nJMP l\n", "Stack Overflow"},
    {"stackUnderflow", "DROP\nHALT\n", "Stack Underflow"},
    {"conditionLeavesNothing", "HANDLER after, act, 1\nHALT\nact: HALT\nafter: HALT\n",
     "Stack Underflow"},
    {"endlessLoop", "l: JMP l\n", "Script Timeout"},
};

// Shares ErrorCase with the growth cases but drives them through PostStart with a small budget.
class ScriptErrorTest : public ScriptTest, public ::testing::WithParamInterface<ErrorCase> {};

// The budget of 100000 opcodes is enough to reach each error, and it ends endlessLoop as a
// timeout.
TEST_P(ScriptErrorTest, StopsWithItsText) {
  load(GetParam().source);
  script->SetOpcodeBudget(100000);
  try {
    script->PostStart();
    FAIL() << "no error";
  } catch (const ScriptErrorThrown& e) {
    EXPECT_STREQ(e.what(), GetParam().text);
  }
  // The error is kept on the script as well as thrown, and the final PostTick must return without
  // throwing or running code.
  EXPECT_TRUE(script->stopped());
  EXPECT_STREQ(script->errorText(), GetParam().text);
  // Nothing runs again.
  script->PostTick();
}

INSTANTIATE_TEST_SUITE_P(Errors, ScriptErrorTest, ::testing::ValuesIn(kErrorCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Scripts that keep asking for more end on the limit of what they grow,
// under the full budget of an event.
const ErrorCase kGrowthCases[] = {
    {"groups", "l: NEWGROUP\nDROP\nJMP l\n", "Script Limit: groups (65536)"},
    {"groupMembers", ".memory 512\nNEWGROUP\nl: PUSH 300\nGROUPADD\nJMP l\n",
     "Script Limit: group members (1048576)"},
    {"voiceQueue", ".memory 512\nl: PUSH 1\nPUSH 400\nQUEUEVOICE\nJMP l\n",
     "Script Limit: voice queue (1024)"},
    {"pathSlots", "l: PUSH 0\nn: NEWPATH -1\nDROP\nDROP\nPUSH -1\nPUSH n+1\nSTORE\nJMP l\n",
     "Script Limit: path slots (65536)"},
    {"pathPoints", "l: PUSH 60000\nn: NEWPATH -1\nDROP\nDROP\nPUSH -1\nPUSH n+1\nSTORE\nJMP l\n",
     "Script Limit: path points (1048576)"},
    {"timers", ".memory 512\nl: PUSH -1\nPUSH 300\nSTORE\nPUSH 5\nPUSH 300\nSTARTTIMER\nJMP l\n",
     "Script Limit: timers (4096)"},
    // A new three-character name each round: i mod 94, (i / 94) mod 94 and
    // i / 8836 as its characters.
    {"globals",
     ".memory 512\nl: PUSH 300\nLOAD\nPUSH 8836\nDIV\nPUSH 65536\nMUL\n"
     "PUSH 300\nLOAD\nPUSH 94\nDIV\nDUP\nPUSH 94\nDIV\nPUSH 94\nMUL\nSUB\nPUSH 256\nMUL\nADD\n"
     "PUSH 300\nLOAD\nDUP\nPUSH 94\nDIV\nPUSH 94\nMUL\nSUB\nADD\nPUSH 0x202020\nADD\n"
     "PUSH 401\nSTORE\nPUSH 1\nPUSH 400\nSETGLOBAL\n"
     "PUSH 300\nLOAD\nPUSH 1\nADD\nPUSH 300\nSTORE\nJMP l\n",
     "Script Limit: globals (65536)"},
};

// Cases run through the fixture's errorOf, which supplies the text the machine stopped with.
class ScriptGrowthTest : public ScriptTest, public ::testing::WithParamInterface<ErrorCase> {};

// In pathSlots and pathPoints, storing -1 at n+1 undoes NEWPATH's patched immediate so every round
// makes a new slot. With 60000 points per slot, the 18th slot passes 1048576 points (17 × 60000 =
// 1020000, 18 × 60000 = 1080000) long before 65536 slots.
TEST_P(ScriptGrowthTest, EndsOnTheLimit) {
  EXPECT_EQ(errorOf(GetParam().source), GetParam().text);
  EXPECT_TRUE(script->stopped());
}

INSTANTIATE_TEST_SUITE_P(Limits, ScriptGrowthTest, ::testing::ValuesIn(kGrowthCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Work that grows with its operands is paid from the budget: a text
// scanned, a group walked.
TEST_F(MachineTest, LongTextsAndDeepGroupsAreChargedByTheirSize) {
  // 60000 words of text, shown a hundred times over: six million words
  // scanned, more than the budget pays for.
  const std::string fill =
      ".memory 70000\nPUSH 250\nPUSH 1000\nPUSH 60999\nFORINIT\n"
      "f: PUSH 0x41414141\nPUSH 250\nLOAD\nSTORE\nFORSTEP f\n";
  // The fill loop writes 0x41414141 into addresses 1000 to 60999 using the variable at 250. The
  // text loop then shows the text at 1000 a hundred times. The budget of one million runs out
  // partway, so at least one text but fewer than a hundred reached the game.
  load(fill +
       "PUSH 251\nPUSH 1\nPUSH 100\nFORINIT\nt: PUSH 1000\nTEXTSTR\nSHOWTEXT\nFORSTEP t\n"
       "HALT\n");
  script->SetOpcodeBudget(1000000);
  try {
    script->PostStart();
    FAIL() << "the scans were free";
  } catch (const ScriptErrorThrown& e) {
    EXPECT_STREQ(e.what(), "Script Timeout");
  }
  EXPECT_GT(game.calls.size(), 0u);
  EXPECT_LT(game.calls.size(), 100u);

  // Forty groups, each holding the next one twice: 2^40 members to walk.
  std::string nest = ".memory 512\n";
  // Groups are kept at 300 to 339. Each later adds the next group twice, so membership doubles at
  // every level and EXISTS on the outermost group has to walk the whole tree.
  for (int i = 0; i < 40; ++i) nest += "NEWGROUP\nPUSH " + std::to_string(300 + i) + "\nSTORE\n";
  for (int i = 0; i < 39; ++i) {
    const std::string self = std::to_string(300 + i), next = std::to_string(300 + i + 1);
    nest +=
        "PUSH " + self + "\nLOAD\nPUSH " + next + "\nGROUPADD\nPUSH " + next + "\nGROUPADD\nDROP\n";
  }
  nest += "PUSH 300\nLOAD\nEXISTS\nHALT\n";
  load(nest);
  script->SetOpcodeBudget(1000000);
  try {
    script->PostStart();
    FAIL() << "the walk was free";
  } catch (const ScriptErrorThrown& e) {
    EXPECT_STREQ(e.what(), "Script Timeout");
  }
}

// No SetOpcodeBudget here, so the default budget is what ends the endless loop.
TEST_F(MachineTest, TimeoutHoldsAtTheFullBudget) {
  load("l: JMP l\n");
  try {
    script->PostStart();
    FAIL();
  } catch (const ScriptErrorThrown& e) {
    EXPECT_STREQ(e.what(), "Script Timeout");
  }
}

}  // namespace
