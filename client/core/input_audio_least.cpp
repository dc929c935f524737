// Stand-in for the input and audio modules until they are built.
#include "client/core/input_audio_least.h"

#include "client/core/least_layer.h"

void StartAudio3D(int32_t, bool, int32_t, int32_t) {
  leastLayerCall("StartAudio3D");
}
void StopAudio() {
  leastLayerCall("StopAudio");
}

namespace Input {
void Init(bool, bool) {
  leastLayerCall("Input::Init");
}
void Poll() {
  leastLayerCall("Input::Poll");
}
void Shutdown() {
  leastLayerCall("Input::Shutdown");
}
}  // namespace Input
