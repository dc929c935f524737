/*
 * Keeps a table of modules linked into the program, keyed by file name, and answers lookups of
 * them and their entry points. registerLibrary builds a module's export map before taking the
 * lock, then puts it into the table. loadLibrary hands out a raw pointer into that table, and
 * getProcAddress searches that module's map without taking the lock. Modules taken out of the
 * table move to gRetired instead of being freed, so pointers handed out earlier still point at
 * live modules.
 */
#include "platform/os/library.h"

#include <cctype>
#include <map>
#include <memory>
#include <mutex>
#include <unordered_map>

namespace platform {

struct LoadedLibrary {
  std::unordered_map<std::string, LibraryProc> exports;
};

namespace {

std::mutex gMutex;
// Replaced modules are kept: a handle a caller still holds must never dangle.
std::map<std::string, std::shared_ptr<LoadedLibrary>> gModules;
std::vector<std::shared_ptr<LoadedLibrary>> gRetired;

// The key is the last path component in lower case, so "Bin\\D3D.DLL" and "d3d.dll" name one
// module.
std::string moduleKey(const std::string& fileName) {
  const size_t slash = fileName.find_last_of("/\\");
  std::string key = slash == std::string::npos ? fileName : fileName.substr(slash + 1);
  for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

}  // namespace

void registerLibrary(const std::string& fileName, std::vector<LibraryExport> exports) {
  auto module = std::make_shared<LoadedLibrary>();
  for (LibraryExport& e : exports)
    if (e.proc) module->exports[std::move(e.name)] = e.proc;
  std::lock_guard lock(gMutex);
  auto& slot = gModules[moduleKey(fileName)];
  if (slot) gRetired.push_back(slot);
  slot = std::move(module);
}

void unregisterLibrary(const std::string& fileName) {
  std::lock_guard lock(gMutex);
  auto it = gModules.find(moduleKey(fileName));
  if (it == gModules.end()) return;
  gRetired.push_back(it->second);
  gModules.erase(it);
}

void resetLibraries() {
  std::lock_guard lock(gMutex);
  for (auto& [name, module] : gModules) gRetired.push_back(module);
  gModules.clear();
}

Library loadLibrary(const char* fileName) {
  if (!fileName) return nullptr;
  std::lock_guard lock(gMutex);
  auto it = gModules.find(moduleKey(fileName));
  return it == gModules.end() ? nullptr : it->second.get();
}

LibraryProc getProcAddress(Library library, const char* name) {
  if (!library || !name) return nullptr;
  auto it = library->exports.find(name);
  return it == library->exports.end() ? nullptr : it->second;
}

}  // namespace platform
