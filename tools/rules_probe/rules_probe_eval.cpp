/*
 * Parses and evaluates one probe command line against the global game values and returns a single
 * result line. A line is split into words, the first word picks the command and a Reader consumes
 * the rest in order, turning the first failure into a fault that done() reports as "error …".
 * Commands call Rules and WeaponSelect directly on gValues; "set" writes straight into that record
 * and recomputes the weapon ranges. Reset restores the defaults, rules and ranges.
 */
#include "tools/rules_probe/rules_probe_eval.h"

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "client/core/type_codes.h"
#include "client/sim/rules.h"
#include "client/sim/weapon_select.h"
#include "client/util/game_values.h"

namespace rules_probe {
namespace {

// Splits only on space, tab and CR, so a CRLF line loses its CR and runs of separators yield no
// empty words.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> out;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    size_t j = i;
    while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r') ++j;
    if (j > i) out.emplace_back(line.substr(i, j - i));
    i = j;
  }
  return out;
}

// Decimal or 0x-hex, optionally negative, within 32 bits (hex up to
// 0xFFFFFFFF, taken as the bit pattern).
bool number(const std::string& w, int32_t* out) {
  if (w.empty()) return false;
  const bool negative = w[0] == '-';
  std::string digits = negative ? w.substr(1) : w;
  int base = 10;
  // Exactly "0x" stays base 10, then fails the digit check on 'x'.
  if (digits.size() > 2 && digits[0] == '0' && (digits[1] == 'x' || digits[1] == 'X')) {
    base = 16;
    digits = digits.substr(2);
  }
  // Twenty digits at most; longer words fail here, and shorter ones that overflow fail through
  // errno from strtoull.
  if (digits.empty() || digits.size() > 20) return false;
  for (char c : digits) {
    const bool ok =
        base == 16 ? std::isxdigit(static_cast<unsigned char>(c)) != 0 : (c >= '0' && c <= '9');
    if (!ok) return false;
  }
  errno = 0;
  const unsigned long long v = std::strtoull(digits.c_str(), nullptr, base);
  if (errno != 0) return false;
  if (base == 16) {
    if (v > 0xFFFFFFFFull) return false;
    const auto bits = static_cast<int32_t>(static_cast<uint32_t>(v));
    *out = negative ? static_cast<int32_t>(0u - static_cast<uint32_t>(bits)) : bits;
    return true;
  }
  // Decimal keeps the signed range: "-2147483648" is accepted and "2147483648" is refused.
  if (negative ? v > 2147483648ull : v > 2147483647ull) return false;
  *out = negative ? static_cast<int32_t>(-static_cast<int64_t>(v)) : static_cast<int32_t>(v);
  return true;
}

// Numbers are tried first; otherwise only words starting E_, M_ or T_ are looked up, and a lookup
// result of 0 counts as unknown.
bool type(const std::string& w, int32_t* out) {
  if (number(w, out)) return true;
  if (w.size() < 2 || !(w[0] == 'E' || w[0] == 'M' || w[0] == 'T') || w[1] != '_') return false;
  const int32_t code = TypeCodeFromName(w.c_str());
  if (code == 0) return false;
  *out = code;
  return true;
}

// Holds a reference to the word list; next starts at 1 to skip the command. Once a fault is set,
// every later call returns false without consuming, so the first fault is the one reported.
struct Reader {
  const std::vector<std::string>& w;
  size_t next = 1;
  std::string fault;
  bool num(int32_t* out, const char* what) {
    if (!fault.empty()) return false;
    if (next >= w.size())
      fault = std::string("missing ") + what;
    else if (!number(w[next], out))
      fault = std::string("bad ") + what + " '" + w[next] + "'";
    else {
      ++next;
      return true;
    }
    return false;
  }
  bool kind(int32_t* out, const char* what) {
    if (!fault.empty()) return false;
    if (next >= w.size())
      fault = std::string("missing ") + what;
    else if (!type(w[next], out))
      fault = std::string("bad ") + what + " '" + w[next] + "'";
    else {
      ++next;
      return true;
    }
    return false;
  }
  // Returns the answer only when no fault is set and every word was used; leftover words become
  // "too many words".
  std::string done(std::string answer) {
    if (fault.empty() && next != w.size()) fault = "too many words";
    return fault.empty() ? answer : "error " + fault;
  }
};

// Space-separated decimals: {5, -1} gives "5 -1".
std::string join(const std::vector<int32_t>& values) {
  std::string s;
  for (size_t i = 0; i < values.size(); ++i) s += (i ? " " : "") + std::to_string(values[i]);
  return s;
}

}  // namespace

void Reset() {
  ResetGameValues();
  Rules::Reset();
  WeaponSelect::InitRanges(gValues);
}

std::string Evaluate(std::string_view line) {
  const auto w = words(line);
  if (w.empty()) return "error empty line";
  Reader r{w, 1, {}};
  const std::string& cmd = w[0];
  if (cmd == "set") {
    // Exactly three words: set, the key and the value.
    if (w.size() != 3) return "error set takes KEY VALUE";
    int32_t value = 0;
    if (!number(w[2], &value)) return "error bad value '" + w[2] + "'";
    // Straight into the record: the probe also asks about values the loader
    // would refuse.
    for (const ValueRow* row = GameValueRows(); row->name; ++row) {
      if (!row->intValue || w[1] != row->name) continue;
      *row->intValue = value;
      WeaponSelect::InitRanges(gValues);
      return "ok";
    }
    return "error no value named '" + w[1] + "'";
  }
  if (cmd == "damage") {
    int32_t kind = 0, damage = 0, section = 0, attacker = 0, target = 0, s[4] = {}, h[4] = {};
    // The comma operator runs the reads left to right, so the words are taken in the order listed.
    r.kind(&kind, "KIND"), r.num(&damage, "DAMAGE"), r.num(&section, "SECTION");
    r.num(&attacker, "ATTACKERFLAGS"), r.num(&target, "TARGETFLAGS");
    for (int32_t& v : s) r.num(&v, "shield");
    for (int32_t& v : h) r.num(&v, "hull");
    // done("") here yields the error text: either the fault or "too many words".
    if (!r.fault.empty() || r.next != w.size()) return r.done("");
    const int32_t alive =
        Rules::ApplyDamage(kind, damage, s, h, gValues, static_cast<uint32_t>(attacker), section,
                           static_cast<uint32_t>(target));
    return std::string(alive ? "alive " : "destroyed ") + join({s[0], s[1], s[2], s[3]}) + " " +
           join({h[0], h[1], h[2], h[3]});
  }
  if (cmd == "section") {
    int32_t angle = 0, heading = 0;
    r.num(&angle, "ATTACKERANGLE"), r.num(&heading, "HEADING");
    // HitSection runs even when reading failed, with zeros, but done discards its result in that
    // case.
    return r.done(std::to_string(Rules::HitSection(angle, heading)));
  }
  if (cmd == "area") {
    int32_t dx = 0, dy = 0, dz = 0, kind = 0;
    r.num(&dx, "DX"), r.num(&dy, "DY"), r.num(&dz, "DZ"), r.kind(&kind, "KIND");
    if (!r.fault.empty() || r.next != w.size()) return r.done("");
    int32_t section = 0;
    // Damage is measured from the origin to the given offset, and the hit section comes back
    // through the pointer.
    const int32_t damage = Rules::AreaDamage({0, 0, 0}, {dx, dy, dz}, kind, gValues, 0, &section);
    return join({damage, section});
  }
  if (cmd == "cost") {
    int32_t kind = 0, flags = 0, podType = 0, podClass = 0;
    r.kind(&kind, "KIND"), r.num(&flags, "MODULEFLAGS"), r.kind(&podType, "PODTYPE");
    r.kind(&podClass, "PODCLASS");
    if (!r.fault.empty() || r.next != w.size()) return r.done("");
    int32_t interval = 0, speed = 0;
    const int32_t cost = Rules::PodWeaponValues(kind, static_cast<uint32_t>(flags), &interval,
                                                &speed, gValues, podType, podClass);
    return join({cost, interval, speed});
  }
  if (cmd == "classify") {
    int32_t word = 0, distance = 0, visual = 0, energy = 0, targetType = 0;
    r.num(&word, "WEAPONWORD"), r.num(&distance, "DISTANCE"), r.num(&visual, "VISUAL");
    r.num(&energy, "ENERGY"), r.kind(&targetType, "TARGETTYPE");
    if (!r.fault.empty() || r.next != w.size()) return r.done("");
    WeaponSelect select;
    select.weapons = static_cast<uint32_t>(word);
    // The weapon word is set directly; Classify returns how many records it filled, and each is
    // printed as type:elevation.
    const int32_t count = select.Classify(distance, visual != 0, energy, targetType);
    std::string out = std::to_string(count);
    for (int32_t i = 0; i < count; ++i) {
      out += " " + std::to_string(select.record(i).type) + ":" +
             std::to_string(select.record(i).elevation);
    }
    return out;
  }
  // Command names are case-sensitive.
  return "error unknown command '" + cmd + "'";
}

}  // namespace rules_probe
