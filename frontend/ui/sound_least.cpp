// Stand-in for the application's sound until the sound-effect player and
// music are built: nothing starts and the service does nothing.
#include "client/util/least_layer.h"
#include "frontend/ui/game_app.h"

bool GameApp::StartSound() {
  soundStarted = leastLayerCall("GameApp::StartSound", 0) != 0;
  return soundStarted;
}

void GameApp::ServiceSound() {
  leastLayerCall("AIL_serve");
}

void GameApp::StopSound() {
  leastLayerCall("GameApp::StopSound");
  soundStarted = 0;
}
