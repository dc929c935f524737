// The registry, kept in a REGEDIT4 text file.
//
// The store lives at VORANTIS_REGISTRY, or $XDG_CONFIG_HOME/vorantis/
// registry.reg (~/.config/... when XDG_CONFIG_HOME is unset). A missing file
// is an empty registry. Key paths and value names compare without regard to
// case. Every change rewrites the file whole or not at all.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class RegistryRoot { ClassesRoot, CurrentUser, LocalMachine, Users };

// Value types, numbered as the registry numbers them.
inline constexpr uint32_t kRegNone = 0;
inline constexpr uint32_t kRegSz = 1;
inline constexpr uint32_t kRegExpandSz = 2;
inline constexpr uint32_t kRegBinary = 3;
inline constexpr uint32_t kRegDword = 4;
inline constexpr uint32_t kRegMultiSz = 7;

struct RegistryValue {
  uint32_t type = kRegNone;
  std::vector<uint8_t> data;  // a string's data holds its terminating 0

  static RegistryValue string(std::string_view text);
  static RegistryValue dword(uint32_t value);
  bool operator==(const RegistryValue&) const = default;
};

enum class RegistryResult {
  Success,
  NotFound,  // no such key or value
  MoreData,  // the value is larger than the caller's buffer
  Failed,    // the store could not be read or written
};

// The parsed contents of a store file.
class RegistryStore {
 public:
  struct Key {
    std::string path;  // "HKEY_LOCAL_MACHINE\Software\..." as first written
    // lower-cased name -> (name as written, value); "" is the default value
    std::map<std::string, std::pair<std::string, RegistryValue>> values;
  };

  // Parses REGEDIT4 text; nullopt (with a reason) when it is malformed.
  static std::optional<RegistryStore> parse(std::string_view text, std::string* error = nullptr);
  std::string serialize() const;

  const Key* findKey(std::string_view fullPath) const;
  // True when the key exists itself or as the parent of a stored key.
  bool keyExists(std::string_view fullPath) const;
  Key& createKey(std::string_view fullPath);

 private:
  std::map<std::string, Key> keys_;  // by lower-cased full path
};

// An open key. It holds a snapshot of the key's values taken when opened.
class RegistryKey {
 public:
  static std::optional<RegistryKey> open(RegistryRoot root, std::string_view subKey);
  static std::optional<RegistryKey> create(RegistryRoot root, std::string_view subKey);

  // Copies the value into out when it fits in bufferSize bytes.
  RegistryResult query(std::string_view name, RegistryValue* out,
                       size_t bufferSize = SIZE_MAX) const;
  // The size in bytes of the largest value's data.
  size_t maxValueDataSize() const;
  RegistryResult set(std::string_view name, const RegistryValue& value);

 private:
  std::string path_;
  RegistryStore::Key snapshot_;
};

std::string registryStorePath();

}  // namespace platform
