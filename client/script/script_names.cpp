/*
 * Gives each event, action and query code a text name for debugging by indexing a fixed table of
 * 56 entries (codes 0..55). Codes with no name are null entries in the table, and they get the
 * same fallback text as codes outside it.
 */
#include "client/script/script_names.h"

namespace {

// The code table: events 0..12, then actions and queries 13..55. Names from
// 7 on begin with a blank, as the table has always had them.
const char* const kNames[] = {
    "ET_START",         "ET_TICK",          "ET_DESTROY",        "ET_DAMAGE",
    nullptr,            "ET_PICKUPMOD",     "ET_DROPMOD",        " ET_PATHPOINT",
    " ET_PATHEND",      " ET_SOUNDCOMPLETE", " ET_TIMEDEVENT",   nullptr,
    " ET_DEBUGKEY",     " ET_CLOCK",        " ET_SOUND",         " ET_ADDMOD",
    " ET_DELMOD",       " ET_MESSAGE",      " ET_BEHAVE",        " ET_FOCUS",
    " ET_PERS",         " ET_SETPOS",       " ET_SETAWARE",      " ET_SETFCONTROL",
    " ET_CONFIG",       " ET_SETPATH",      " ET_TIMERSTART",    " ET_TIMERSTOP",
    " ET_SETHEADING",   " ET_RADIOMSG",     " ET_EXPLODE_OBJ",   " ET_REMOVE_OBJ",
    " ET_SET_HULL",     " ET_SET_SHIELD",   " ET_SET_POWER",     nullptr,
    " ET_LAY_REQUEST",  " ET_MESH_OBJECT",  " ET_ADDINVENTORY",  " ET_NOTIFYWHEN",
    nullptr,            " QT_RANGEOBJ",     " QT_LOS",           nullptr,
    nullptr,            " QT_EXISTS",       nullptr,             nullptr,
    " QT_GET_SHIELD",   " QT_GET_HULL",     " QT_GET_POWER",     nullptr,
    nullptr,            nullptr,            " ET_ATTACH",        " ET_DETACH",
};

}  // namespace

const char* EventTypeName(int32_t code) {
  // A negative code, a code past the table's end and a null entry all get the fallback: code 4,
  // for example, is null and yields "UNKNOWN EVENT TYPE", and so do -1 and 56.
  if (code < 0 || code >= int32_t(sizeof kNames / sizeof kNames[0]) || !kNames[code])
    return "UNKNOWN EVENT TYPE";
  return kNames[code];
}
