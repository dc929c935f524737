/*
 * Maps each ScreenKind to the gadget that shows it and to the call that readies it each time it is
 * entered. CreateScreen only builds the gadget; the switcher keeps it in that kind's slot and
 * later passes it back to EnterScreen. EnterScreen casts by kind, so the gadget it gets must be
 * the one CreateScreen made for the same kind. CreateVideo and VideoFinished wrap the Smacker
 * player that the switcher polls on each tick.
 */
#include "frontend/screens/screen_factory.h"

#include "frontend/options/options_screen.h"
#include "frontend/screens/credits_screen.h"
#include "frontend/screens/death_screen.h"
#include "frontend/screens/final_screen.h"
#include "frontend/screens/inventory_select.h"
#include "frontend/screens/launch_dialog.h"
#include "frontend/screens/main_screen.h"
#include "frontend/screens/mission_briefing.h"
#include "frontend/screens/mission_control.h"
#include "frontend/screens/mission_debriefing.h"
#include "frontend/screens/module_shop.h"
#include "frontend/screens/save_screens.h"
#include "frontend/screens/skirmish_screen.h"
#include "frontend/screens/smacker.h"

Gadget* CreateScreen(ScreenKind kind, const char* name, const char* image, int32_t flag) {
  switch (kind) {
    // Main and Final ignore the flag and are always built with false; Options takes no flag at
    // all.
    case ScreenKind::Main: return new MAINSCREEN(name, image, false);
    case ScreenKind::Death: return new DeathScreen(name, image, flag);
    case ScreenKind::Final: return new FinalScreen(name, image, false);
    case ScreenKind::ModuleShop: return new ModuleShop(name, image, flag);
    case ScreenKind::MissionControl: return new MissionControl(name, image, flag);
    case ScreenKind::InventorySelect: return new INVENTORYSELECT(name, image, flag);
    case ScreenKind::Options: return new OptionsScreen(name, image);
    case ScreenKind::Briefing: return new MISSIONBRIEFING(name, image, flag);
    case ScreenKind::Debriefing: return new MissionDebriefing(name, image, flag);
    case ScreenKind::Skirmish: return new Skirmish(name, image, flag);
    case ScreenKind::Credits: return new CreditsScreen(name, image, flag);
    // The switcher passes no image for Load and Save, so both get "options.jpg" here.
    case ScreenKind::Load: return new LoadScreen(name, image ? image : "options.jpg", flag);
    case ScreenKind::Save: return new SaveScreen(name, image ? image : "options.jpg", flag);
    // Launch ignores the image and the flag and takes the root's size, or 800 by 600 when there is
    // no root yet.
    case ScreenKind::Launch: {
      const Gadget* root = GetRootGadget();
      return new Launch(name, root ? root->Width() : 800, root ? root->Height() : 600);
    }
    // Count and any other value give null, which showScreen treats as nothing to show.
    default:
      return nullptr;
  }
}

// The casts assume a non-null gadget of the kind's own class. The switcher usually passes the
// previous state as the argument, but it passes the state to return to for Save.
void EnterScreen(ScreenKind kind, Gadget* screen, int32_t argument) {
  switch (kind) {
    case ScreenKind::Main:
      // Main is refreshed and invalidated rather than focused; Death, Options, Credits and Launch
      // are not focused here either.
      static_cast<MAINSCREEN*>(screen)->Refresh();
      screen->InvalidateOnce(false);
      break;
    case ScreenKind::Death: static_cast<DeathScreen*>(screen)->Enter(); break;
    case ScreenKind::Final: screen->SetFocus(); break;
    case ScreenKind::ModuleShop:
      static_cast<ModuleShop*>(screen)->SetCameFrom(argument);
      screen->SetFocus();
      break;
    case ScreenKind::MissionControl:
      static_cast<MissionControl*>(screen)->OnOpen();
      screen->SetFocus();
      break;
    case ScreenKind::InventorySelect:
      static_cast<INVENTORYSELECT*>(screen)->Open(argument);
      screen->SetFocus();
      break;
    // The switcher keeps where to return to; the screen loaded itself.
    case ScreenKind::Options: break;
    case ScreenKind::Briefing:
      static_cast<MISSIONBRIEFING*>(screen)->LoadMapEvents(argument);
      screen->SetFocus();
      break;
    case ScreenKind::Debriefing:
      // Back from the load screen: the same results, already paid.
      static_cast<MissionDebriefing*>(screen)->Load(argument == 12);
      screen->SetFocus();
      break;
    case ScreenKind::Skirmish:
      static_cast<Skirmish*>(screen)->Enter(argument);
      screen->SetFocus();
      break;
    case ScreenKind::Load:
      static_cast<LoadScreen*>(screen)->SetCameFrom(argument);
      screen->SetFocus();
      break;
    case ScreenKind::Save:
      static_cast<SaveScreen*>(screen)->SetCameFrom(argument);
      screen->SetFocus();
      break;
    case ScreenKind::Credits: static_cast<CreditsScreen*>(screen)->Start(); break;
    case ScreenKind::Launch: static_cast<Launch*>(screen)->Fill(); break;
    default:
      // Only kinds with no case of their own reach this branch, and they just take focus.
      screen->SetFocus();
      break;
  }
}

Gadget* CreateVideo(const char* fileName) {
  auto* video = new Smacker("smackerplayer", fileName);
  // The player is opened at once; the caller adds it to the tree, places it and shows it.
  video->Open();
  return video;
}

bool VideoFinished(Gadget* video) {
  // A null gadget, or one that is not a Smacker player, counts as finished, so the switcher moves
  // on instead of waiting forever.
  return !video || !video->IsA(Smacker::kClassName) || static_cast<Smacker*>(video)->IsDone();
}
