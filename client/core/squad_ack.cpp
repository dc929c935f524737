/*
 * Chooses a squad mate's recorded answer to an order, plays it and writes the answer as a line in
 * the message window. Each row of the table pairs a wave name with a group, a voice and a reply
 * kind. SquadAck filters the rows on those three values and picks one match at random. It plays
 * that take only when no voice is already playing, then formats the pilot's name into the written
 * line.
 */
#include "client/core/squad_ack.h"

#include <cstdio>

#include "client/core/game_message.h"
#include "client/core/sfx.h"
#include "client/util/random.h"

namespace {

// Group 3 rows cover voices 0..6 and group 0 rows cover voices 0..3. Acknowledgements of group 3
// have four takes per voice, and every other combination has one take, so the table holds 7 + 28 +
// 7 + 12 = 54 rows.
constexpr SquadAckRow kRows[kSquadAckRows] = {
    {"ano-a1.wav", 3, 0, 0},    {"ano-b1.wav", 3, 1, 0},    {"ano-c1.wav", 3, 2, 0},
    {"ano-d1.wav", 3, 3, 0},    {"ano-e1.wav", 3, 4, 0},    {"ano-f1.wav", 3, 5, 0},
    {"ano-g1.wav", 3, 6, 0},    {"ayes-a1.wav", 3, 0, 1},   {"ayes-a2.wav", 3, 0, 1},
    {"ayes-a3.wav", 3, 0, 1},   {"ayes-a4.wav", 3, 0, 1},   {"ayes-b1.wav", 3, 1, 1},
    {"ayes-b2.wav", 3, 1, 1},   {"ayes-b3.wav", 3, 1, 1},   {"ayes-b4.wav", 3, 1, 1},
    {"ayes-c1.wav", 3, 2, 1},   {"ayes-c2.wav", 3, 2, 1},   {"ayes-c3.wav", 3, 2, 1},
    {"ayes-c4.wav", 3, 2, 1},   {"ayes-d1.wav", 3, 3, 1},   {"ayes-d2.wav", 3, 3, 1},
    {"ayes-d3.wav", 3, 3, 1},   {"ayes-d4.wav", 3, 3, 1},   {"ayes-e1.wav", 3, 4, 1},
    {"ayes-e2.wav", 3, 4, 1},   {"ayes-e3.wav", 3, 4, 1},   {"ayes-e4.wav", 3, 4, 1},
    {"ayes-f1.wav", 3, 5, 1},   {"ayes-f2.wav", 3, 5, 1},   {"ayes-f3.wav", 3, 5, 1},
    {"ayes-f4.wav", 3, 5, 1},   {"ayes-g1.wav", 3, 6, 1},   {"ayes-g2.wav", 3, 6, 1},
    {"ayes-g3.wav", 3, 6, 1},   {"ayes-g4.wav", 3, 6, 1},   {"adoing1.wav", 3, 0, 2},
    {"adoing2.wav", 3, 1, 2},   {"adoing3.wav", 3, 2, 2},   {"adoing4.wav", 3, 3, 2},
    {"adoing5.wav", 3, 4, 2},   {"adoing6.wav", 3, 5, 2},   {"adoing7.wav", 3, 6, 2},
    {"doing-a1.wav", 0, 0, 2},  {"doing-b1.wav", 0, 1, 2},  {"doing-c1.wav", 0, 2, 2},
    {"doing-d1.wav", 0, 3, 2},  {"dno-a2.wav", 0, 0, 0},    {"dno-b2.wav", 0, 1, 0},
    {"dno-c2.wav", 0, 2, 0},    {"dno-d2.wav", 0, 3, 0},    {"dyes-a3.wav", 0, 0, 1},
    {"dyes-b3.wav", 0, 1, 1},   {"dyes-c3.wav", 0, 2, 1},   {"dyes-d3.wav", 0, 3, 1},
};

// No combination in the table matches more than 4 rows, so this cap on collected takes is not
// reached.
constexpr int32_t kMaxTakes = 10;
constexpr int32_t kAckVolume = 127;

}  // namespace

// No bounds check, so the index must be 0..kSquadAckRows-1.
const SquadAckRow& SquadAckRowAt(int32_t index) {
  return kRows[index];
}

void SquadAck(int32_t voice, int32_t reply, int32_t group, const char* pilot) {
  // Any nonzero group selects the group-3 rows; for example, group 5 behaves as group 3.
  if (group != 0) group = 3;
  const SquadAckRow* takes[kMaxTakes];
  int32_t count = 0;
  for (const SquadAckRow& row : kRows)
    if (count < kMaxTakes && row.wave && row.group == group && row.voice == voice &&
        row.reply == reply)
      takes[count++] = &row;
  // Without a matching row nothing is played or written; for example, voice 5 in group 0 has no
  // rows.
  if (count == 0) return;
  // With four takes, randomNext() % 4 picks takes[0..3]; a single take does not draw a random
  // number.
  const SquadAckRow* row = count == 1 ? takes[0] : takes[randomNext() % count];
  // The text is still written when the sound is skipped.
  if (!Sfx::IsVoicePlaying()) Sfx::PlayWave(row->wave, true, kAckVolume);
  const char* format = reply == kReplyRefuse        ? "%s: No sir."
                       : reply == kReplyAcknowledge ? "%s: Acknowledged."
                       : reply == kReplyDoing       ? "%s: Doing that sir."
                                                    : nullptr;
  if (!format) return;
  char line[128];
  // A null pilot yields ": No sir." and the like; a longer result is cut to 127 characters.
  std::snprintf(line, sizeof line, format, pilot ? pilot : "");
  GameMessage(line);
}
