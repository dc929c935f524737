// One line of the rules probe: a command over the rules and the answer it
// prints ("error <why>" for a line it cannot read).
#pragma once

#include <string>
#include <string_view>

namespace rules_probe {

// Puts the default game values back.
void Reset();
std::string Evaluate(std::string_view line);

}  // namespace rules_probe
