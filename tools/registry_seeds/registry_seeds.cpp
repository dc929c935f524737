// Writes sample registry store files (seeds for the store's fuzz target)
// into the directory given.
#include <cstdio>
#include <fstream>
#include <string>

#include "platform/os/registry.h"

// Builds one store of three keys and writes it serialised, then writes two hand-made files beside
// it.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: registry_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  platform::RegistryStore store;
  auto& install = store.createKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostravane\\VRII32");
  install.values["directory"] = {"Directory", platform::RegistryValue::string("C:\\Games\\VR")};
  auto& hub = store.createKey("HKEY_LOCAL_MACHINE\\SOFTWARE\\Ostravane\\Launcher");
  // This value's text holds a space and embedded double quotes.
  hub.values["directory"] = {"Directory", platform::RegistryValue::string("/opt/hub \"x\"")};
  auto& misc = store.createKey("HKEY_CURRENT_USER\\Software\\Misc");
  // An empty value name paired with the dword 0x2a.
  misc.values[""] = {"", platform::RegistryValue::dword(0x2a)};
  platform::RegistryValue blob;
  blob.type = platform::kRegMultiSz;
  // Multi-string data: "a", "b" and the extra terminating zero.
  blob.data = {'a', 0, 'b', 0, 0};
  misc.values["blob"] = {"Blob", blob};

  std::ofstream(dir + "/store.reg", std::ios::binary) << store.serialize();
  // empty.reg holds only the header line; continued.reg uses LF ends, a hex value continued onto
  // the next line with a backslash and an @ value.
  std::ofstream(dir + "/empty.reg", std::ios::binary) << "REGEDIT4\r\n";
  std::ofstream(dir + "/continued.reg", std::ios::binary)
      << "REGEDIT4\n[HKEY_USERS\\a]\n\"x\"=hex:01,02,\\\n  03\n@=dword:ffffffff\n";
  return 0;
}
