// frontend: the menus, campaign and screens of the game.
#include <string>
#include <vector>

#include "frontend/screens/front_end_app.h"
#include "frontend/ui/command_line.h"
#include "platform/glide/glide.h"
#include "platform/os/system.h"

int main(int argc, char** argv) {
  // The video set-up looks for the 3D libraries by name, as the client does.
  platform::glide::registerGlideLibraries();
  // The entry reads one command line, as the system hands it over.
  std::vector<std::string> words(argv + 1, argv + argc);
  const std::string line = GF_joinArguments(words);
  const int result = GF_parseCommandLine(argc > 0 ? argv[0] : "frontend", line, FrontEndMain);
  platform::exitProcess(result);
}
