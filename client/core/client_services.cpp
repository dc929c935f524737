/*
 * Gives the core's service interface its non-inline defaults and holds the installed instance. The
 * date comes from the platform clock, and sounds and network calls pass straight to Sfx and
 * NetLink. The HUD calls reach the installed HUD panels or do nothing. clientServices() always has
 * an object to return, because the pointer falls back to a built-in default instance.
 */
#include "client/core/client_services.h"

#include "client/core/render_services.h"
#include "client/core/seams/hud_seam.h"
#include "client/core/seams/net_seam.h"
#include "client/core/sfx.h"
#include "platform/os/system.h"

namespace {
// The default instance answers until the program installs its own; it has static storage, so it
// lasts the whole run.
ClientServices gUnlinkedServices;
ClientServices* gServices = &gUnlinkedServices;
}  // namespace

void ClientServices::LocalDate(int32_t* month, int32_t* day) {
  // The platform's month counts from 0, so adding 1 gives the 1..12 the header promises; a
  // platform month of 0 becomes 1.
  const platform::LocalTime local = platform::localTimeNow();
  *month = local.month + 1;
  *day = local.day;
}

void ClientServices::SfxPlay2D(int32_t index, int32_t volume) {
  Sfx::Play2D(index, volume);
}

void ClientServices::SendChat(int32_t recipient, int32_t type, const char* text) {
  NetLink::SendChat(recipient, type, text);
}
void ClientServices::SendDamage(int32_t targetId, int32_t value, int32_t kind) {
  NetLink::SendDamage(targetId, value, kind);
}

void ClientServices::MessageHudAddLine(const char* text, int32_t colour) {
  // With no HUD installed the line is dropped, and MessageHudSetEditLine below reports 0, the
  // "fits" answer.
  if (const HudPanelExports* hud = InstalledHudPanels()) hud->messageAddLine(text, colour);
}
int32_t ClientServices::MessageHudSetEditLine(const char* text) {
  const HudPanelExports* hud = InstalledHudPanels();
  return hud ? hud->messageSetHeader(text) : 0;
}
void ClientServices::MessageHudInvalidate() {
  if (const HudPanelExports* hud = InstalledHudPanels()) hud->invalidate(HudPanelId::Message);
}
void ClientServices::MessageHudSetHotKey(int32_t key, const char* text, int32_t slot,
                                         const char* title, bool labelled) {
  if (const HudPanelExports* hud = InstalledHudPanels())
    hud->messageSetHotKey(key, text, slot, title, labelled);
}

ClientServices& clientServices() {
  return *gServices;
}

void setClientServices(ClientServices* services) {
  gServices = services ? services : &gUnlinkedServices;
}
