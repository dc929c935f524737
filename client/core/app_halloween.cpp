/*
 * Shows a seasonal greeting and switches the alternate pod model on, only on 31 October and only
 * outside multiplayer.
 */
#include "client/core/app_halloween.h"

#include <cstdint>

#include "client/core/client_services.h"
#include "client/core/game_message.h"

void AppHalloween() {
  ClientServices& services = clientServices();
  // Multiplayer games return before the date is even read.
  if (services.Multiplayer()) return;
  int32_t month = 0;
  int32_t day = 0;
  services.LocalDate(&month, &day);
  if (month != 10 || day != 31) return;
  GameMessage("Happy Halloween!");
  GameMessage("Type /skelepod at the chat line");
  GameMessage("if you become too frightened.");
  services.ToggleTeamPodModel();
}
