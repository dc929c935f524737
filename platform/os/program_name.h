// Which program is running, for settings addressed to one program by name.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// The running program's file name ("frontend.fun"), or "program" when the
// system will not say.
std::string programName();
// Whether a name given for a program ("frontend", "DIRECT.fun") names the
// program called `program`: equal ignoring case, with or without the
// program's extension.
bool programAnswersTo(std::string_view name, std::string_view program);

}  // namespace platform
