// Runs campaign steps on one campaign state, for tests and for looking at
// campaign files by hand:
//   campaign_tool STEP...
//     read FILE              apply a campaign file
//     load FILE              reset the squad, then read (as loading a save)
//     save FILE DESCRIPTION  write a save (an empty description writes none)
//     loadout                write the client's squad file
//     resave N FILE          the same save N times
//     events FILE            parse an Events file and list its events
//     print                  money, clan, mission, slots and counts
// Exit 0, or 1 with one line on stderr.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "client/util/slapi.h"
#include "frontend/screens/campaign/campaign_state.h"
#include "frontend/screens/campaign/event_script.h"
#include "platform/os/file.h"
#include "platform/os/system.h"

namespace {

int fail(const std::string& text) {
  std::fprintf(stderr, "campaign_tool: %s\n", text.c_str());
  return 1;
}

void printEvents(EventScript& script) {
  std::printf("pages %d paths %d events %d blocks %d\n", script.completedPages,
              script.PathCount(), script.EventCount(), script.DebriefingBlockCount());
  for (MapEvent* event = script.FirstEvent(); event; event = script.NextEvent()) {
    std::printf("%u %zu\n", event->start, event->commands.size());
  }
}

void printState(const CampaignState& s) {
  std::printf("money %d\nclan %d\nmission %d\nslots %d\n", s.Money(), s.clan, s.mission,
              s.UsedPodSlots());
  auto counts = [](const char* label, const ItemContainer& c) {
    std::printf("%s %zu %d\n", label, c.Size(), c.TotalCount());
  };
  counts("market", *s.market);
  counts("storage", *s.storage);
  counts("salvage", *s.salvage);
  counts("ravens", *s.ravens);
  counts("tanks", *s.tanks);
}

int run(int argc, char** argv) {
  CampaignState state;
  gCampaign = &state;
  for (int i = 1; i < argc; i++) {
    const std::string step = argv[i];
    auto arg = [&](int n) -> const char* { return i + n < argc ? argv[i + n] : nullptr; };
    if (step == "read" || step == "load") {
      if (!arg(1)) return fail(step + " needs a file");
      if (step == "load") state.ResetSquad();
      if (!state.ReadCampaignFile(arg(1), false)) return fail(std::string("cannot read ") + arg(1));
      i += 1;
    } else if (step == "save") {
      if (!arg(2)) return fail("save needs a file and a description");
      const char* description = *arg(2) ? arg(2) : nullptr;
      if (!state.WriteCampaignSave(arg(1), description)) {
        return fail(std::string("cannot write ") + arg(1));
      }
      i += 2;
    } else if (step == "loadout") {
      if (!state.WriteClientLoadout()) return fail("cannot write the loadout");
    } else if (step == "resave") {
      if (!arg(2)) return fail("resave needs a number and a file");
      const long n = std::strtol(arg(1), nullptr, 10);
      for (long k = 0; k < n; k++) {
        if (!state.WriteCampaignSave(arg(2), "Temp save")) {
          return fail(std::string("cannot write ") + arg(2));
        }
      }
      i += 2;
    } else if (step == "events") {
      if (!arg(1)) return fail("events needs a file");
      EventScript script;
      script.Open(arg(1));
      printEvents(script);
      i += 1;
    } else if (step == "print") {
      printState(state);
    } else {
      return fail("unknown step " + step);
    }
  }
  gCampaign = nullptr;
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  SLAPI::Init(10, 1, SLAPI::Variant::FrontEnd);
  // As the front end does: its mission library when there is one, and the
  // loose files of the current directory before any library.
  if (platform::fileExists("missions.slb")) SLAPI::LogLib("missions.slb");
  SLAPI::LogCurrentDirectory();
  // A fatal error in a file has printed its one line; the tool exits 1.
  platform::setExitThrows(true);
  int code = 1;
  try {
    code = run(argc, argv);
  } catch (const platform::ProcessExit&) {
    code = 1;
  }
  std::fflush(stdout);
  SLAPI::Shutdown();
  return code;
}
