#include "client/util/least_layer.h"

namespace {
LeastLayerObserver* gObserver = nullptr;
}

void setLeastLayerObserver(LeastLayerObserver* observer) {
  gObserver = observer;
}

int32_t leastLayerCall(const char* name, int32_t result) {
  return gObserver ? gObserver->Called(name, result) : result;
}
