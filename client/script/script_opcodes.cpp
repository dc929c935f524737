/*
 * Describes every opcode by its position in one table: a name and three counts. The handlers bear
 * the counts out. The first is the number of words the opcode reads from the code stream after
 * itself: three for HANDLER and one for NEWPATH. The second is the number of stack words it takes,
 * and the third the number it leaves. PATHPOINT, for example, takes five words and leaves two, the
 * slot and the next index. GROUPADD takes two and leaves the group reference. scriptOpByName turns
 * a name back into the position in this table.
 */
#include "client/script/script_opcodes.h"

#include <strings.h>

// Operations that keep an operand count it among both pops and pushes, so
// the peak depth inside the operation is never below what it needs.
const ScriptOpInfo kScriptOps[kScriptOpCount] = {
    {"NOP", 0, 0, 0},           {"HALT", 0, 0, 0},         {"JMP", 1, 0, 0},
    {"JZ", 1, 1, 0},            {"FORINIT", 0, 3, 3},      {"FORSTEP", 1, 3, 0},
    {"HANDLER", 3, 0, 0},       {"DEFEAT", 0, 0, 0},       {"VICTORY", 0, 0, 0},
    {"DROP", 0, 1, 0},          {"DUP", 0, 1, 2},          {"PUSH", 1, 0, 1},
    {"PUSHSTR", 1, 0, 1},       {"LOAD", 0, 1, 1},         {"STORE", 0, 2, 0},
    {"LOAD3", 0, 1, 3},         {"STORE3", 0, 4, 0},       {"EQ", 0, 2, 1},
    {"GT", 0, 2, 1},            {"LT", 0, 2, 1},           {"GE", 0, 2, 1},
    {"LE", 0, 2, 1},            {"NE", 0, 2, 1},           {"ADD", 0, 2, 1},
    {"SUB", 0, 2, 1},           {"MUL", 0, 2, 1},          {"DIV", 0, 2, 1},
    {"NEG", 0, 1, 1},           {"NOT", 0, 1, 1},          {"ANDTHEN", 1, 1, 0},
    {"ORELSE", 1, 1, 0},        {"CREATEPOD", 0, 6, 1},    {"CREATE", 0, 6, 1},
    {"XMESH", 0, 5, 1},         {"ADDMOD", 0, 3, 1},       {"SETPATH", 0, 2, 1},
    {"BEHAVE", 0, 2, 1},        {"BEHAVETARGET", 0, 3, 1}, {"PERS", 0, 3, 1},
    {"SETAWARE", 0, 2, 1},      {"SETFCONTROL", 0, 2, 1},  {"SETHEADING", 0, 2, 1},
    {"SETHULL", 0, 2, 1},       {"SETSHIELD", 0, 2, 1},    {"SETPOWER", 0, 2, 1},
    {"CODE35", 0, 2, 1},        {"GETHULL", 0, 1, 1},      {"GETSHIELD", 0, 1, 1},
    {"GETPOWER", 0, 1, 1},      {"SPAWNPATH", 0, 1, 0},    {"EXISTS", 0, 1, 1},
    {"EXPLODE", 0, 1, 0},       {"REMOVE", 0, 1, 0},       {"LAYREQUEST", 0, 6, 0},
    {"NEWPATH", 1, 1, 2},       {"PATHPOINT", 0, 5, 2},    {"GETPATHPOINT", 0, 2, 3},
    {"NEWGROUP", 0, 0, 1},      {"GROUPADD", 0, 2, 1},     {"GROUPGET", 0, 2, 1},
    {"GROUPSIZE", 0, 1, 1},     {"NOTIFYWHEN", 0, 2, 0},   {"ISSTART", 0, 0, 1},
    {"ISTICK", 0, 0, 1},        {"ISDESTROYED", 0, 2, 1},  {"ISDAMAGED", 0, 2, 1},
    {"ISMODACTIVATED", 0, 2, 1}, {"ISMODPICKED", 0, 2, 1}, {"ISMODDROPPED", 0, 2, 1},
    {"ISPATHEND", 0, 1, 1},     {"ISPATHPOINT", 0, 2, 1},  {"ISDEBUGKEY", 0, 0, 1},
    {"LOS", 0, 2, 1},           {"QUERY43", 0, 2, 1},      {"QUERY44", 0, 2, 1},
    {"NEARPOINT", 0, 5, 1},     {"RANGEOBJ", 0, 3, 1},     {"AREACOUNT", 0, 7, 1},
    {"AREACOUNTOBJ", 0, 5, 1},  {"ISTIMER", 0, 1, 1},      {"ISVOICESTARTED", 0, 1, 1},
    {"ISVOICEDONE", 0, 1, 1},   {"ISMENU", 0, 1, 1},       {"SETCLOCK", 0, 1, 0},
    {"TEXTSTR", 0, 1, 0},       {"TEXTNUM", 0, 1, 0},      {"SHOWTEXT", 0, 0, 0},
    {"RADIOTEXT", 0, 1, 0},     {"QUEUEVOICE", 0, 2, 0},   {"CANCELVOICE", 0, 1, 0},
    {"PLAYVOICE", 0, 2, 0},     {"FOCUS", 0, 1, 0},        {"CONFIG", 0, 1, 0},
    {"ENABLEHANDLER", 0, 1, 0}, {"DISABLEHANDLER", 0, 1, 0}, {"STARTTIMER", 0, 2, 0},
    {"STOPTIMER", 0, 1, 0},     {"GETGLOBAL", 0, 1, 1},    {"SETGLOBAL", 0, 2, 0},
    {"ADDINVENTORY", 0, 4, 1},  {"HASMODULE", 0, 2, 1},    {"ADDMENU", 0, 2, 0},
    {"REMOVEMENU", 0, 1, 0},    {"ADDMENUVALUE", 0, 3, 0}, {"DEATH", 0, 0, 0},
    {"SECONDARY", 0, 2, 0},     {"ATTACH", 0, 2, 0},       {"DETACH", 0, 2, 0},
};

int scriptOpByName(const char* name) {
  // Linear scan that ignores case, so "push" and "PUSH" both find the same entry; if two entries
  // ever shared a name, the first would win.
  for (int op = 0; op < kScriptOpCount; ++op)
    if (strcasecmp(kScriptOps[op].name, name) == 0) return op;
  // -1 when no entry has that name.
  return -1;
}
