#include "client/sim/least_calls.h"

namespace {
LeastCallObserver* gObserver = nullptr;
}  // namespace

void setLeastCallObserver(LeastCallObserver* observer) {
  gObserver = observer;
}

bool leastCall(const char* name, void* object, bool result) {
  return gObserver ? gObserver->Call(name, object, result) : result;
}
