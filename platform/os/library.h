// Loading libraries by name. The libraries a program may load (the 3D
// device's entry points) are not shared objects here but modules linked into
// the program, each registered under the file name the program asks for,
// with its exported names spelled as the program looks them up.
#pragma once

#include <string>
#include <vector>

namespace platform {

// An exported entry point; callers cast it back to its real type.
using LibraryProc = void (*)();

struct LibraryExport {
  std::string name;
  LibraryProc proc = nullptr;
};

// Registers a module under a file name (matched without regard to case and
// to any folder in front of it), replacing one of the same name.
void registerLibrary(const std::string& fileName, std::vector<LibraryExport> exports);
void unregisterLibrary(const std::string& fileName);
// Forgets every registered module (tests).
void resetLibraries();

// A loaded module; null when nothing of that name is registered. A module
// stays valid until it is unregistered or replaced.
struct LoadedLibrary;
using Library = const LoadedLibrary*;
Library loadLibrary(const char* fileName);
// The entry point of that exact name, or null.
LibraryProc getProcAddress(Library library, const char* name);

}  // namespace platform
