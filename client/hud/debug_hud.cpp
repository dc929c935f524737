/*
 * Turns the AI state of one unit into text lines and prints them onto a 256-by-256 HUD surface.
 * Lines builds everything from the PanelWorld it is given, so tests can call it without a surface.
 * Update prints those lines into the locked surface, and Draw blits the result. Init has to run
 * first: it sets up the palette that the two colour indices below refer to.
 */
#include "client/hud/debug_hud.h"

#include <cstdarg>
#include <cstdio>

#include "client/hud/panel_draw.h"

DebugHud gDebugHud;

namespace {

// Both are palette indices. Init sets entry 250 on its own, while 200 keeps the value the loop in
// Init gives it. Update prints the first two lines in kText and all the others in kHeading.
constexpr uint8_t kText = 250, kHeading = 200;

std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The 256-byte buffer means any line longer than 255 characters is cut short. Trailing newlines
// are then removed, because several format strings in Lines end in "\n" and each entry must be one
// printed row.
std::string format(const char* fmt, ...) {
  char text[256];
  va_list args;
  va_start(args, fmt);
  std::vsnprintf(text, sizeof text, fmt, args);
  va_end(args);
  std::string line(text);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  return line;
}

// For a known state the result is a string literal. For an unknown state the text is built in the
// caller's string and a pointer into it is returned, so *unknown must outlive the use of that
// pointer. Lines keeps it alive until push_back has copied it.
const char* motionStateName(int32_t state, std::string* unknown) {
  switch (state) {
    case 0:
      return "Idle";
    case 1:
      return "Go Position";
    case 2:
      return "Jumping";
    default:
      *unknown = format("Unknown State: %d !!!", state);
      return unknown->c_str();
  }
}

std::string motionModeName(const PanelAiInfo& ai) {
  switch (ai.motionMode) {
    case 0:
      return "IM: M_FORMATION";
    case 1:
      return "IM: M_IDLE";
    case 2:
      return "IM: M_JUMPING";
    case 3:
      return "IM: M_GOPOSTION";
    case 4:
      return "IM: M_PATHFOLLOW";
    case 5:
      // The sign picks the symbol and the magnitude is printed. For example, a delta of -3 gives
      // "IM: M_ENGAGED - (3)".
      if (ai.engagedDelta < 0) return format("IM: M_ENGAGED - (%d)", -ai.engagedDelta);
      if (ai.engagedDelta > 0) return format("IM: M_ENGAGED + (%d)", ai.engagedDelta);
      return "IM: M_ENGAGED";
    default:
      return "IM: UNKNOWN";
  }
}

void searchLines(const PanelAiInfo& ai, std::vector<std::string>* out) {
  switch (ai.searchState) {
    case 0:
      // A negative searchValue means there is no path index to show, so "X" is printed in its
      // place.
      out->push_back(ai.searchValue >= 0 ? format("IMS_PATHFOLLOW (%d)", ai.searchValue)
                                         : "IMS_PATHFOLLOW (X)");
      break;
    case 1:
      out->push_back("IMS_SEARCHING");
      break;
    case 2:
      out->push_back(format("IMS_SEARCHQUEUED: %d", ai.queuePosition));
      break;
    case 3:
      out->push_back("IMS_SEARCHFAILED");
      break;
    case 4:
      out->push_back("IMS_GOCIRCLE");
      break;
    case 5:
      out->push_back("IMS_ERROR");
      break;
    case 6:
      out->push_back("IMS_ONPATH (no follow)");
      break;
    default:
      out->push_back(format("IMS_ Unknown value! %d", ai.searchState));
      break;
  }
  // After the state name comes one detail line. States 0 and 6 show the path desire. Otherwise a
  // busy search shows the queue or failure. Otherwise the line shows the search desire.
  if (ai.searchState == 6 || ai.searchState == 0) {
    out->push_back(ai.hasDesire ? format("ON PATH (%d,%d,%d)  circle_count: %d", ai.desire[0],
                                         ai.desire[1], ai.desire[2], ai.circleCount)
                                : "ON PATH (No Desire)");
  } else if (ai.searchBusy) {
    out->push_back(ai.queued ? format("NEED PATH: A* BUSY! Queue Position: %d", ai.queuePosition)
                             : format("NEED PATH: A* BUSY! Not Queued [%s]",
                                      ai.failed ? "FAILED" : "NOT FAILED"));
  } else {
    out->push_back(ai.hasDesire ? format("SEARCHING (%d,%d,%d) %c", ai.desire[0], ai.desire[1],
                                         ai.desire[2], ai.searchMark)
                                : "SEARCHING (No Desire)");
  }
}

}  // namespace

// Each early return gives a shorter list. If there is no unit, or the unit has no AI info, the
// list has three lines. If the unit has no AI core, it has seven.
std::vector<std::string> DebugHud::Lines(PanelWorld& world) {
  std::vector<std::string> lines;
  PanelPod player;
  // Id -1 asks for the player's own pod. When it is missing, the position is printed as zeros
  // instead of being left out.
  const bool havePlayer = world.Pod(-1, &player);
  lines.push_back(format("Player: (%d,%d,%d)", havePlayer ? player.x : 0, havePlayer ? player.y : 0,
                         havePlayer ? player.z : 0));
  const int32_t target = world.CurrentTarget();
  lines.push_back(format("Targeting: %d", target));
  const int32_t view = world.ViewPod();
  // The viewed pod is used unless there is none or it is the player's own. For example, with view
  // 5 equal to PlayerId and target 12, the unit is 12.
  const int32_t unit = view != -1 && view != world.PlayerId() ? view : target;
  PanelAiInfo ai;
  if (unit == -1 || !world.AiInfo(unit, &ai)) {
    lines.push_back("No Target");
    return lines;
  }
  // format strips the "\n" before " [HF]" is appended, so the hold flag lands on the same row.
  lines.push_back(format("%s : %s (%s) tm:%d\n", ai.className.c_str(), ai.name.c_str(),
                         ai.kind.c_str(), ai.team) +
                  (ai.hold ? " [HF]" : ""));
  lines.push_back(format("POS:(%d,%d,%d) HP:[%d,%d]  V:%d  Alt:%d  %s\n", ai.x, ai.y, ai.z,
                         ai.hp[0], ai.hp[1], ai.velocity, ai.altitude, ai.stateText.c_str()));
  lines.push_back(format("Hd: %04d/%04d  Tr: %+04d/%+04d   Sd: %+04d/%+04d  Ac: %+03d", ai.heading,
                         ai.headingGoal, ai.turn, ai.turnGoal, ai.speed, ai.speedGoal, ai.accel));
  lines.push_back(format("Travel Speed: %+04d", ai.travelSpeed));
  if (!ai.hasAi) {
    lines.push_back("NO AI CORE Class");
    return lines;
  }
  lines.push_back("AI DECODE");
  // The four code bytes are printed as characters, one after another.
  lines.push_back(format("%c%c%c%c", ai.code[0], ai.code[1], ai.code[2], ai.code[3]));
  lines.push_back(format("stand:%d  ouch:%d  tid: %d  oh: %d  od: %d so: %s\n", ai.stand, ai.ouch,
                         ai.targetId, ai.oh, ai.od, ai.so.c_str()));
  // Fire control.
  if (!ai.hasFireControl) {
    lines.push_back("NO FIRE CONTROL Class");
  } else {
    lines.push_back(std::string("Fire Control:") + (ai.fireActive ? "*ACTIVE*" : "NOT ACTIVE"));
    if (ai.shooting) lines.push_back("Shooting: ");
    if (ai.fireTarget == -1) {
      lines.push_back("-- No Target --");
    } else {
      lines.push_back(format("Targeting: %d [%s]", ai.fireTarget, ai.phantom ? "Phantom" : "Real"));
      lines.push_back(format("[%s] at HP Bdy(%d,%d) Hd(%d,%d)", ai.fireTargetName.c_str(),
                             ai.hpBody[0], ai.hpBody[1], ai.hpHead[0], ai.hpHead[1]));
      if (ai.noPower) lines.push_back("NO PWR");
      if (!ai.hasTracker) {
        lines.push_back("NO TRACKER");
      } else if (ai.locked) {
        lines.push_back("*** LOCKED ***");
      } else {
        lines.push_back(format("Seeking to HP (%d,%d) fc @ (%d,%d)", ai.seekHp[0], ai.seekHp[1],
                               ai.fcAt[0], ai.fcAt[1]));
      }
      lines.push_back(format("%dhz @ %d/%d", ai.rateHz, ai.rateA, ai.rateB));
    }
  }
  // Engagement.
  if (ai.engagedMotion) lines.push_back("ENG: Imotion ACTIVE");
  if (ai.engaged) lines.push_back("Engaged");
  switch (ai.formationState) {
    case 1:
      lines.push_back(format("FORMATION [ENGAGE RESPOND: %d]", ai.respond));
      break;
    case 2:
      lines.push_back("FORMATION [ENGAGE DENIED]");
      break;
    case 3:
      lines.push_back("FORMATION [ENGAGE OK]");
      break;
    case 4:
      lines.push_back("ENGAGED");
      break;
    default:
      break;
  }
  if (ai.leader) lines.push_back("LEADER");
  // Motion.
  lines.push_back("MOTION");
  if (ai.followingPath) {
    std::string line = format("Following Path: follow 0x%X", ai.follow);
    if (ai.prepJump) line += " [PREP JMP]";
    if (ai.catchUp) line += " [CATCHUP]";
    lines.push_back(line);
    lines.push_back(format("Current: %d @ (%d,%d,%d) FW:%d  %s  %s  HO: %d", ai.current,
                           ai.currentPos[0], ai.currentPos[1], ai.currentPos[2], ai.fw,
                           ai.currentA.c_str(), ai.currentB.c_str(), ai.ho));
  }
  if (ai.inFormation) {
    lines.push_back("In Formation");
    lines.push_back(format("ID: %d  (%d,%d,%d) dist %d %s", ai.formationId, ai.formationPos[0],
                           ai.formationPos[1], ai.formationPos[2], ai.formationDist,
                           ai.formationText.c_str()));
  }
  std::string unknown;
  lines.push_back(motionStateName(ai.motionState, &unknown));
  lines.push_back(motionModeName(ai));
  searchLines(ai, &lines);
  return lines;
}

void DebugHud::Init(int32_t refreshInterval) {
  uint8_t palette[768];
  // This fills all 256 entries of the 768-byte palette (three bytes each) from the loop index. The
  // two calls after it then overwrite entries 249 and 250.
  for (int32_t k = 0; k < 256; ++k) PaletteSetEntry(0, uint8_t(k), 0, palette, k);
  PaletteSetEntry(0, 90, 0, palette, 249);
  PaletteSetEntry(200, 255, 200, palette, 250);
  CreateFromImage(256, 256, 256, 256, 384, 150, palette, refreshInterval);
  font_ = 4;
}

void DebugHud::Update() {
  // The lines are built before Lock, so the surface is held only while printing. If Lock fails,
  // nothing is drawn and Unlock is skipped.
  const std::vector<std::string> lines = Lines(panelWorld());
  SetFont(font_);
  if (!Lock()) return;
  Clear(0);
  int32_t y = 0;
  // Rows are 10 pixels apart and printing stops once y reaches 256. That allows at most 26 rows (y
  // = 0 to 250), and any further lines are dropped.
  for (size_t i = 0; i < lines.size() && y < 256; ++i, y += 10)
    Print(lines[i].c_str(), 2, y, i < 2 ? kText : kHeading);
  Unlock();
}

void DebugHud::Draw() {
  Blit(0x7FFFFFFFu);
}
