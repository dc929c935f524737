// Checks a loaded script before anything of it runs: every code word that
// can be reached from address 0 and from the conditions and actions of the
// handlers it registers is decoded, following every jump and branch. It
// refuses an invalid opcode, a jump target or immediate outside memory, a
// string that runs past memory, and a path whose stack depth certainly
// exceeds the stack. What depends on run-time values (computed addresses,
// operands, groups, code changed by STORE) the machine checks as it runs.
#pragma once

#include <cstdint>
#include <span>

bool verifyScript(std::span<const uint32_t> memory, uint32_t stackWords);
