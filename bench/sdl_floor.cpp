// The floor of a program's start-up: an SDL2 window that presents one
// frame and quits. Headless it uses SDL's dummy video driver, as our
// programs do. It writes a marker file once the frame is presented, so the
// benchmark times it as it times our programs' first captured frame.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char** argv) {
  const char* headless = std::getenv("VORANTIS_HEADLESS");
  if (headless && std::strcmp(headless, "1") == 0) SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                        800, 600, 0);
  if (!window) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface) {
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 40, 60, 90));
    SDL_UpdateWindowSurface(window);
  }
  if (argc > 1) {
    if (std::FILE* f = std::fopen(argv[1], "wb")) std::fclose(f);
  }
  SDL_DestroyWindow(window);
  SDL_Quit();
  return 0;
}
