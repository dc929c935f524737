// Receiver classes and message kinds of the message system, and which kinds
// carry native pointers.
#pragma once

#include <array>
#include <cstdint>

// Message arguments and results are pointer-wide: several kinds pass object
// records, points, paths, files or out-addresses in them.
using MsgWord = std::intptr_t;
using MsgArgs = std::array<MsgWord, 10>;

enum MessageClass : int32_t {
  MSG_NULL = 0,
  MSG_ROBOT,
  MSG_HTANK,
  MSG_BASED,
  MSG_PROJECTILE,
  MSG_AWARE,
  MSG_THREAT,
  MSG_PHYSICS,
  MSG_MODULE,
  MSG_TOWER,
  MSG_MINE,
  MSG_ENTITY,
  MSG_RAVEN,
  MSG_SCRIPT,
  MSG_TENERGY,
  MSG_BEHAVE,
  MSG_EFORCE,
  MSG_PROTECT,
  MSG_FCONTROL,
  MSG_IMOTION,
  MSG_XENTRY,
  MSG_INVENTORY,
  MSG_STATICO,
  MSG_HANDG,
  MSG_GLOW,
  MSG_SKIRMISH,
  MSG_LAST,
};

enum MessageKind : int32_t {
  MSG_REACHED = 0,
  MSG_COMPLETE,
  MSG_TURRET,
  MSG_FIRETURRET,
  MSG_RAYHIT,
  MSG_RAYMISS,
  MSG_INRANGE,
  MSG_AWARENESS,
  MSG_DECIDE,
  MSG_SETPATH,
  MSG_DESTROY,
  MSG_QUERY,
  MSG_UPDATE,
  MSG_DAMAGE,
  MSG_CHANGE,
  MSG_CHANGE_ACTIVE,
  MSG_GUPPYDEST,
  MSG_EDAMAGE,
  MSG_DEFFECT,
  MSG_RPHYSICS,
  MSG_DEBUG,
  MSG_TEVENT,
  MSG_MYID,
  MSG_ADDMOD,
  MSG_DELMOD,
  MSG_TARGETSELECT,
  MSG_NEARESTENEMY,
  MSG_NEARESTAWARE,
  MSG_TARGETNEXT,
  MSG_TEAMREPORT,
  MSG_SETBEHAVIOR,
  MSG_TEAMNAME,
  MSG_SCRIPTEVENT,
  MSG_BHIT,
  MSG_BMISS,
  MSG_SOUNDCOMPLETE,
  MSG_PCHECK,
  MSG_PTEST,
  MSG_BAIL,
  MSG_SHUTDOWN,
  MSG_PASSWORD,
  MSG_PASSWORDOK,
  MSG_PASSWORDTEST,
  MSG_TARGETLOST,
  MSG_AWARESTATE,
  MSG_NEXTDEST,
  MSG_WEAPONSELECT,
  MSG_ACTIVE,
  MSG_INACTIVE,
  MSG_DROPMOD,
  MSG_PICKUPMOD,
  MSG_CREATELEADER,
  MSG_OBJECTGONE,
  MSG_INHERITLEADER,
  MSG_FLYAWAY,
  MSG_ADDBUDDY,
  MSG_DISABLEMODIFIERS,
  MSG_ENABLEMODIFIERS,
  MSG_BGONE,
  MSG_TAKEADUMP,
  MSG_ACTION,
  MSG_ACTIVATEMOD,
  MSG_INVFILE,
  MSG_GOPOSITION,
  MSG_FOLLOW,
  MSG_DEFEND,
  MSG_ATTACK,
  MSG_REPORT,
  MSG_WHOHURT,
  MSG_XMESHGONE,
  MSG_RVORANPOD,
  MSG_TARGETLIST,
  MSG_GETAICORE,
  MSG_ELEVATORPAUSE,
  MSG_DROPSHIPDETATCH,
  MSG_DROPSHIPATTACH,
  MSG_CHATTER,
  MSG_DONE,
};

inline constexpr int32_t kMessageKindCount = 78;

// The name table: the 27 class names (MSG_NULL .. MSG_LAST), then the 78
// kinds, so a kind's name is at its number + 27.
inline constexpr int32_t kMessageNameCount = 27 + kMessageKindCount;
extern const char* const kMessageNames[kMessageNameCount];

const char* messageClassName(int32_t receiverClass);  // "?" outside the table
const char* messageKindName(int32_t kind);

// Which kinds carry native pointers. Words that come from script byte code or
// network packets are 32-bit values widened on entry; a message built from
// such words must never be one of these kinds, or a script or a peer could
// hand a receiver an address of its choosing.
//
// Always: the kind passes an object, record, point, path, file or
// out-address in an argument or returns one:
//   MSG_RAYHIT, MSG_RAYMISS   the requester's own words (the threat's object)
//                             and the polygon hit
//   MSG_INRANGE               the object record in range
//   MSG_SETPATH               the path to follow
//   MSG_RPHYSICS              returns the physical record
//   MSG_TEAMNAME              writes through an out-address, returns the
//                             type descriptor
//   MSG_BHIT, MSG_BMISS, MSG_BGONE   the projectile
//   MSG_CREATELEADER          returns the leader group
//   MSG_OBJECTGONE            the object and its position
//   MSG_INHERITLEADER         group, follower and behaviour of the old leader
//   MSG_INVFILE               the open file to write into
//   MSG_GOPOSITION            the position to go to
//   MSG_RVORANPOD             returns the pod record
//   MSG_GETAICORE             returns the AI core
//   MSG_DROPSHIPATTACH        the carrier
// BySubKind: MSG_QUERY carries a point only for sub-kind 40 (its first
//   argument); the other sub-kinds, 41 included, pass ids and numbers.
enum class MsgPointerUse : uint8_t { None, Always, BySubKind };

inline constexpr int32_t kQueryPointInRange = 40;  // the MSG_QUERY sub-kind with a point

constexpr MsgPointerUse messagePointerUse(int32_t kind) {
  switch (kind) {
    case MSG_RAYHIT:
    case MSG_RAYMISS:
    case MSG_INRANGE:
    case MSG_SETPATH:
    case MSG_RPHYSICS:
    case MSG_TEAMNAME:
    case MSG_BHIT:
    case MSG_BMISS:
    case MSG_BGONE:
    case MSG_CREATELEADER:
    case MSG_OBJECTGONE:
    case MSG_INHERITLEADER:
    case MSG_INVFILE:
    case MSG_GOPOSITION:
    case MSG_RVORANPOD:
    case MSG_GETAICORE:
    case MSG_DROPSHIPATTACH:
      return MsgPointerUse::Always;
    case MSG_QUERY:
      return MsgPointerUse::BySubKind;
    default:
      return MsgPointerUse::None;
  }
}

// True when some message of the kind may carry a pointer.
constexpr bool messageKindCarriesPointers(int32_t kind) {
  return messagePointerUse(kind) != MsgPointerUse::None;
}

// The gate for messages built from script or packet words: the kind is one
// of the 78 and this message (kind and first argument) carries no pointer.
constexpr bool messageAcceptsUntrustedWords(int32_t kind, MsgWord firstArgument) {
  if (kind < 0 || kind >= kMessageKindCount) return false;
  switch (messagePointerUse(kind)) {
    case MsgPointerUse::None:
      return true;
    case MsgPointerUse::BySubKind:
      return firstArgument != kQueryPointInRange;
    case MsgPointerUse::Always:
      return false;
  }
  return false;
}
