/*
 * Tests EventScript, the parser for briefing event files: time tokens, the fields each command
 * kind fills, the text, path and debriefing sections, and the order in which events play. Scripts
 * are parsed from memory through OpenBytes or from disk through Open. A parse error ends the
 * program, so failure runs the parse under the fixture's fatalText and compares the bare message.
 * onlyCommand wraps one command line in a single event, so every command error below reports line
 * '2'.
 */
#include <gtest/gtest.h>

#include <string>

#include "frontend/screens/campaign/event_script.h"
#include "tests/frontend/screens/campaign/campaign_fixture.h"

namespace {

using campaigntest::CampaignTest;
using campaigntest::fatalText;

std::unique_ptr<EventScript> parse(const std::string& text) {
  auto script = std::make_unique<EventScript>();
  // The bytes are passed without a terminating zero; the size alone gives the length.
  script->OpenBytes(reinterpret_cast<const uint8_t*>(text.data()), text.size());
  return script;
}

// The fatal message a text ends the program with ("" when it parses).
std::string failure(const std::string& text) {
  std::string message = fatalText([&] { parse(text); });
  // The 7-character "Error: " prefix and the final newline are removed so the case tables can list
  // bare messages.
  if (message.rfind("Error: ", 0) == 0) message = message.substr(7);
  if (!message.empty() && message.back() == '\n') message.pop_back();
  return message;
}

const EventCommand& onlyCommand(const std::string& line) {
  // The static keeps the last parsed script alive, so the returned reference stays valid only
  // until the next call replaces it. Each reference is therefore used up before onlyCommand is
  // called again.
  static std::unique_ptr<EventScript> keep;
  keep = parse("EVENT 0:00\n" + line + "\nENDEVENT\n");
  return keep->events.at(0)->commands.at(0);
}

TEST(EventTimes, TokensAndTheColonRule) {
  EventScript script;
  struct Case {
    const char* token;
    uint32_t ms;
  } cases[] = {{"1:05", 65000}, {":30", 30000},   {"2:07.25", 127250}, {"1:30.5", 90500},
               {"1:30:45", 90000}, {"", 0},      {"0:00", 0},         {"::15", 15000}};
  for (const Case& c : cases) EXPECT_EQ(script.ParseTime(c.token), c.ms) << c.token;
  EXPECT_EQ(script.ParseTime(nullptr), 0u);
  for (const char* bad : {"90", "1:"}) {
    EXPECT_EQ(failure(std::string("EVENT ") + bad + "\n"),
              "Colon(:) missing in time string on line: '1'")
        << bad;
  }
  // "for" sets the duration to the second time, so 0:05 gives 5000. "until" leaves the duration at
  // 0.
  auto durations = parse(
      "EVENT 0:10\nENDEVENT\nEVENT 0:10 for 0:05\nENDEVENT\nEVENT 0:10 until 0:05\nENDEVENT\n");
  ASSERT_EQ(durations->EventCount(), 3);
  EXPECT_EQ(durations->events[0]->duration, 0u);
  EXPECT_EQ(durations->events[1]->duration, 5000u);
  EXPECT_EQ(durations->events[2]->duration, 0u);
  // Time tokens are kept to 31 characters.
  EXPECT_EQ(parse("EVENT 0:" + std::string(29, '0') + "7\nENDEVENT\n")->events[0]->start, 0u);
}

TEST(EventCommands, AddPlacements) {
  const EventCommand& text = onlyCommand("ADD TEXT t1 AT 10 20 ANGLE 0 COLOR 255 255 0 \"Base\"");
  EXPECT_EQ(text.kind, EVENT_ADD);
  EXPECT_EQ(text.icon, "TEXT");
  EXPECT_EQ(text.name, "t1");
  EXPECT_EQ(text.a, 10);
  EXPECT_EQ(text.b, 20);
  EXPECT_EQ(text.red, 255);
  EXPECT_EQ(text.blue, 0);
  EXPECT_EQ(text.text, "Base");
  // With two spaces before the quote, the text read is a single space.
  EXPECT_EQ(onlyCommand("ADD TEXT t1 AT 10 20 ANGLE 0 COLOR 255 255 0  \"Base\"").text, " ");
  // PAN sets flag to 1 and the ANGLE value goes to d; NOPAN gives flag 0.
  const EventCommand& track = onlyCommand("ADD VORANPOD alpha TRACK route1 PAN ANGLE 90");
  EXPECT_EQ(track.target, "route1");
  EXPECT_EQ(track.flag, 1);
  EXPECT_EQ(track.d, 90);
  EXPECT_EQ(onlyCommand("ADD VORANPOD alpha TRACK route1 NOPAN ANGLE 90").flag, 0);
  // LEADER offsets are stored with their signs flipped: 10 -4 gives a = -10 and b = 4.
  const EventCommand& leader = onlyCommand("ADD HOVERTANK tank2 LEADER tank1 10 -4 ANGLE 0 COLOR 0 0 0");
  EXPECT_EQ(leader.target, "tank1");
  EXPECT_EQ(leader.a, -10);
  EXPECT_EQ(leader.b, 4);
  EXPECT_EQ(onlyCommand("ADD TOWER w1 AT 5 5 ANGLE 0").text, "");
  // Keywords are read in any case. A color of 300 is kept to 8 bits, giving 300 - 256 = 44.
  EXPECT_EQ(onlyCommand("add tower w1 at 5 5 angle 0 color 300 1 2").red, 44);
}

TEST(EventCommands, OtherKinds) {
  // Zooming to a named symbol sets a to -1 and stores the percent in parameter.
  const EventCommand& zoom = onlyCommand("ZOOM TO alpha AT 150%");
  EXPECT_EQ(zoom.kind, EVENT_ZOOM);
  EXPECT_EQ(zoom.name, "alpha");
  EXPECT_EQ(zoom.a, -1);
  EXPECT_EQ(zoom.parameter, 150);
  const EventCommand& kept = onlyCommand("ZOOM TO 100 200");
  EXPECT_EQ(kept.a, 100);
  EXPECT_EQ(kept.b, 200);
  EXPECT_EQ(kept.parameter, 0);  // the map keeps its scale
  const EventCommand& track = onlyCommand("TRACK alpha WITH route1 PAN");
  EXPECT_EQ(track.kind, EVENT_TRACK);
  EXPECT_EQ(track.name, "alpha");
  EXPECT_EQ(track.target, "route1");
  EXPECT_EQ(track.flag, 1);
  EXPECT_EQ(onlyCommand("TRACK alpha WITH route1").flag, 0);
  // FOLLOW stores its first name in target and the WITH name in name, the opposite of TRACK.
  const EventCommand& follow = onlyCommand("FOLLOW lead WITH wing");
  EXPECT_EQ(follow.target, "lead");
  EXPECT_EQ(follow.name, "wing");
  EXPECT_EQ(onlyCommand("DELETE x EXPLODE").flag, 1);
  EXPECT_EQ(onlyCommand("DELETE x").flag, 0);
  EXPECT_EQ(onlyCommand("PLAY \"boom.wav\"").icon, "boom.wav");
  EXPECT_EQ(onlyCommand("SETFONT big.fnt").target, "big.fnt");
  // With no numbers, a is 666 and b is 333. One number replaces only a; two numbers set both.
  const EventCommand& blink = onlyCommand("BLINKON x");
  EXPECT_EQ(blink.a, 666);
  EXPECT_EQ(blink.b, 333);
  EXPECT_EQ(onlyCommand("BLINKON x 100").b, 333);
  EXPECT_EQ(onlyCommand("BLINKON x 100 50").b, 50);
  EXPECT_EQ(onlyCommand("BLINKOFF x").kind, EVENT_BLINKOFF);
  EXPECT_EQ(onlyCommand("BREAKOFF x").kind, EVENT_BREAKOFF);
  EXPECT_EQ(onlyCommand("NEXTPAGE").kind, EVENT_NEXTPAGE);
  const EventCommand& ring = onlyCommand("HIGHLIGHT ring ON t1 RADIUS 10 40 COLOR 255 0 0");
  EXPECT_EQ(ring.target, "t1");
  EXPECT_EQ(ring.c, 10);
  EXPECT_EQ(ring.d, 40);
  const EventCommand& spot = onlyCommand("HIGHLIGHT spot 5 6 RADIUS 1 2 COLOR 1 2 3");
  EXPECT_EQ(spot.a, 5);
  EXPECT_EQ(spot.b, 6);
  EXPECT_EQ(spot.green, 2);
  // An unknown command word is skipped without a fatal error.
  auto unknown = parse("EVENT 0:00\nDANCE now\nENDEVENT\n");
  EXPECT_TRUE(unknown->events[0]->commands.empty());
}

TEST(EventCommands, FatalTexts) {
  struct Case {
    const char* line;
    const char* message;
  } cases[] = {
      {"ADD VORANPOD alpha TRACK route1 ANGLE 90", "Error in Add command (no ANGLE) at line: '2'"},
      {"ADD WAYPOINT w1 AT 5 5 ANGLE 0", "Error, no text for text symbol at line: '2'"},
      {"ADD", "Error in Add command (No icon) at line: '2'"},
      {"ADD X y BESIDE", "Error in Add command (no AT, TRACK or LEADER) at line: '2'"},
      {"ADD X y AT 1", "Error in Add command (No y coord) at line: '2'"},
      {"ADD X y AT 1 2 ANGLE", "Error in Add command (No stated angle) at line: '2'"},
      {"ADD X y AT 1 2 ANGLE 0 COLOR 1", "Error in Add command (No green value in color) at line: '2'"},
      {"ZOOM", "Error in Zoom command at line: '2'"},
      {"ZOOM AT 5", "Error in Zoom command (Missing 'to') at line: '2'"},
      {"ZOOM TO 5", "Error in Zoom command (No y coord) at line: '2'"},
      {"ZOOM TO 5 6 BY 2", "Error in Zoom command at line: '2'"},
      {"ZOOM TO a AT %", "Error in Zoom command (No scale value) at line: '2'"},
      {"TRACK", "Error in Track command (No symbol referenced) at line: '2'"},
      {"TRACK a", "Error in Track command at line: '2'"},
      {"TRACK a ON b", "Error in Track command (No WITH) at line: '2'"},
      {"FOLLOW a", "Error in Follow command (No WITH) at line: '2'"},
      {"FOLLOW a WITH", "Error in (No WITH)  command (No path referenced) at line: '2'"},
      {"PLAY", "Error in Play command at line: '2'"},
      {"DELETE", "Error in Delete command (No name) at line: '2'"},
      {"SETFONT", "Error in Blink command (No name) at line: '2'"},
      {"BLINKOFF", "Error in Follow command (No symbol referenced) at line: '2'"},
      {"HIGHLIGHT h ON", "Error in Highlight command (No dest object name) at line: '2'"},
      {"HIGHLIGHT h 1 2 RADIUS 3", "Error in Highlight command (No final radius) at line: '2'"},
      {"HIGHLIGHT h 1 2 RADIUS 3 4", "Error in Highlight command (No color specified) at line: '2'"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(failure(std::string("EVENT 0:00\n") + c.line + "\nENDEVENT\n"), c.message) << c.line;
  }
}

TEST(EventScripts, SectionsPagesAndFatalLines) {
  // Lines starting with ';' or '/' after any spaces, and blank lines, are skipped. Text runs until
  // a line that is exactly ENDTEXT, so the indented "  ENDTEXT" is kept as text. Text lines are
  // joined with no separator, "\n" becomes a newline, and the line of three quotes adds nothing.
  // Path points take either a comma or spaces.
  auto script = parse(
      "  ; comment\n/ also a comment\n\nBRIEFINGTEXT\n\"First\\nline\"\n  ENDTEXT\n\"\"\"\nENDTEXT\n"
      "BRIEFINGTEXT\nsecond\nENDTEXT\nNEWPATH route\n1, 2\n3 4\nENDPATH\nNEWPATH ROUTE\nENDPATH\n");
  ASSERT_EQ(script->completedPages, 2);
  EXPECT_EQ(script->briefingPages[0], "First\nline  ENDTEXT");
  EXPECT_EQ(script->briefingPages[1], "second");
  ASSERT_EQ(script->PathCount(), 2);
  // Points are numbered from 0, and asking past the last one gives {-1, -1}.
  EXPECT_EQ(script->paths[0]->Point(1), (std::pair<int32_t, int32_t>{3, 4}));
  EXPECT_EQ(script->paths[0]->Point(2), (std::pair<int32_t, int32_t>{-1, -1}));
  // Labels are compared without regard to case, so "route" and "ROUTE" both match "Route" and the
  // lookup stops the program. A single match returns the path with its label as written.
  std::string twice = fatalText([&] { script->FindPath("Route"); });
  EXPECT_EQ(twice, "Error: Found more than one path with the same label: 'Route'\n");
  EXPECT_EQ(parse("NEWPATH only\nENDPATH\n")->FindPath("ONLY")->label, "only");

  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"HELLO\n", "Unrecognized section name on line: 1"},
      {"\nSOUNDFILE\n", "SoundFile missing at line: 2"},
      {"SOUNDFILE nowhere.wav\n", "Acutal SoundFile missing at line: 1"},
      {"MAPFILE\n", "MapFile missing at line: 1"},
      {"NEWPATH\n", "Path name missing at line: 1"},
      {"EVENT\n", "Start time missing at line: 1"},
      {"EVENT 0:01 for\n", "Duration time missing at line: 1"},
      {"NEWPATH p\n7\n", "Path point without y coord at line: '2'"},
      {"DEBRIEFING\nVOICE\n", "No sound file for Debriefing Text on line: '2'"},
  };
  // Section errors cite the line number bare, while errors inside a section quote it.
  for (const Case& c : cases) EXPECT_EQ(failure(c.text), c.message) << c.text;
}

TEST_F(CampaignTest, DebriefingBlocks) {
  dir.write("debrief1.wav", "RIFF");
  // The VOICE file has to exist, so the fixture writes debrief1.wav first. On each text line only
  // the outer quotes are removed, so "Well "done" gives Well "done. The page's lines are joined
  // directly, and a lowercase "for" is accepted.
  auto script = parse(
      "DEBRIEFING\nVOICE debrief1.wav\nPAGE 0:00 FOR 0:04\n\"Well \"done\"\n\"Two\\nlines\"\n"
      "PAGE 0:04 for 0:03\nEND\nENDDEBRIEFING\n");
  ASSERT_EQ(script->DebriefingBlockCount(), 1);
  const DebriefingBlock* block = script->GetDebriefingBlock(0);
  EXPECT_EQ(block->soundFile, "debrief1.wav");
  ASSERT_EQ(block->PageCount(), 2);
  EXPECT_EQ(block->GetPage(0)->text, "Well \"doneTwo\nlines");
  EXPECT_EQ(block->GetPage(1)->start, 4000u);
  EXPECT_EQ(block->GetPage(1)->duration, 3000u);
  // A page or block index past the end gives nullptr.
  EXPECT_EQ(block->GetPage(2), nullptr);
  EXPECT_EQ(script->GetDebriefingBlock(1), nullptr);

  const std::string head = "DEBRIEFING\nVOICE debrief1.wav\n";
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"VOICE gone.wav\n", "Acutal Debriefing SoundFile missing at line: 2"},
      {"PAGE 0:00\nEND\n", "No Duration on last page of debriefing text on line: '4'"},
      {"PAGE 0:00 FOR 0:01\n\"open\n", "No closing quote in text on line: '4'"},
      {"SAY 0:00\n", "No PAGE command in debriefing text on line: '3'"},
      {"PAGE\n", "No Start time in debriefing text on line: '3'"},
      {"PAGE 0:00 TO 0:01\n", "No FOR in debriefing text on line: '3'"},
      {"PAGE 0:00 FOR\n", "No Duration in debriefing text on line: '3'"},
      {"END\n", "END before any PAGE of debriefing text on line: '3'"},
      {"\"early\"\n", "Debriefing text before any PAGE on line: '3'"},
  };
  for (const Case& c : cases) {
    const std::string text = std::string(c.text).rfind("VOICE", 0) == 0
                                 ? "DEBRIEFING\n" + std::string(c.text)
                                 : head + c.text;
    EXPECT_EQ(failure(text), c.message) << c.text;
  }
}

TEST_F(CampaignTest, EventsPlayInTimeOrderTiesInFileOrder) {
  std::string text;
  // Starts cycle through 0:10, 0:11 and 0:12, and event i has i + 1 commands. Among equal starts,
  // a growing command count therefore shows file order.
  for (int i = 0; i < 40; i++) {
    text += "EVENT 0:" + std::to_string(10 + (i % 3)) + "\n";
    for (int k = 0; k <= i; k++) text += "NEXTPAGE\n";
    text += "ENDEVENT\n";
  }
  auto script = parse(text);
  ASSERT_EQ(script->EventCount(), 40);
  uint32_t lastStart = 0;
  size_t lastCount = 0;
  for (MapEvent* e = script->FirstEvent(); e; e = script->NextEvent()) {
    if (e->start == lastStart) {
      EXPECT_GT(e->commands.size(), lastCount);
    }
    EXPECT_GE(e->start, lastStart);
    lastStart = e->start;
    lastCount = e->commands.size();
  }
  // A file found nowhere reads as empty.
  EventScript missing;
  // Opening a file that is nowhere to be found still succeeds, with no events.
  EXPECT_TRUE(missing.Open("nothing.evt"));
  EXPECT_EQ(missing.EventCount(), 0);
  // The sample briefing from disk.
  dir.write("debrief1.wav", "RIFF");
  dir.write("brief.evt", campaign_files::sampleEvents());
  EventScript sample;
  // The upper-case name finds the file written as brief.evt.
  sample.Open("BRIEF.EVT");
  EXPECT_EQ(sample.completedPages, 2);
  EXPECT_EQ(sample.EventCount(), 4);
  MapEvent* first = sample.FirstEvent();
  EXPECT_EQ(first->start, 0u);
  EXPECT_EQ(first->FirstCommand()->kind, EVENT_ADD);
  // NextCommand continues from the FirstCommand call before it and gives nullptr after the event's
  // two commands.
  EXPECT_EQ(first->NextCommand()->kind, EVENT_HIGHLIGHT);
  EXPECT_EQ(first->NextCommand(), nullptr);
  EXPECT_EQ(sample.NextEvent()->duration, 10000u);  // the earlier of the two at 0:05
}

}  // namespace
