// Spoken and written answers of squad mates to the player's orders.
#pragma once

#include <cstdint>

inline constexpr int32_t kSquadAckRows = 54;

enum SquadReply : int32_t { kReplyRefuse = 0, kReplyAcknowledge = 1, kReplyDoing = 2 };

struct SquadAckRow {
  const char* wave;
  int32_t group;
  int32_t voice;
  int32_t reply;
};

// The table's row, 0..53.
const SquadAckRow& SquadAckRowAt(int32_t index);

// A pilot of the voice group (0 or 3; any other counts as 3) and voice
// answers: one of the matching takes is spoken unless a voice already
// speaks, and the answer is written in the message window.
void SquadAck(int32_t voice, int32_t reply, int32_t group, const char* pilot);
