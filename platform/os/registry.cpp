/*
 * Keeps a registry in one REGEDIT4 text file, with keys looked up by lower-cased full path and
 * value names folded the same way. RegistryStore::parse turns the file into a map of keys, and
 * serialize writes it back out. RegistryKey::open, create and set each read the whole file again
 * through loadStore. open copies one key into a snapshot, and query and maxValueDataSize read only
 * that snapshot. create and set change the freshly loaded store, rewrite the whole file with
 * writeFileAtomic and then refresh the snapshot, so every write starts from the current file.
 */
#include "platform/os/registry.h"

#include <cctype>
#include <cstdio>
#include <filesystem>

#include "platform/os/file.h"
#include "platform/os/path.h"

namespace platform {
namespace {

// Only ASCII A to Z are folded; every other byte, including UTF-8, passes through unchanged, so
// case-insensitive matching covers ASCII letters only.
std::string lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The return after the switch is reached only by an enum value outside the four cases, and it
// falls back to the local machine root.
const char* rootName(RegistryRoot root) {
  switch (root) {
    case RegistryRoot::ClassesRoot:
      return "HKEY_CLASSES_ROOT";
    case RegistryRoot::CurrentUser:
      return "HKEY_CURRENT_USER";
    case RegistryRoot::LocalMachine:
      return "HKEY_LOCAL_MACHINE";
    case RegistryRoot::Users:
      return "HKEY_USERS";
  }
  return "HKEY_LOCAL_MACHINE";
}

// Only the part before the first backslash is compared. HKEY_CURRENT_CONFIG is accepted here, so
// keys under it load and save, but no RegistryRoot value builds a path to them.
bool knownRoot(std::string_view path) {
  // With no backslash, find gives npos and substr keeps the whole path as the root name.
  const std::string_view head = path.substr(0, path.find('\\'));
  for (const char* r : {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                        "HKEY_USERS", "HKEY_CURRENT_CONFIG"})
    if (equalsIgnoreCase(head, r)) return true;
  return false;
}

// "Root\a\\b\" -> "Root\a\b": separators collapsed, no trailing one.
std::string normalizeKeyPath(std::string_view path) {
  std::string out;
  for (char c : path) {
    if (c == '/') c = '\\';
    // For "/Root//a/": the leading separator is dropped because out is empty, the doubled one is
    // dropped because out ends in a backslash, and the trailing one is removed below, giving
    // "Root\a".
    if (c == '\\' && (out.empty() || out.back() == '\\')) continue;
    out.push_back(c);
  }
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// (CurrentUser, "\Software\") builds "HKEY_CURRENT_USER\\Software\", which normalizes to
// "HKEY_CURRENT_USER\Software"; an empty subKey gives the root alone.
std::string fullPath(RegistryRoot root, std::string_view subKey) {
  std::string s = rootName(root);
  s.push_back('\\');
  s.append(subKey);
  return normalizeKeyPath(s);
}

// Reads a quoted string starting at text[pos] == '"'; pos ends after the
// closing quote.
bool readQuoted(std::string_view text, size_t& pos, std::string& out) {
  if (pos >= text.size() || text[pos] != '"') return false;
  ++pos;
  out.clear();
  while (pos < text.size()) {
    const char c = text[pos++];
    if (c == '"') return true;
    if (c == '\\') {
      if (pos >= text.size()) return false;
      out.push_back(text[pos++]);
    } else {
      out.push_back(c);
    }
  }
  return false;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Appends without clearing out. Blank text is a valid empty value. Each byte must be exactly two
// hex digits, with commas between and blanks allowed around them: "0a, ff" gives {0x0a, 0xff},
// while "a" or "0a," fails.
bool parseHexBytes(std::string_view text, std::vector<uint8_t>& out) {
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  };
  skipSpace();
  if (i == text.size()) return true;
  for (;;) {
    skipSpace();
    // Fewer than two characters are left for a byte, which also rejects a trailing comma.
    if (i + 1 >= text.size()) return false;
    const int hi = hexDigit(text[i]), lo = hexDigit(text[i + 1]);
    if (hi < 0 || lo < 0) return false;
    out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    i += 2;
    skipSpace();
    if (i == text.size()) return true;
    if (text[i] != ',') return false;
    ++i;
  }
}

// Picks the form from the text's start: a quoted string with only whitespace after the closing
// quote, "dword:" with 1 to 8 hex digits ("dword:ff" gives 255), or "hex" with an optional
// "(type)" in hex ("hex(7):00,00" gives type 7, plain "hex:" gives binary). Anything else fails.
bool parseValue(std::string_view text, RegistryValue& value) {
  if (!text.empty() && text[0] == '"') {
    size_t pos = 0;
    std::string s;
    if (!readQuoted(text, pos, s)) return false;
    while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos]))) ++pos;
    if (pos != text.size()) return false;
    // RegistryValue::string adds the terminating 0, so "ab" in the file becomes three data bytes.
    value = RegistryValue::string(s);
    return true;
  }
  if (text.starts_with("dword:")) {
    std::string_view digits = text.substr(6);
    if (digits.empty() || digits.size() > 8) return false;
    uint32_t v = 0;
    for (char c : digits) {
      const int d = hexDigit(c);
      if (d < 0) return false;
      v = v * 16 + static_cast<uint32_t>(d);
    }
    value = RegistryValue::dword(v);
    return true;
  }
  if (text.starts_with("hex")) {
    std::string_view rest = text.substr(3);
    uint32_t type = kRegBinary;
    if (!rest.empty() && rest[0] == '(') {
      const size_t close = rest.find(')');
      // close is the index of ')' in rest: below 2 rejects "()", and above 9 allows at most eight
      // hex digits, so the type fits in 32 bits.
      if (close == std::string_view::npos || close < 2 || close > 9) return false;
      type = 0;
      for (char c : rest.substr(1, close - 1)) {
        const int d = hexDigit(c);
        if (d < 0) return false;
        type = type * 16 + static_cast<uint32_t>(d);
      }
      rest.remove_prefix(close + 1);
    }
    if (rest.empty() || rest[0] != ':') return false;
    value.type = type;
    value.data.clear();
    return parseHexBytes(rest.substr(1), value.data);
  }
  return false;
}

// Escapes exactly the two characters that readQuoted unescapes, so a string written here reads
// back unchanged.
void appendQuoted(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
}

// Only a REG_SZ whose single 0 is the final byte, and which holds no CR or LF, is written in
// quoted form. Other data would split lines or lose bytes, so it goes out as hex(1).
bool isPlainString(const RegistryValue& v) {
  if (v.type != kRegSz || v.data.empty() || v.data.back() != 0) return false;
  for (size_t i = 0; i + 1 < v.data.size(); ++i)
    if (v.data[i] == 0 || v.data[i] == '\r' || v.data[i] == '\n') return false;
  return true;
}

// A file that cannot be opened counts as an empty registry. A file that does not parse gives
// nullopt with the reason on stderr, and set and create then fail instead of writing over it.
std::optional<RegistryStore> loadStore() {
  const std::string path = registryStorePath();
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return RegistryStore{};
  std::string text;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) text.append(buf, n);
  std::fclose(f);
  std::string error;
  auto store = RegistryStore::parse(text, &error);
  if (!store) std::fprintf(stderr, "registry: %s: %s\n", path.c_str(), error.c_str());
  return store;
}

}  // namespace

// Copies the bytes and appends a 0.
RegistryValue RegistryValue::string(std::string_view text) {
  RegistryValue v;
  v.type = kRegSz;
  v.data.assign(text.begin(), text.end());
  v.data.push_back(0);
  return v;
}

// Little-endian: 0x12345678 is stored as 78 56 34 12.
RegistryValue RegistryValue::dword(uint32_t value) {
  RegistryValue v;
  v.type = kRegDword;
  for (int i = 0; i < 4; ++i) v.data.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return v;
}

// The header must come first, after any blank or ';' lines. Each key line makes that key current,
// and values belong to the last key line seen. Repeated key sections merge through createKey, and
// a repeated value name keeps the later value. Error line numbers count physical lines.
std::optional<RegistryStore> RegistryStore::parse(std::string_view text, std::string* error) {
  auto fail = [&](size_t line, const char* why) -> std::optional<RegistryStore> {
    if (error) *error = "line " + std::to_string(line) + ": " + why;
    return std::nullopt;
  };
  RegistryStore store;
  Key* current = nullptr;
  bool sawHeader = false;
  size_t lineNo = 0;
  size_t pos = 0;
  while (pos < text.size()) {
    // One logical line: physical lines ending in "\" continue (hex values).
    std::string line;
    // Joins a physical line ending in a backslash with the next one and strips the next one's
    // leading blanks: "hex:01,\" followed by "  02" becomes "hex:01,02".
    for (;;) {
      const size_t end = text.find('\n', pos);
      std::string_view phys =
          text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
      pos = end == std::string_view::npos ? text.size() : end + 1;
      ++lineNo;
      if (!phys.empty() && phys.back() == '\r') phys.remove_suffix(1);
      // Only continuation pieces are stripped here; the first piece is trimmed with the whole line
      // below.
      if (!line.empty()) {
        while (!phys.empty() && (phys.front() == ' ' || phys.front() == '\t'))
          phys.remove_prefix(1);
      }
      // Only hex data continues on the next line; strings end in a quote and
      // key lines in a bracket.
      if (!phys.empty() && phys.back() == '\\' && pos < text.size() && !phys.starts_with("[")) {
        line.append(phys.substr(0, phys.size() - 1));
        continue;
      }
      line.append(phys);
      break;
    }
    std::string_view l = line;
    while (!l.empty() && (l.front() == ' ' || l.front() == '\t')) l.remove_prefix(1);
    while (!l.empty() && (l.back() == ' ' || l.back() == '\t')) l.remove_suffix(1);
    if (l.empty() || l[0] == ';') continue;
    if (!sawHeader) {
      // Compared exactly, after trimming, so case or extra words fail.
      if (l != "REGEDIT4" && l != "Windows Registry Editor Version 5.00")
        return fail(lineNo, "not a REGEDIT4 file");
      sawHeader = true;
      continue;
    }
    if (l[0] == '[') {
      // Rejects "[]", an unclosed bracket and "[-...]" key-deletion lines.
      if (l.back() != ']' || l.size() < 3 || l[1] == '-') return fail(lineNo, "bad key line");
      const std::string path = normalizeKeyPath(l.substr(1, l.size() - 2));
      if (!knownRoot(path)) return fail(lineNo, "unknown root key");
      // Points into the map; std::map references stay valid as later keys are inserted.
      current = &store.createKey(path);
      continue;
    }
    if (!current) return fail(lineNo, "value outside a key");
    std::string name;
    size_t p = 0;
    // "@" names the default value and leaves name empty, which serialize writes back as "@"; a
    // quoted "" name lands on the same entry.
    if (l.starts_with("@")) {
      p = 1;
    } else if (!readQuoted(l, p, name)) {
      return fail(lineNo, "bad value name");
    }
    if (p >= l.size() || l[p] != '=') return fail(lineNo, "missing '='");
    RegistryValue value;
    if (!parseValue(l.substr(p + 1), value)) return fail(lineNo, "bad value data");
    // Stored under the folded name, with the spelling as written kept beside the value.
    current->values[lower(name)] = {name, std::move(value)};
  }
  return store;
}

// Writes with CRLF line ends, in the maps' order (lower-cased path, then lower-cased name), not in
// file order. Comments and layout from the parsed file are not kept.
std::string RegistryStore::serialize() const {
  std::string out = "REGEDIT4\r\n";
  for (const auto& [_, key] : keys_) {
    out += "\r\n[" + key.path + "]\r\n";
    for (const auto& [__, entry] : key.values) {
      const auto& [name, value] = entry;
      if (name.empty())
        out += "@";
      else
        appendQuoted(out, name);
      out += "=";
      if (isPlainString(value)) {
        appendQuoted(out, std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                           value.data.size() - 1));
      } else if (value.type == kRegDword && value.data.size() == 4) {
        char buf[16];
        // Rebuilds the little-endian word; the top byte is widened to uint32_t before the 24-bit
        // shift, so it never shifts into an int's sign bit.
        const uint32_t v = value.data[0] | (value.data[1] << 8) | (value.data[2] << 16) |
                           (static_cast<uint32_t>(value.data[3]) << 24);
        std::snprintf(buf, sizeof buf, "dword:%08x", v);
        out += buf;
      } else {
        char buf[16];
        if (value.type == kRegBinary)
          out += "hex:";
        else {
          // The type is printed in lowercase hex, which is how parseValue reads it back.
          std::snprintf(buf, sizeof buf, "hex(%x):", value.type);
          out += buf;
        }
        for (size_t i = 0; i < value.data.size(); ++i) {
          // All bytes go on one line; parse accepts that as well as continued lines.
          std::snprintf(buf, sizeof buf, i ? ",%02x" : "%02x", value.data[i]);
          out += buf;
        }
      }
      out += "\r\n";
    }
  }
  return out;
}

// Exact match on the normalized, lower-cased path; a parent implied only by a child key is not
// found here.
const RegistryStore::Key* RegistryStore::findKey(std::string_view path) const {
  auto it = keys_.find(lower(normalizeKeyPath(path)));
  return it == keys_.end() ? nullptr : &it->second;
}

// With only "hkey_users\a\b" stored, "HKEY_USERS\A" counts as existing. The backslash check stops
// "...\ab" from counting as a child of "...\a".
bool RegistryStore::keyExists(std::string_view path) const {
  const std::string want = lower(normalizeKeyPath(path));
  auto it = keys_.lower_bound(want);
  if (it == keys_.end()) return false;
  return it->first == want ||
         (it->first.size() > want.size() && it->first.compare(0, want.size(), want) == 0 &&
          it->first[want.size()] == '\\');
}

// Returns the existing key if there is one. The first spelling stays: a later call with different
// case finds the same entry and leaves path as it was.
RegistryStore::Key& RegistryStore::createKey(std::string_view path) {
  const std::string norm = normalizeKeyPath(path);
  Key& k = keys_[lower(norm)];
  if (k.path.empty()) k.path = norm;
  return k;
}

// Order: VORANTIS_REGISTRY, then XDG_CONFIG_HOME, then HOME/.config, then the current directory.
// Empty variables are skipped.
std::string registryStorePath() {
  if (const char* p = std::getenv("VORANTIS_REGISTRY"); p && *p) return p;
  std::filesystem::path base;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
    base = x;
  else if (const char* h = std::getenv("HOME"); h && *h)
    base = std::filesystem::path(h) / ".config";
  else
    base = ".";
  return (base / "vorantis" / "registry.reg").string();
}

// Reads the file and never writes it. A key that exists only as the parent of stored keys opens
// with an empty snapshot.
std::optional<RegistryKey> RegistryKey::open(RegistryRoot root, std::string_view subKey) {
  auto store = loadStore();
  if (!store) return std::nullopt;
  const std::string path = fullPath(root, subKey);
  if (!store->keyExists(path)) return std::nullopt;
  RegistryKey key;
  key.path_ = path;
  if (const auto* k = store->findKey(path))
    key.snapshot_ = *k;
  else
    key.snapshot_.path = path;
  return key;
}

// An existing key returns without writing. A key that is missing, including one implied only by
// its children, is added and the whole file is rewritten.
std::optional<RegistryKey> RegistryKey::create(RegistryRoot root, std::string_view subKey) {
  auto store = loadStore();
  if (!store) return std::nullopt;
  const std::string path = fullPath(root, subKey);
  RegistryKey key;
  key.path_ = path;
  if (const auto* k = store->findKey(path)) {
    key.snapshot_ = *k;
    return key;
  }
  store->createKey(path);
  // The registry file sits in its own directory, which may not exist yet.
  std::error_code ec;
  // Errors are ignored here; a directory that still cannot be made shows up as a failed write just
  // below.
  std::filesystem::create_directories(std::filesystem::path(registryStorePath()).parent_path(), ec);
  if (!writeFileAtomic(registryStorePath(), store->serialize())) return std::nullopt;
  key.snapshot_.path = path;
  return key;
}

// Looks only in the snapshot, so a change made through another RegistryKey after this one was
// opened is not seen. The size check includes a string's terminator: "ab" needs bufferSize 3. With
// out null, only presence and size are checked.
RegistryResult RegistryKey::query(std::string_view name, RegistryValue* out,
                                  size_t bufferSize) const {
  auto it = snapshot_.values.find(lower(name));
  if (it == snapshot_.values.end()) return RegistryResult::NotFound;
  const RegistryValue& v = it->second.second;
  if (v.data.size() > bufferSize) return RegistryResult::MoreData;
  if (out) *out = v;
  return RegistryResult::Success;
}

// 0 for a key with no values.
size_t RegistryKey::maxValueDataSize() const {
  size_t m = 0;
  for (const auto& [_, entry] : snapshot_.values) m = std::max(m, entry.second.data.size());
  return m;
}

// Reloads the file so that other keys' changes since open are kept. The key is recreated if it has
// gone, and the value replaces any value whose name matches without regard to case.
RegistryResult RegistryKey::set(std::string_view name, const RegistryValue& value) {
  auto store = loadStore();
  if (!store) return RegistryResult::Failed;
  RegistryStore::Key& k = store->createKey(path_);
  k.values[lower(name)] = {std::string(name), value};
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(registryStorePath()).parent_path(), ec);
  if (!writeFileAtomic(registryStorePath(), store->serialize())) return RegistryResult::Failed;
  // Copied before the store goes out of scope. When the write fails, the earlier return leaves the
  // snapshot as it was.
  snapshot_ = k;
  return RegistryResult::Success;
}

}  // namespace platform
