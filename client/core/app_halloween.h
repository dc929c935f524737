// The one seasonal greeting of the client.
#pragma once

// On 31 October in a single-player game: shows the greeting and switches the
// alternate pod model on. The frame runs it once, early in the game.
void AppHalloween();
