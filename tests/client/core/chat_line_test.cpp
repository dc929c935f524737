/*
 * Tests the chat line's key handling, the message-window helpers, the timed id memory, the angle
 * rotation and the Halloween greeting against FakeServices. FakeServices records edit-line,
 * message-line, sound, chat and console calls as strings. ChatLineTest feeds keys one at a time
 * through ChatLineKey and uses take() to drain the recorded calls between steps, so each check
 * sees only the calls made since the last drain. The free tests build their own FakeServices to
 * set the clock, the date and the multiplayer flag that the code reads.
 */
#include "client/core/chat_line.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "client/core/app_halloween.h"
#include "client/core/game_message.h"
#include "client/core/message_measure.h"
#include "client/core/rotate_by_angle.h"
#include "client/core/system_services.h"
#include "client/core/timed_memory.h"
#include "tests/client/core/fake_services.h"

namespace {

using Calls = std::vector<std::string>;

class ChatLineTest : public ::testing::Test {
 protected:
  void type(const std::string& keys) {
    // Each typed character must be consumed, which ChatLineKey signals by returning 0. The char
    // goes through unsigned char so that bytes above 127 do not turn negative.
    for (char c : keys) EXPECT_EQ(ChatLineKey(&line_, static_cast<unsigned char>(c)), 0);
  }
  Calls take() {
    // Swapping empties the recorded calls and hands them back in one step.
    Calls out;
    out.swap(services_.calls);
    return out;
  }
  FakeServices services_;
  ChatLine line_;
};

// While the line is closed, ordinary keys and Enter come back unchanged for other handlers. The
// team-chat key opens the line in team mode and is consumed.
TEST_F(ChatLineTest, KeysWhileClosed) {
  EXPECT_EQ(ChatLineKey(&line_, 'a'), 'a');
  EXPECT_EQ(ChatLineKey(&line_, kKeyEnter), kKeyEnter);
  EXPECT_EQ(ChatLineKey(&line_, kKeyChatTeam), 0);
  EXPECT_TRUE(line_.open);
  EXPECT_EQ(line_.team, 1);
  EXPECT_EQ(take(), Calls{"edit Begin typing team chat message:"});
}

// The busy check reads the global gChatLine, not the fixture's line, so the test opens and closes
// that one.
TEST_F(ChatLineTest, InputIsBusyWhileTheChatLineOrAMenuIsOpen) {
  EXPECT_EQ(AppInputBusy(), 0);
  services_.menuOpen = true;
  EXPECT_EQ(AppInputBusy(), 1);
  services_.menuOpen = false;
  ChatLineKey(&gChatLine, kKeyChatAll);
  EXPECT_EQ(AppInputBusy(), 1);
  ChatLineKey(&gChatLine, kKeyEscape);
  EXPECT_EQ(AppInputBusy(), 0);
}

TEST_F(ChatLineTest, TypingEditingAndSending) {
  struct Case {
    int32_t opener;
    bool multiplayer;
    std::string typed;
    Calls sent;  // what follows the edit-line echoes
  };
  // Alone, a line is shown locally under the player's name. In multiplayer it goes out as chat,
  // with 1 as the team flag and the text in brackets for team chat. A leading slash runs a console
  // command, and in team multiplayer that text is also sent as chat. Text containing % is passed
  // on as it stands.
  const Case cases[] = {
      {kKeyChatAll, false, "hi there", {"line 6 Ace: hi there"}},
      {kKeyChatAll, true, "hi", {"chat 0 0 hi"}},
      {kKeyChatTeam, true, "hi", {"chat 0 1 (hi)"}},
      {kKeyChatAll, false, "/god 1", {"console god 1"}},
      {kKeyChatTeam, true, "/god 1", {"console god 1", "chat 0 1 /god 1"}},
      {kKeyChatAll, true, "%s%n", {"chat 0 0 %s%n"}},
      {kKeyChatAll, false, "%s%n", {"line 6 Ace: %s%n"}},  // never a format
      {kKeyChatAll, true, "", {}},                         // Enter only closes
  };
  // One ChatLine serves every case. Enter closes it, so each case reopens it with its own key, and
  // take() drops the typing echoes before Enter is checked.
  for (const Case& c : cases) {
    services_.multiplayer = c.multiplayer;
    ChatLineKey(&line_, c.opener);
    type(c.typed);
    take();
    EXPECT_EQ(ChatLineKey(&line_, kKeyEnter), 0);
    EXPECT_FALSE(line_.open);
    // Closing clears the edit line before anything is sent.
    Calls expected{"edit null"};
    expected.insert(expected.end(), c.sent.begin(), c.sent.end());
    EXPECT_EQ(take(), expected) << c.typed;
  }
}

TEST_F(ChatLineTest, CharactersTypedWithModifiersAreKept) {
  ChatLineKey(&line_, kKeyChatAll);
  type("hi");
  // Shift for capitals and punctuation, Ctrl with Alt for AltGr characters.
  const int32_t shift = static_cast<int32_t>(kKeyShift);
  const int32_t altGr = static_cast<int32_t>(kKeyCtrl | kKeyAlt);
  for (int32_t key : {'H' | shift, '!' | shift, '$' | shift, '@' | altGr})
    EXPECT_EQ(ChatLineKey(&line_, key), 0) << std::hex << key;
  // Ctrl or Alt alone, and key presses, stay commands.
  for (int32_t key :
       {'a' | static_cast<int32_t>(kKeyCtrl), '2' | static_cast<int32_t>(kKeyAlt), 0x7000 | shift})
    EXPECT_EQ(ChatLineKey(&line_, key), key) << std::hex << key;
  take();
  // Enter with Shift held still sends, and the kept characters follow the typed ones in order.
  EXPECT_EQ(ChatLineKey(&line_, kKeyEnter | shift), 0);
  EXPECT_EQ(take(), (Calls{"edit null", "line 6 Ace: hiH!$@"}));
}

TEST_F(ChatLineTest, BackspaceEscapeAndTheLengthLimit) {
  ChatLineKey(&line_, kKeyChatAll);
  type("ab");
  take();
  ChatLineKey(&line_, kKeyBackspace);
  // After each change the edit line echoes the text with _ as the cursor.
  EXPECT_EQ(take(), Calls{"edit a_"});
  ChatLineKey(&line_, kKeyBackspace);
  ChatLineKey(&line_, kKeyBackspace);  // nothing left to remove
  EXPECT_EQ(take(), Calls{"edit _"});
  // Even while the line is open, a key that is not printable comes back to the caller.
  EXPECT_EQ(ChatLineKey(&line_, 200), 200);  // not printable: returned

  type(std::string(71, 'x'));  // the 71st is ignored
  // 70 characters is the line's limit.
  EXPECT_EQ(line_.length, 70);
  take();
  // Escape discards the text and is consumed.
  EXPECT_EQ(ChatLineKey(&line_, kKeyEscape), 0);
  EXPECT_EQ(take(), (Calls{"edit null", "line 6 Chat message cancelled.", "sound 38 127"}));
  EXPECT_FALSE(line_.open);
}

TEST_F(ChatLineTest, ACharacterThePanelCannotShowIsTakenBack) {
  // editLimit makes the fake edit panel refuse text longer than three characters, cursor included.
  services_.editLimit = 3;
  ChatLineKey(&line_, kKeyChatAll);
  type("ab");
  take();
  type("c");  // "abc_" does not fit
  // The refused echo is still recorded, then the same sound the cancel plays, and the character is
  // removed again.
  EXPECT_EQ(take(), (Calls{"edit abc_", "sound 38 127"}));
  EXPECT_EQ(line_.length, 2);
}

TEST_F(ChatLineTest, PasswordsAreShownAsStars) {
  // After "/pwd ", the first password character is shown and the rest up to the cursor become
  // stars. One character, none, or a different command is echoed as typed.
  AppChatEcho("/pwd secret_");
  AppChatEcho("/pwd s_");
  AppChatEcho("/pwd _");
  AppChatEcho("/pw x_");
  EXPECT_EQ(take(), (Calls{"edit /pwd s*****_", "edit /pwd s_", "edit /pwd _", "edit /pw x_"}));
}

TEST_F(ChatLineTest, GameMessagesWrapLogAndCue) {
  GameMessage("Bad drop point (tower spacing)");
  // A game message plays its cue before writing its line and invalidates the window once.
  EXPECT_EQ(take(), (Calls{"sound 80 127", "line 6 Bad drop point (tower spacing)"}));
  EXPECT_EQ(services_.invalidations, 1);

  // The colored form puts its second argument into the line call where the plain form has 6.
  GameMessageColored("Tower drop request acknowledged.", 4);
  GameMessage("Request acknowledged.", false, 2);
  GameMessage("Repair process commencing.");
  EXPECT_EQ(take(), (Calls{"sound 79 127", "line 4 Tower drop request acknowledged.",
                           "sound 75 127", "line 6 Request acknowledged.", "sound 111 127",
                           "line 6 Repair process commencing."}));

  std::string longText(300, 'y');
  GameMessage(longText.c_str());
  Calls lines = take();
  // The 300 characters arrive as two lines that together hold all of them.
  ASSERT_EQ(lines.size(), 2u);  // the 256-byte buffer is cut before it overflows
  EXPECT_EQ(lines[0].size() + lines[1].size() - 2 * std::string("line 6 ").size(), 300u);

  std::string detail(5000, 'd');
  DebugFormat("%s", detail.c_str());
  size_t total = 0;
  for (const std::string& l : take()) total += l.size() - std::string("line 6 ").size();
  // Formatted debug output is capped: 5000 characters yield 1023 across the written lines.
  EXPECT_EQ(total, 1023u);

  AppMessageWindowLine("old", 2);
  // This call writes with 6 whatever second argument it is given.
  EXPECT_EQ(take(), Calls{"line 6 old"});

  // Measured as the window draws (here 10 pixels a character), a long
  // message goes on over further lines, broken after blanks.
  SetMessageMeasure([](const char* text) { return int32_t(10 * std::strlen(text)); });
  // At 10 pixels a character, the first line stops at 210 pixels because adding "pilot. " would
  // reach 280. The second line stops at 250 because "minutes." would make 330. So the allowed
  // width lies between 250 and 279.
  GameMessage("Welcome to the city, pilot. Hold it for three minutes.");
  // The measure is cleared so later messages are not measured by this lambda.
  SetMessageMeasure(nullptr);
  EXPECT_EQ(take(), (Calls{"line 6 Welcome to the city, ", "line 6 pilot. Hold it for three ",
                           "line 6 minutes."}));
}

// The memory reads the clock that FakeServices keeps, so adding to services.ticks ages the
// entries.
TEST(TimedMemory, ForgetsIdsWhoseTimeRanOut) {
  FakeServices services;
  TimedMemory* memory = TimedMemory::Create();
  memory->Set(1, 0);
  EXPECT_FALSE(memory->IsAlive(1));  // set for 0 ticks: not alive, and forgotten
  EXPECT_FALSE(memory->Get(1, nullptr));

  // Set for 10 ticks, the id has 6 left after 4. After 10 it has none and is already forgotten, so
  // Remove reports false.
  memory->Set(2, 10);
  services.ticks += 4;
  EXPECT_EQ(memory->Remaining(2), 6);
  services.ticks += 6;
  EXPECT_EQ(memory->Remaining(2), 0);
  EXPECT_FALSE(memory->Remove(2));

  memory->SetPermanent(3, 9);
  memory->SetPermanent(3, 5);  // keeps its value
  int32_t value = 0;
  EXPECT_TRUE(memory->Get(3, &value));
  EXPECT_EQ(value, 9);
  EXPECT_TRUE(memory->IsAlive(3));
  EXPECT_TRUE(memory->Remove(3));
  TimedMemory::Destroy(memory);
}

// A full turn is 4096 units. Angle 0 adds the length to z, 1024 adds it to x, 2048 subtracts it
// from z and 3072 from x. 4608 wraps to an eighth turn, where 100 × 0.707 ≈ 70.7 rounds to 71 on
// both axes, giving 81 and 91. −1024 lands like 3072.
TEST(RotateByAngle, QuarterTurnsAndRounding) {
  struct Case {
    int32_t angle, length, x, z;
  };
  const Case cases[] = {
      {0, 1000, 10, 1020},    {1024, 1000, 1010, 20},    {2048, 1000, 10, -980},
      {3072, 1000, -990, 20}, {4096 + 512, 100, 81, 91}, {-1024, 1000, -990, 20},
  };
  const int32_t origin[3] = {10, 55, 20};
  for (const Case& c : cases) {
    int32_t out[3] = {0, 77, 0};
    RotateByAngle(origin, out, c.angle, c.length);
    EXPECT_EQ(out[0], c.x) << c.angle;
    EXPECT_EQ(out[2], c.z) << c.angle;
    // The middle coordinate is left alone, so its 77 survives.
    EXPECT_EQ(out[1], 77);
  }
  int32_t out[3] = {};
  // A null origin counts as 0, 0, 0.
  RotateByAngle(nullptr, out, 1024, 5);
  EXPECT_EQ(out[0], 5);
  EXPECT_EQ(out[2], 0);
}

// Only October 31 in a single-player game prints the greeting and makes the skelepod call. The day
// before, or a multiplayer game, does nothing.
TEST(AppHalloween, OnlyOnTheThirtyFirstOfOctoberInSinglePlayer) {
  FakeServices services;
  services.month = 10;
  services.day = 30;
  AppHalloween();
  EXPECT_TRUE(services.calls.empty());
  services.day = 31;
  services.multiplayer = true;
  AppHalloween();
  EXPECT_TRUE(services.calls.empty());
  services.multiplayer = false;
  AppHalloween();
  EXPECT_EQ(services.calls,
            (Calls{"line 6 Happy Halloween!", "line 6 Type /skelepod at the chat line",
                   "line 6 if you become too frightened.", "skelepod"}));
}

}  // namespace
