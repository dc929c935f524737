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
// destroyed is counted on screen. The battle ends when the enemy's last pod
// falls, or with the pilot's own pod (the lost handler below).
//
// Each team has its dropship waiting at its corner of the map before the
// battle is set up, so that in the cities where the forces arrive by air
// they board these ships. The ships fly their cargo in, and a minute on,
// time enough to cross the map from a corner, they set it down.
const char* const kSkirmishBody = R"(
.string1 "Skirmish"
.string2 "Destroy the enemy forces"

        PUSH -100000
        PUSH -20000
        PUSH -100000
        PUSH 0
        PUSH 0
        PUSH 18                 ; E_DROPSHIP
        CREATE
        PUSH ship0
        STORE
        PUSH 100000
        PUSH -20000
        PUSH -100000
        PUSH 0
        PUSH 1
        PUSH 18                 ; E_DROPSHIP
        CREATE
        PUSH ship1
        STORE
        PUSH 100000
        PUSH -20000
        PUSH 100000
        PUSH 0
        PUSH 2
        PUSH 18                 ; E_DROPSHIP
        CREATE
        PUSH ship2
        STORE
        PUSH -100000
        PUSH -20000
        PUSH 100000
        PUSH 0
        PUSH 3
        PUSH 18                 ; E_DROPSHIP
        CREATE
        PUSH ship3
        STORE
        PUSHSTR "create_voranpod"
        CONFIG
        PUSHSTR "Skirmish started: destroy the enemy forces."
        TEXTSTR
        SHOWTEXT
        PUSH 60
        PUSH landing
        STARTTIMER
        HANDLER land_end, land, 0x100
        PUSH landing
        ISTIMER
        HALT
land:
        PUSH ship0
        LOAD
        PUSH ship0
        LOAD
        DETACH
        PUSH ship1
        LOAD
        PUSH ship1
        LOAD
        DETACH
        PUSH ship2
        LOAD
        PUSH ship2
        LOAD
        DETACH
        PUSH ship3
        LOAD
        PUSH ship3
        LOAD
        DETACH
        HALT
land_end:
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
)";

const char* const kSkirmishVariables = R"(
kills:  .word 0
landing: .word -1
ship0:  .word -1
ship1:  .word -1
ship2:  .word -1
ship3:  .word -1
)";

// The campaign of clan 0. Every mission asks for the player's pod first
// and ends in the pilot's death when that pod is destroyed.
const char* const kLostHandler = R"(
        HANDLER lost_end, lost, 4
        PUSH player
        LOAD
        PUSH 0x80000000
        ISDESTROYED
        HALT
lost:   PUSHSTR "Your pod is down."
        TEXTSTR
        SHOWTEXT
        DEATH
        HALT
lost_end:
        HALT
)";

// The landing: two raider pods wait on the road north; the beacon past
// them ends the mission.
const char* const kLandingBody = R"(
.string1 "The Landing"
.string2 "Reach the beacon on the road north"

        PUSHSTR "create_voranpod"
        CONFIG
        PUSH -1500
        PUSH 0
        PUSH 7000
        PUSH 0
        PUSH 1
        PUSHSTR "Raider One"
        CREATEPOD
        DROP
        PUSH 1500
        PUSH 0
        PUSH 7500
        PUSH 0
        PUSH 1
        PUSHSTR "Raider Two"
        CREATEPOD
        DROP
        PUSHSTR "Raiders on the road north. Reach the beacon."
        TEXTSTR
        SHOWTEXT
        HANDLER beacon_end, beacon, 2
        PUSH player
        LOAD
        PUSH 1200
        PUSH 0
        PUSH 0
        PUSH 12000
        NEARPOINT
        HALT
beacon: PUSHSTR "Beacon reached."
        TEXTSTR
        SHOWTEXT
        VICTORY
        HALT
beacon_end:
)";

// The river crossing: hold it for twenty seconds of game time.
const char* const kCrossingBody = R"(
.string1 "The River Crossing"
.string2 "Hold the crossing"

        PUSHSTR "create_voranpod"
        CONFIG
        PUSHSTR "Hold the crossing for twenty seconds."
        TEXTSTR
        SHOWTEXT
        PUSH 20
        PUSH timer
        STARTTIMER
        HANDLER held_end, held, 0x100
        PUSH timer
        ISTIMER
        HALT
held:   PUSHSTR "The crossing is held. Well done."
        TEXTSTR
        SHOWTEXT
        VICTORY
        HALT
held_end:
)";

// The north ridge: the relay tower a short walk ahead must fall. A
// wingman's pod stands beside the player's; the squad file names its pilot
// and loads it.
const char* const kRidgeBody = R"(
.string1 "The North Ridge"
.string2 "Destroy the relay tower"

        PUSHSTR "create_voranpod"
        CONFIG
        PUSH -900
        PUSH 0
        PUSH -300
        PUSH 0
        PUSH 0
        PUSHSTR "full"
        CREATEPOD
        DROP
        PUSH 0
        PUSH 0
        PUSH 2400
        PUSH 0
        PUSH 1
        PUSH 20                 ; E_TOWER
        CREATE
        PUSH tower
        STORE
        PUSH 2                  ; a tower reports its destruction only when asked
        PUSH tower
        LOAD
        NOTIFYWHEN
        PUSHSTR "Destroy the relay tower ahead."
        TEXTSTR
        SHOWTEXT
        HANDLER down_end, down, 4
        PUSH tower
        LOAD
        PUSH 0x80000000
        ISDESTROYED
        HALT
down:   PUSHSTR "The relay tower is down."
        TEXTSTR
        SHOWTEXT
        VICTORY
        HALT
down_end:
)";

const char* const kCampaignVariables = R"(
timer:  .word -1
tower:  .word -1
)";

// A mission of its own library that shows the city's dressing, the
// barrier: the sample city played as city 11, whose block right of the
// avenue ahead (building 329) stands behind a shield, under a storm.
const char* const kBarrierBody = R"(
.string1 "The Barrier"
.string2 "Hold the avenue through the storm"

        PUSHSTR "weathermode 1"
        CONFIG
        PUSH 100000             ; the barrier's strength
        PUSH 0
        PUSH 203                ; E_SHIELDBARRIER
        PUSH 0
        PUSH 329                ; the block right of the avenue
        XMESH
        DROP
        PUSHSTR "A storm is coming in. The barrier holds the block ahead."
        TEXTSTR
        SHOWTEXT
        PUSH 60
        PUSH timer
        STARTTIMER
        HANDLER held_end, held, 0x100
        PUSH timer
        ISTIMER
        HALT
held:   PUSHSTR "The avenue is held. Well done."
        TEXTSTR
        SHOWTEXT
        VICTORY
        HALT
held_end:
        HALT
)";

const char* const kDressingVariables = R"(
timer:  .word -1
)";

// demolish: the sample city as itself (city 7). The block right of the
// avenue (building 329) is condemned; its charges go off a few seconds in
// and it comes down where the pilot can see it.
const char* const kDemolishBody = R"(
.string1 "Demolition"
.string2 "Watch the condemned block come down"

        PUSH 400                ; the block's strength
        PUSH 0
        PUSH 198                ; E_XMESH: it stays a building of the city
        PUSH 0
        PUSH 329                ; the block right of the avenue
        XMESH
        PUSH block
        STORE
        PUSHSTR "The block right of the avenue is condemned. Stand clear."
        TEXTSTR
        SHOWTEXT
        PUSH 5
        PUSH timer
        STARTTIMER
        HANDLER fire_end, fire, 0x100
        PUSH timer
        ISTIMER
        HALT
fire:   PUSH block
        LOAD
        EXPLODE
        PUSHSTR "The block is down."
        TEXTSTR
        SHOWTEXT
        HALT
fire_end:
        HALT
)";

const char* const kDemolishVariables = R"(
timer:  .word -1
block:  .word -1
)";

std::string header(int city) {
  std::string text = kHeader;
  text.replace(text.find(".city 7"), 7, ".city " + std::to_string(city));
  return text;
}

}  // namespace

std::string barrierScript() {
  return header(11) + kBarrierBody + kDressingVariables + kSpecialVariables;
}

std::string demolishScript() {
  return std::string(kHeader) + kDemolishBody + kDemolishVariables + kSpecialVariables;
}

std::string cityScript() {
  return std::string(kHeader) + kCityBody + kSpecialVariables;
}

std::string skirmishScript() {
  return std::string(kHeader) + kSkirmishBody + kLostHandler + kSkirmishVariables +
         kSpecialVariables;
}

std::string campaignScript(int number) {
  const char* body = number == 24 ? kLandingBody : number == 61 ? kCrossingBody
                   : number == 60 ? kRidgeBody : nullptr;
  if (!body) return {};
  return std::string(kHeader) + body + kLostHandler + kCampaignVariables + kSpecialVariables;
}

}  // namespace sample_world
