// The sample world: a small data set the client starts in, made only by our
// own writers. It grows as the client's subsystems are built.
#pragma once

#include <string>

namespace sample_world {

// Writes the world's libraries and files into the directory (created when
// missing). False, with a message on stderr, when a file cannot be written.
bool build(const std::string& directory);

// The text of the game-values file: every value at its default.
std::string defaultValuesText();

}  // namespace sample_world
