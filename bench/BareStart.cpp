// bench_bare: the bare cost of showing anything, the yardstick of bench_start. It links SDL,
// SDL_ttf and fontconfig alone (none of the game's libraries), so that what the game adds to a
// start shows against it.
//
//   bench_bare --window     SDL's video, a window and its renderer, the CJK font found through
//                           fontconfig and opened, one string drawn and presented (prints when)
//   bench_bare --headless   SDL's video off-screen (its offscreen driver), a software renderer on
//                           a 1080 x 1920 surface, the font found and opened, one string drawn
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

namespace {
long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

// The file and face index of Noto Sans CJK JP regular, as the game asks fontconfig for it.
bool FindFont(std::string& file, int& index) {
  if (!FcInit()) return false;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>("Noto Sans CJK JP"));
  FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_REGULAR);
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  FcChar8* path = nullptr;
  bool found = match && FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch;
  if (found) {
    file = reinterpret_cast<char*>(path);
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
  }
  if (match) FcPatternDestroy(match);
  FcPatternDestroy(pat);
  FcFini();
  return found;
}

// Draws the string with the renderer, from the font opened now.
bool DrawString(SDL_Renderer* r) {
  std::string file;
  int index = 0;
  if (!FindFont(file, index) || TTF_Init() != 0) return false;
  TTF_Font* font = TTF_OpenFontIndex(file.c_str(), 46, index);
  if (!font) return false;
  SDL_Surface* s = TTF_RenderUTF8_Blended(font, "ヴェルモラ Velmora", SDL_Color{255, 255, 255, 255});
  if (!s) return false;
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_Rect dst{40, 40, s->w, s->h};
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_RenderCopy(r, t, nullptr, &dst);
  SDL_DestroyTexture(t);
  SDL_FreeSurface(s);
  TTF_CloseFont(font);
  TTF_Quit();
  return true;
}

int Window() {
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  // The size the game's window takes: 1080 x 1920, or 9:16 in nine tenths of a smaller display.
  SDL_Rect usable{0, 0, 1080, 1920};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  int width = 1080, height = 1920;
  if (usable.w < 1080 || usable.h < 1920) {
    height = usable.h * 9 / 10, width = height * 9 / 16;
    if (width > usable.w * 9 / 10) width = usable.w * 9 / 10, height = width * 16 / 9;
  }
  SDL_Window* w = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!w) return 1;
  SDL_Renderer* r = SDL_CreateRenderer(w, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
  if (!r) r = SDL_CreateRenderer(w, -1, SDL_RENDERER_SOFTWARE);
  if (!r || !DrawString(r)) return 1;
  SDL_RenderPresent(r);
  std::printf("bare: string presented (monotonic %lld ns)\n", MonotonicNs());
  std::fflush(stdout);
  SDL_DestroyRenderer(r);
  SDL_DestroyWindow(w);
  SDL_Quit();
  return 0;
}

int Headless() {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) return 1;
  SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 1080, 1920, 32, SDL_PIXELFORMAT_ARGB8888);
  SDL_Renderer* r = surface ? SDL_CreateSoftwareRenderer(surface) : nullptr;
  if (!r || !DrawString(r)) return 1;
  SDL_RenderPresent(r);
  SDL_DestroyRenderer(r);
  SDL_FreeSurface(surface);
  SDL_Quit();
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--window") == 0) return Window();
  if (argc > 1 && std::strcmp(argv[1], "--headless") == 0) return Headless();
  std::fprintf(stderr, "usage: bench_bare --window | --headless\n");
  return 2;
}
