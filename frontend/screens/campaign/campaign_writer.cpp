// Saved games and the squad file the client reads before a mission. Both
// are built whole in memory and then written to a temporary file that
// replaces the old one, so a failure or an interruption never leaves half a
// file behind.
#include <cstdarg>
#include <cstdio>
#include <string>

#include "frontend/screens/campaign/campaign_state.h"
#include "platform/os/file.h"

namespace {

// Lines are written as a text-mode stream stores them: LF becomes CR LF.
class TextOut {
 public:
  // Formats into a 1 KB buffer; when vsnprintf reports a longer result, it formats again into a
  // string of that length, restarting the va_list because the first pass used it up. A formatting
  // error appends nothing.
  void put(const char* format, ...) __attribute__((format(printf, 2, 3))) {
    char buffer[1024];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (n < 0) return;
    if (size_t(n) < sizeof buffer) {
      append(buffer, size_t(n));
      return;
    }
    // n + 1 leaves room for the terminator vsnprintf writes; only n characters are appended.
    std::string big(size_t(n) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(big.data(), big.size(), format, args);
    va_end(args);
    append(big.data(), size_t(n));
  }
  void text(const std::string& t) { append(t.data(), t.size()); }
  std::string& str() { return out_; }

 private:
  // Each LF gets a CR in front, so "A\nB" becomes A, CR, LF, B, and an existing CR LF becomes CR
  // CR LF.
  void append(const char* data, size_t size) {
    for (size_t i = 0; i < size; i++) {
      if (data[i] == '\n') out_ += '\r';
      out_ += data[i];
    }
  }
  std::string out_;
};

// A keyword followed by the pilot's record, e.g. "PILOT=" plus the record, on its own line.
void pilotLine(TextOut& out, const char* keyword, const PilotItem& pilot, bool forceHeld) {
  out.text(std::string(keyword) + PilotRecordText(pilot, forceHeld) + "\n");
}

// The same test UsedPodSlots uses: any status except unavailable or empty, pilot or not.
bool manned(const PodLoadout& slot) {
  return slot.status != kSlotNotAvailable && slot.status != kSlotEmpty;
}

// The digit that ends "E_POD_MK<n>", or the slot's own model.
int32_t modelOf(const PodLoadout& slot) {
  const VehicleItem* pod = slot.Vehicle();
  // Index 8 is the first character after "E_POD_MK", e.g. E_POD_MK3 gives 3; without a digit
  // there, the slot's model is used.
  if (pod && pod->etype.size() >= 9 && pod->etype[8] >= '0' && pod->etype[8] <= '9') {
    return pod->etype[8] - '0';
  }
  return slot.model;
}

}  // namespace

std::string CampaignState::CampaignSaveText(const char* description) const {
  TextOut out;
  if (description) {
    // The description is the player's text: it stays on its one line.
    std::string label(description);
    for (char& c : label) {
      if (c == '\r' || c == '\n') c = ' ';
    }
    out.put("FDESCNAME=%s\n", label.c_str());
  }
  out.put("NAME=%s\n", playerName.c_str());
  // The player's record is always saved as held.
  if (playerPilot) pilotLine(out, "PLAYERPILOT=", *playerPilot, true);
  if (!eventsFile.empty()) out.put("EVENTSFILE=%s\n", eventsFile.c_str());
  if (!scriptFile.empty()) out.put("SCRIPTFILE=%s\n", scriptFile.c_str());
  // Money() supplies the clamped 32-bit value that %d expects.
  out.put("MISSION=%d\nCLAN=%d\nSET_MONEY=%d\nRANK=%d\n", mission, clan, Money(), rank);
  out.put(canShop ? "CAN_SHOP=YES\n" : "CAN_SHOP=NO\n");
  // canArm 2 writes YES, 1 writes SELF, and any other value writes NO.
  out.put(canArm == 2 ? "CAN_ARM=YES\n" : canArm == 1 ? "CAN_ARM=SELF\n" : "CAN_ARM=NO\n");

  auto stock = [&](const ItemContainer& c, const char* begin, const char* end,
                   const char* pilotKeyword) {
    out.put("%s\n", begin);
    for (const auto& item : c.Items()) {
      // Each item line holds the zero-based catalogue position, the count and the price; pilots
      // follow the end marker as keyword lines.
      if (!item->IsPilot()) out.put("%d,%d,%d\n", item->id - 1, item->GetCount(), item->price);
    }
    out.put("%s\n", end);
    for (const auto& item : c.Items()) {
      if (item->IsPilot()) pilotLine(out, pilotKeyword, static_cast<PilotItem&>(*item), false);
    }
  };
  stock(*market, "SET_MARKET_BEGIN", "SET_MARKET_END", "ADD_PILOT_TO_MARKET=");
  stock(*storage, "SET_STORAGE_BEGIN", "SET_STORAGE_END", "ADD_PILOT_TO_STORAGE=");

  int64_t ravenTotal = 0;
  out.put("ADD_STORAGE_BEGIN\n");
  for (const auto& item : ravens->Items()) {
    out.put("%d,%d,%d\n", item->id - 1, item->GetCount(), item->price);
    // Only E_RAVEN entries add to RAVENS, but every raven entry, that one included, is listed in
    // this storage block.
    if (item->etype == "E_RAVEN") ravenTotal += item->GetCount();
  }
  out.put("ADD_STORAGE_END\n");
  out.put("RAVEN_BEGIN\n");
  for (const auto& item : ravens->Items()) {
    // The RAVEN block lists the non-E_RAVEN entries without their price.
    if (item->etype != "E_RAVEN") out.put("%d,%d\n", item->id - 1, item->GetCount());
  }
  out.put("RAVEN_END\nRAVENS=%d\n", AddUnits(ravenTotal, 0));

  int64_t tankTotal = 0;
  out.put("ADD_STORAGE_BEGIN\n");
  for (const auto& item : tanks->Items()) {
    // Tank lines name the etype instead of a catalogue position.
    out.put("%s,%d,%d\n", item->etype.c_str(), item->GetCount(), item->price);
    tankTotal += item->GetCount();
  }
  out.put("ADD_STORAGE_END\nTANKS=%d\n", AddUnits(tankTotal, 0));

  out.put("ADD_STORAGE_BEGIN\n");
  for (const auto& slot : podSlots) {
    if (!manned(*slot)) continue;
    if (const VehicleItem* pod = slot->Vehicle()) {
      // A manned slot's pod is stored as one unit at its price.
      out.put("%s,1,%d\n", pod->etype.c_str(), pod->price);
    }
    // Held units are made anew by their slot lines; only the others are
    // taken back out of storage, so only they are stored here.
    for (const auto& module : slot->Items()) {
      if (!module->held) {
        out.put("%d,%d,%d\n", module->id - 1, module->GetCount(), module->price);
      }
    }
  }
  out.put("ADD_STORAGE_END\n");
  out.put("\n\n");

  for (int32_t i = 0; i < kPodSlots; i++) {
    const PodLoadout& slot = *podSlots[size_t(i)];
    // Unavailable slots are left out entirely; empty ones get a bare EMPTY block.
    if (slot.status == kSlotNotAvailable) continue;
    out.put("POD_SLOT_BEGIN\n");
    if (slot.status == kSlotEmpty) {
      out.put("EMPTY\nPOD_SLOT_END\n");
      continue;
    }
    // Any status other than LOCKED or FULL is written as MUST_HAVE.
    out.put(slot.status == kSlotLocked ? "LOCKED\n"
            : slot.status == kSlotFull ? "FULL\n"
                                       : "MUST_HAVE\n");
    if (slot.Pilot()) {
      // Slot 0 names the player instead of repeating the record the PLAYERPILOT line already
      // holds.
      if (i == 0) {
        out.put("PILOT=PLAYER\n");
      } else {
        pilotLine(out, "PILOT=", *slot.Pilot(), false);
      }
    }
    out.put("UNIQUE=%d\nMODEL=%d\n", slot.unique ? 1 : 0, modelOf(slot));
    // Marked modules go under SET and unmarked under USER, one line per unit, so a count of 3
    // writes three identical lines.
    for (bool marked : {true, false}) {
      out.put(marked ? "SET\n" : "USER\n");
      for (const auto& module : slot.Items()) {
        if (module->marked != marked) continue;
        for (int32_t n = 0; n < module->GetCount(); n++) {
          out.put("%d,%d\n", module->id - 1, module->held ? 1 : 0);
        }
      }
    }
    out.put("POD_SLOT_END\n");
  }
  return std::move(out.str());
}

bool CampaignState::WriteCampaignSave(const char* path, const char* description) const {
  // A null or empty path fails without writing anything.
  if (!path || !*path) return false;
  return platform::writeFileAtomic(path, CampaignSaveText(description));
}

std::string CampaignState::ClientLoadoutText() const {
  TextOut out;
  // Unlike the save, this writes only manned slots that have a pilot, names modules by etype, and
  // writes slot 0's pilot as a full record.
  for (const auto& slot : podSlots) {
    if (!manned(*slot) || !slot->Pilot()) continue;
    out.put("POD_SLOT_BEGIN\n");
    pilotLine(out, "PILOT=", *slot->Pilot(), false);
    out.put("UNIQUE=%d\nMODEL=%d\n", slot->unique ? 1 : 0, modelOf(*slot));
    for (const auto& module : slot->Items()) {
      for (int32_t n = 0; n < module->GetCount(); n++) {
        out.put("%s,%d\n", module->etype.c_str(), module->held ? 1 : 0);
      }
    }
    out.put("POD_SLOT_END\n");
  }
  // Only the first tank entry's count is written.
  if (!tanks->Empty()) out.put("TANKS=%d\n", tanks->At(0)->GetCount());
  int32_t ravenNumber = 0;
  out.put("RAVEN_BEGIN\n");
  for (const auto& item : ravens->Items()) {
    if (item->etype == "E_RAVEN") {
      ravenNumber = item->GetCount();
    } else {
      out.put("%s,%d,%d\n", item->etype.c_str(), item->GetCount(), item->held ? 1 : 0);
    }
  }
  out.put("RAVEN_END\n");
  // RAVENS is omitted unless an E_RAVEN entry has a positive count; if several exist, the last
  // one's count is used.
  if (ravenNumber > 0) out.put("RAVENS=%d\n", ravenNumber);
  return std::move(out.str());
}

bool CampaignState::WriteClientLoadout() const {
  // The squad file sits beside the mission script, with the extension cfg.
  if (scriptFile.size() < 3) return false;
  // Replaces the last three characters, e.g. mission.scr becomes mission.cfg.
  const std::string path = scriptFile.substr(0, scriptFile.size() - 3) + "cfg";
  return platform::writeFileAtomic(path, ClientLoadoutText());
}
