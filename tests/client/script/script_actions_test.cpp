/*
 * Drives the script's world actions through the ScriptTest fixture and checks what reaches the
 * game and the registered objects. Each test assembles a small program, runs its start event, then
 * feeds ticks or messages. It compares the fake game's call log and the recorded object messages
 * with exact expected lists.
 */
#include "script_fixture.h"

#include "client/script/script_names.h"

namespace {

// Messages the recorded objects received, as "id kind a1 a2 ...", with
// trailing -1 arguments left out.
std::vector<std::string> describe(const std::vector<RecordedMessage>& messages) {
  // Trims trailing -1 arguments, so a message with arguments {37, 4, 1, -1, -1} becomes "37 4 1".
  std::vector<std::string> out;
  for (const RecordedMessage& m : messages) {
    std::string s = std::to_string(m.id) + " " + messageKindName(m.kind);
    size_t n = m.args.size();
    while (n > 0 && m.args[n - 1] == -1) --n;
    for (size_t i = 0; i < n; ++i) s += " " + std::to_string(m.args[i]);
    out.push_back(s);
  }
  return out;
}

struct CreateCase {
  int32_t type, team, city;
  const char* call;  // null: nothing created
};

TEST_F(ScriptTest, CreateObjectPicksEntityTypeAndTeamWord) {
  start("HALT\n");
  // Types 21, 22 and 23 become entity 20 with 4, 8 or C in the top hex digit of the team word.
  // Types 37 and 106 become entity 1 with the type as module. Types 2 and 3 use the bare team as
  // the word, while 5 and 204 add 0x10000. Type 204 exists only in city 11, and type 19 becomes an
  // unnamed pod.
  const CreateCase cases[] = {
      {21, 1, 7, "entity 20 0 10 -380 30 40010001 1"},
      {22, 1, 7, "entity 20 0 10 -380 30 80010001 1"},
      {23, 1, 7, "entity 20 0 10 -380 30 C0010001 1"},
      {37, 2, 7, "entity 1 37 10 -380 30 00010002 2"},
      {106, 2, 7, "entity 1 106 10 -380 30 00010002 2"},
      {3, 1, 7, "entity 3 0 10 -380 30 00000001 1"},
      {2, 3, 7, "entity 2 0 10 -380 30 00000003 3"},
      {5, 1, 7, "entity 5 0 10 -380 30 00010001 1"},
      {204, 1, 11, "entity 204 0 10 -380 30 00010001 1"},
      {204, 1, 7, nullptr},
      {19, 1, 7, "pod 10 20 30 - 1"},
  };
  for (const CreateCase& c : cases) {
    SCOPED_TRACE(c.type);
    game.calls.clear();
    game.city = c.city;
    // In the expected lines the y of 20 arrives as -380 for entities, while the pod keeps 20.
    const int32_t id = script->CreateObject(c.type, 99, 10, 20, 30, nullptr, c.team);
    if (c.call) {
      EXPECT_EQ(game.calls, std::vector<std::string>{c.call});
      // New ids come from the fake's counter, which starts at 500.
      EXPECT_GE(id, 500);
    } else {
      EXPECT_TRUE(game.calls.empty());
      EXPECT_EQ(id, -1);
    }
  }
}

TEST_F(ScriptTest, CreatedObjectsAreRememberedAndActedOn) {
  addObject(500);
  // CREATE leaves the new id on the stack. DUP keeps it there for the later actions after a copy
  // is stored in word 300.
  start(".memory 512\nPUSH 1\nPUSH 2\nPUSH 3\nPUSH 0\nPUSH 1\nPUSH 3\nCREATE\n"
        "DUP\nPUSH 300\nSTORE\n"
        "PUSH 0x80000025\nPUSH 4\nADDMOD\n"
        "PUSH 90\nSETHEADING\nPUSH -90\nSETHEADING\n"
        "PUSH 7\nPUSH 20000\nPERS\n"
        "PUSH 5\nBEHAVE\nEXPLODE\n"
        "PUSH 501\nPUSH 9\nBEHAVE\nDROP\nHALT\n");
  EXPECT_EQ(smem(300), 500);
  EXPECT_TRUE(script->Remembered(500));
  // The pushed 0x80000025 arrives as 37, and 90 and -90 degrees arrive as 1024 and -1024. PERS
  // halves 20000 to 10000. Id 501 was never registered, so its BEHAVE sends nothing.
  EXPECT_EQ(describe(messages),
            (std::vector<std::string>{"500 MSG_ADDMOD 37 4 1", "500 MSG_SCRIPTEVENT 28 1024 0 0 0 0",
                                      "500 MSG_SCRIPTEVENT 28 -1024 0 0 0 0",
                                      "500 MSG_SCRIPTEVENT 20 7 10000 0 0 0",
                                      "500 MSG_SCRIPTEVENT 18 5 0 0 0 0", "500 MSG_DESTROY 500 0"}));
}

TEST_F(ScriptTest, ActionsOverGroupsReachEveryMember) {
  for (int id : {40, 41, 42}) addObject(id);
  // Group 303 holds the variable for 42, and the second group holds 40, 41 and group 303. SETAWARE
  // on it reaches all three ids, so a nested group is expanded.
  load(".memory 512\n"
       "PUSH 40\nPUSH 300\nSTORE\nPUSH 41\nPUSH 301\nSTORE\nPUSH 42\nPUSH 302\nSTORE\n"
       "NEWGROUP\nPUSH 302\nGROUPADD\nPUSH 303\nSTORE\n"
       "NEWGROUP\nPUSH 300\nGROUPADD\nPUSH 301\nGROUPADD\nPUSH 303\nGROUPADD\n"
       "PUSH 3\nSETAWARE\nDROP\nHALT\n");
  // load() leaves the start event pending, so the ids can be announced before the program runs.
  for (int id : {40, 41, 42}) script->OnMessage(MSG_MYID, MsgArgs{id});
  script->PostStart();
  EXPECT_EQ(describe(messages),
            (std::vector<std::string>{"40 MSG_SCRIPTEVENT 22 3 0 0 0 0", "41 MSG_SCRIPTEVENT 22 3 0 0 0 0",
                                      "42 MSG_SCRIPTEVENT 22 3 0 0 0 0"}));
}

TEST_F(ScriptTest, ConfigurationLinesGoWhereTheirPrefixSays) {
  start("PUSHSTR \"create_voranpod\"\nCONFIG\nPUSHSTR \"inv Extra line\"\nCONFIG\n"
        "PUSHSTR \"itm A,B\"\nCONFIG\nPUSHSTR \"inv\"\nCONFIG\nPUSHSTR \"gravity 5\"\nCONFIG\nHALT\n");
  // "create_voranpod" sends the player in. A line starting "inv " goes to the inventory file and
  // "itm" to the type names. A bare "inv" and any other line go to the console unchanged.
  EXPECT_EQ(game.calls, (std::vector<std::string>{"sendplayer", "invline Extra line", "itm A,B",
                                                  "console inv", "console gravity 5"}));
}

TEST_F(ScriptTest, InventoryForThePlayersTeamWaitsTenTicks) {
  start("HALT\n");
  game.configExists = true;
  for (int i = 0; i < 5; ++i) script->PostTick();
  // After 5 ticks, an inventory call for team 1 (the fake's player team) is dropped, while team 2
  // goes through at once.
  script->Perform(38, 1, 60, 2, 3);
  script->Perform(38, 2, 61, 2, 3);
  for (int i = 0; i < 5; ++i) script->PostTick();
  // After 10 ticks the team 1 call passes. The log prints the item, the team, then the last two
  // arguments swapped.
  script->Perform(38, 1, 62, 2, 3);
  EXPECT_EQ(game.calls,
            (std::vector<std::string>{"inventory 61 2 3 2", "inventory 62 1 3 2"}));
}

// Every announcement, the player's or another object's, takes the next
// spawn point and is placed on it; announcements past the last point are
// not moved.
TEST_F(ScriptTest, SpawnPathPlacesEachAnnouncedObjectOnTheNextPoint) {
  for (int id : {10, 11, 12, 13, 500}) addObject(id);
  // Builds a four-point path whose third coordinate numbers each point 1 to 4.
  start(
      ".memory 512\nPUSH 4\nNEWPATH -1\n"
      "PUSH 100\nPUSH 0\nPUSH 1\nPATHPOINT\nPUSH 200\nPUSH 0\nPUSH 2\nPATHPOINT\n"
      "PUSH 300\nPUSH 0\nPUSH 3\nPATHPOINT\nPUSH 400\nPUSH 0\nPUSH 4\nPATHPOINT\n"
      "DROP\nSPAWNPATH\nHALT\n");
  // Object 500 is created by the script itself, yet it still takes a spawn point when announced.
  EXPECT_EQ(script->CreateObject(3, 0, 0, 0, 0, nullptr, 1), 500);
  script->OnMessage(MSG_MYID, MsgArgs{10});
  script->OnMessage(MSG_ADDBUDDY, MsgArgs{11, 19});
  script->OnMessage(MSG_ADDBUDDY, MsgArgs{500, 3});
  script->OnMessage(MSG_ADDBUDDY, MsgArgs{13, 19});
  // This fifth announcement comes after all four points are used, so no placement message is sent
  // for 12.
  script->OnMessage(MSG_ADDBUDDY, MsgArgs{12, 3});
  EXPECT_EQ(describe(messages),
            (std::vector<std::string>{
                "10 MSG_SCRIPTEVENT 21 100 0 1 0 0", "11 MSG_SCRIPTEVENT 21 200 0 2 0 0",
                "500 MSG_SCRIPTEVENT 21 300 0 3 0 0", "13 MSG_SCRIPTEVENT 21 400 0 4 0 0"}));
  EXPECT_TRUE(script->Remembered(11));
  EXPECT_TRUE(script->Remembered(12));
  // The MYID object becomes the player, but it gets no variable of its own, unlike the buddies
  // below.
  EXPECT_EQ(script->Special(kSpecialPlayer), 10);
  // Each announced object got a fresh variable in its group.
  const uint32_t image = script->imageWords();
  EXPECT_EQ(smem(image - 4), 11);
  EXPECT_EQ(smem(image - 3), 500);
  EXPECT_EQ(smem(image - 2), 13);
  EXPECT_EQ(smem(image - 1), 12);
}

TEST_F(ScriptTest, AnnouncementWithoutGroupOrRoomTakesWhatThereIs) {
  // The script overwrites the pods variable: the announcement finds no
  // group, but the object gets its variable and is known.
  addObject(11);
  // .pods names word 400 as the pods variable, and storing 7 there leaves no group for the
  // announcement to join.
  start(".memory 512\n.pods 400\nPUSH 7\nPUSH 400\nSTORE\nHALT\n");
  const uint32_t image = script->imageWords();
  script->OnMessage(MSG_ADDBUDDY, MsgArgs{11, 19});
  // The image still grows by one word, and the new word holds the object id.
  EXPECT_EQ(script->imageWords(), image + 1);
  EXPECT_EQ(smem(image), 11);
  EXPECT_TRUE(script->Remembered(11));
  EXPECT_FALSE(script->stopped());
  // No free word after the image.
  start(".memory 2\n.player 1\n.tick 1\n.pods 1\n.tanks 1\nPUSH 0\nHALT\n");
  script->OnMessage(MSG_ADDBUDDY, MsgArgs{11, 3});
  // The image stays at its two words, and no script error is thrown even though no variable could
  // be made.
  EXPECT_EQ(script->imageWords(), 2u);
}

// Voice handlers count starts into 300 and completions into 301.
TEST_F(ScriptTest, QueuedVoicesStartOnTheTickAfterThePreviousOneEnds) {
  // Both handlers keep the persistent bit. The first matches any voice starting (-1) and the
  // second voice 1 finishing.
  start(".memory 512\n"
        "PUSH 1\nPUSHSTR \"one.wav\"\nQUEUEVOICE\nPUSH 2\nPUSHSTR \"two.wav\"\nQUEUEVOICE\n"
        "HANDLER h1, a1, 0x80000200\nPUSH -1\nISVOICESTARTED\nHALT\n"
        "a1: PUSH 300\nLOAD\nPUSH 1\nADD\nPUSH 300\nSTORE\nHALT\n"
        "h1: HANDLER h2, a2, 0x80000200\nPUSH 1\nISVOICEDONE\nHALT\n"
        "a2: PUSH 301\nLOAD\nPUSH 1\nADD\nPUSH 301\nSTORE\nHALT\n"
        "h2: HALT\n");
  script->PostTick();
  EXPECT_EQ(game.calls, std::vector<std::string>{"wave one.wav"});
  EXPECT_EQ(smem(300), 1);
  // Voice one has not finished, so this tick starts nothing.
  script->PostTick();
  EXPECT_EQ(game.calls.size(), 1u);
  // This timed event marks the current voice as complete, which lets the next tick start voice
  // two.
  script->OnMessage(MSG_TEVENT, MsgArgs{0, 35});
  EXPECT_EQ(smem(301), 1);  // voice 1 was current when it completed
  script->PostTick();
  EXPECT_EQ(game.calls, (std::vector<std::string>{"wave one.wav", "wave two.wav"}));
  EXPECT_EQ(smem(300), 2);
}

TEST_F(ScriptTest, NinthMenuCommandIsRefusedAndNeverMatches) {
  std::string source = ".memory 512\n";
  // Nine commands are offered, but the fake refuses any past the eighth by returning 0.
  for (int i = 0; i < 9; ++i) {
    source += "PUSH -1\nPUSH " + std::to_string(300 + i) + "\nSTORE\n";
    source += "PUSHSTR \"cmd\"\nPUSH " + std::to_string(300 + i) + "\nADDMENU\n";
  }
  source +=
      "HANDLER h, a, 0x80000800\nPUSH 308\nISMENU\nHALT\na: PUSH 1\nPUSH 320\nSTORE\nHALT\n"
      "h: HANDLER h2, a2, 0x80000800\nPUSH 300\nISMENU\nHALT\na2: PUSH 1\nPUSH 321\nSTORE\nHALT\n"
      "h2: HALT\n";
  start(source);
  // The eight accepted commands get 1069 to 1076, and the refused one keeps 0.
  EXPECT_EQ(smem(300), 1069);
  EXPECT_EQ(smem(307), 1076);
  EXPECT_EQ(smem(308), 0);
  // Choosing 1069 fires only the handler testing word 300. The handler on word 308, which holds 0,
  // must not match.
  script->PostMenuChoice(1069);
  EXPECT_EQ(smem(320), 0);
  EXPECT_EQ(smem(321), 1);
}

TEST_F(ScriptTest, TimersScheduleInTicksAndComeBackAsTimerEvents) {
  start(".memory 512\nPUSH -1\nPUSH 300\nSTORE\nPUSH 5\nPUSH 300\nSTARTTIMER\n"
        "PUSH 6\nPUSH 300\nSTARTTIMER\n"
        "HANDLER h, a, 0x80000100\nPUSH 300\nISTIMER\nHALT\n"
        "a: PUSH 1\nPUSH 301\nSTORE\nPUSH 300\nSTOPTIMER\nHALT\nh: HALT\n");
  // 5 and 6 arrive as 600 and 720 ticks. Restarting the timer in word 300 first cancels its
  // earlier serial, 900.
  EXPECT_EQ(game.calls, (std::vector<std::string>{"timer 600", "cancel 900", "timer 720"}));
  EXPECT_EQ(smem(300), 901);
  // The cancelled serial 900 fires nothing. Serial 901 runs the action, which stops the timer and
  // resets word 300 to -1.
  script->OnMessage(MSG_TEVENT, MsgArgs{900, -1});
  EXPECT_EQ(smem(301), 0);
  script->OnMessage(MSG_TEVENT, MsgArgs{901, -1});
  EXPECT_EQ(smem(301), 1);
  EXPECT_EQ(smem(300), -1);
}

TEST_F(ScriptTest, TextsAndQueriesReachTheGame) {
  addObject(40);
  // Dividing INT32_MIN by -1 yields INT32_MIN and the script carries on, as the "text" line shows.
  load(".memory 512\nPUSHSTR \"Score \"\nTEXTSTR\nPUSH -2147483648\nPUSH -1\nDIV\nTEXTNUM\n"
       "SHOWTEXT\nPUSHSTR \"Over\"\nTEXTSTR\nPUSH 3\nRADIOTEXT\nPUSH 26\nSETCLOCK\n"
       "PUSH 40\nEXISTS\nPUSH 300\nSTORE\nPUSH 40\nGETHULL\nPUSH 301\nSTORE\n"
       "PUSH 1\nPUSH 3\nPUSH 0\nPUSH 500\nPUSH 10\nPUSH 20\nPUSH 30\nAREACOUNT\nPUSH 302\nSTORE\nHALT\n");
  script->OnMessage(MSG_MYID, MsgArgs{40});
  // Every recorded object message now answers 7. EXISTS still stores 1, while GETHULL stores the
  // 7.
  sAnswer = 7;
  script->PostStart();
  EXPECT_EQ(game.calls, (std::vector<std::string>{"text Score -2147483648", "chat 3 Over",
                                                  "time 7200", "alert 10 20 30 500"}));
  EXPECT_EQ(describe(messages), (std::vector<std::string>{"40 MSG_QUERY 45 0 0",
                                                          "40 MSG_QUERY 49 0 0"}));
  EXPECT_EQ(smem(300), 1);
  EXPECT_EQ(smem(301), 7);
  // AREACOUNT raises an area alert at (10, 20, 30) with radius 500 and stores 0.
  EXPECT_EQ(smem(302), 0);
}

}  // namespace

TEST(ScriptNames, CodesWithoutEntriesAreUnknown) {
  EXPECT_STREQ(EventTypeName(0), "ET_START");
  // Some stored names begin with a space, and the expected values keep that space.
  EXPECT_STREQ(EventTypeName(7), " ET_PATHPOINT");
  EXPECT_STREQ(EventTypeName(55), " ET_DETACH");
  // Codes with no entry, including negative ones and gaps inside the range, all get the same
  // fallback text.
  for (int32_t code : {-1, 4, 11, 35, 40, 51, 52, 53, 56})
    EXPECT_STREQ(EventTypeName(code), "UNKNOWN EVENT TYPE") << code;
}
