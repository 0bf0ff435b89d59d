// velmora-swipe-probe: how fast the mouse must move in the game window for a slap to count.
//
// Opens the real game window at a given width, drives the pointer with the window system's own
// pointer warps at steady speeds (pixels per second of the window), samples it once per frame
// at 60 frames per second as the duel does, and prints the duel's per-frame measures: the
// normalised speed (world distance x 600 / screen width, counted from 30) and the rightward
// world step of a guard (counted from 90).
//
//   velmora-swipe-probe WIDTH [--as-requested W H]
//
// --as-requested makes the game's resolution request first (the start-up scene asks for a
// height of 1080 at the display's aspect), as the game does before any duel.
#include <SDL2/SDL.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/render/Window.h"

int main(int argc, char** argv) {
  using namespace engine;
  if (argc < 2) {
    std::fprintf(stderr, "usage: velmora-swipe-probe WIDTH [--as-requested W H]\n");
    return 2;
  }
  int width = std::atoi(argv[1]);
  Window::Options options;
  options.width = width, options.height = width * 16 / 9;
  std::string error;
  auto window = Window::Open(options, error);
  if (!window) {
    std::fprintf(stderr, "velmora-swipe-probe: %s\n", error.c_str());
    return 1;
  }
  Engine engine;
  window->renderer().Install(engine);
  if (argc >= 5 && std::string(argv[2]) == "--as-requested") {
    // Keep the window at the asked width: the request only sets the game's resolution.
    Screen::SetResolution(std::atoi(argv[3]), std::atoi(argv[4]), true, 60);
    window->Present();
    SDL_SetWindowSize(SDL_GetWindowFromID(1), options.width, options.height);
  }
  for (int i = 0; i < 10; ++i) window->PollEvents(engine), window->Present(), SDL_Delay(16);
  std::printf("window %d x %d pixels, screen %d x %d, world scale %.4f px/unit\n", window->width(), window->height(),
              Screen::width, Screen::height, WorldView::Scale());
  std::printf("%10s %12s %14s %12s %8s %8s\n", "px/s", "px/frame", "world/frame", "speed", "slap", "guard");
  SDL_Window* sdl = SDL_GetWindowFromID(1);
  int needSlap = 0, needGuard = 0;
  for (int speed = 250; speed <= 8000; speed += 250) {
    float perFrame = static_cast<float>(speed) / 60;
    float x = static_cast<float>(window->width()) * 0.1f;
    int y = window->height() / 2;
    SDL_WarpMouseInWindow(sdl, static_cast<int>(x), y);
    window->PollEvents(engine);
    Input::BeginFrame();
    float last = Input::mousePosition().x;
    double sumWorld = 0;
    int frames = 0;
    while (x + perFrame < static_cast<float>(window->width()) * 0.9f) {
      x += perFrame;
      SDL_WarpMouseInWindow(sdl, static_cast<int>(x), y);
      SDL_Delay(2);
      window->PollEvents(engine);
      Input::BeginFrame();
      float now = Input::mousePosition().x;
      sumWorld += (now - last) / WorldView::Scale();
      last = now;
      ++frames;
    }
    if (frames == 0) break;
    double world = sumWorld / frames;
    double normalised = world * 600 / Screen::width;
    bool slap = normalised >= 30, guard = world >= 90;
    if (slap && !needSlap) needSlap = speed;
    if (guard && !needGuard) needGuard = speed;
    std::printf("%10d %12.1f %14.1f %12.1f %8s %8s\n", speed, perFrame, world, normalised, slap ? "yes" : "-",
                guard ? "yes" : "-");
  }
  std::printf("slowest counted slap: %d px/s; slowest guard: %d px/s (0: not within 8000)\n", needSlap, needGuard);
  return 0;
}
