// The AI core a unit owns. The AI library sits above the simulation, so a
// unit holds its core through this forward-declared type; the AI library
// registers how a core is destroyed and dumped when it builds its first one
// (a unit can hold a core only after that).
#pragma once

#include <memory>

class AICORE;

namespace AICoreLink {
struct Calls {
  void (*destroy)(AICORE* core) = nullptr;
  void (*dump)(const AICORE* core) = nullptr;
};
void Register(const Calls& calls);
void Destroy(AICORE* core);
void Dump(const AICORE* core);
}  // namespace AICoreLink

struct AICoreDeleter {
  void operator()(AICORE* core) const { AICoreLink::Destroy(core); }
};
using AICorePtr = std::unique_ptr<AICORE, AICoreDeleter>;
