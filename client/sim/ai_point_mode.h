// Whether the navigation points are being generated in this game: the
// player's pod then keeps full energy, may move while the game is paused,
// and is handed direct items at once. Off until the generator turns it on;
// the generator's connection tests turn it off while they drive a pod.
#pragma once

bool AiPointGenerationMode();
void SetAiPointGenerationMode(bool on);
