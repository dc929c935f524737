// The moment the client's clock of the day is held at in runs whose outcome
// the date would otherwise draw (a skirmish places its sides from it): the
// same fight on every run, whatever the shell that started the tests says.
#pragma once

#include <string>

namespace e2e {

inline const std::string kFixedClock = "VORANTIS_LOCAL_TIME=2026-12-14 12:00:00";

}  // namespace e2e
