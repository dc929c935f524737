#include "tools/sample_world/mission_scripts.h"

#include <string>

namespace sample_world {

namespace {

// Both missions play the sample city as team 0 and keep the four special
// variables at the end of their code.
const char* const kHeader = R"(
.team 0
.city 7
.stack 64
.memory 512
.player player
.tick tick
.pods pods
.tanks tanks
)";

const char* const kSpecialVariables = R"(
player: .word -1
tick:   .word 0
pods:   .word 0
tanks:  .word 0
)";

// Hold the city: a greeting at the start, a report every minute and the
// victory once the player has held out for three minutes.
const char* const kCityBody = R"(
.string1 "Sample City"
.string2 "Hold the city for three minutes"

        PUSH 12
        SETCLOCK
        PUSHSTR "Welcome to the city, pilot. Hold it for three minutes."
        TEXTSTR
        SHOWTEXT
        HANDLER report_end, report, 0x80000002
        PUSH tick               ; a report on every sixtieth tick
        LOAD
        PUSH 60
        DIV
        PUSH 60
        MUL
        PUSH tick
        LOAD
        EQ
        HALT
report: PUSHSTR "City held for "
        TEXTSTR
        PUSH tick
        LOAD
        TEXTNUM
        PUSHSTR " seconds."
        TEXTSTR
        SHOWTEXT
        HALT
report_end:
        HANDLER won_end, won, 2
        PUSH tick
        LOAD
        PUSH 180
        GE
        HALT
won:    PUSHSTR "The city is ours. Well done."
        TEXTSTR
        SHOWTEXT
        VICTORY
        HALT
won_end:
        HALT

)";

// A skirmish: the pilot's pod joins the battle, and every enemy hover tank
// destroyed is counted on screen.
const char* const kSkirmishBody = R"(
.string1 "Skirmish"
.string2 "Destroy the enemy forces"

        PUSHSTR "create_voranpod"
        CONFIG
        PUSHSTR "Skirmish started: destroy the enemy forces."
        TEXTSTR
        SHOWTEXT
        HANDLER kill_end, kill, 0x80000004
        PUSH tanks
        LOAD
        PUSH 0x80000000
        ISDESTROYED
        HALT
kill:   PUSH kills
        LOAD
        PUSH 1
        ADD
        DUP
        PUSH kills
        STORE
        PUSHSTR "Enemy tanks destroyed: "
        TEXTSTR
        TEXTNUM
        SHOWTEXT
        HALT
kill_end:
        HALT

kills:  .word 0
)";

}  // namespace

std::string cityScript() {
  return std::string(kHeader) + kCityBody + kSpecialVariables;
}

std::string skirmishScript() {
  return std::string(kHeader) + kSkirmishBody + kSpecialVariables;
}

}  // namespace sample_world
