// bench_start: how long the game takes to show itself, against the bare cost of showing
// anything. Needs a display (run it under xvfb-run).
//
// Each round starts two processes and times them from the moment they are spawned:
// - the bare cost: this program with --bare, which initialises SDL's video, opens a window and
//   its renderer, finds and opens the CJK font, draws one string and presents it;
// - the game: velmora with --start-report, from spawn to its first presented frame (the
//   StartUp logo) and to the first presented frame of the title (reachable only after the
//   logo's animation, by design).
// Prints every round and the medians.
//
//   bench_start [ROUNDS]     (default 5)
#include <SDL2/SDL.h>
#include <SDL2/SDL_ttf.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Font.h"

extern char** environ;

namespace {
long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

int Bare() {
  std::string error;
  auto window = engine::Window::Open({}, error);
  if (!window) {
    std::fprintf(stderr, "bench_start: %s\n", error.c_str());
    return 1;
  }
  auto font = engine::Font::Default();
  if (!font) return 1;
  auto* ttf = static_cast<TTF_Font*>(font->OpenedAt(46));
  SDL_Surface* s = ttf ? TTF_RenderUTF8_Blended(ttf, "ヴェルモラ Velmora", SDL_Color{255, 255, 255, 255}) : nullptr;
  if (!s) return 1;
  SDL_Renderer* r = window->renderer().sdl();
  SDL_Texture* t = SDL_CreateTextureFromSurface(r, s);
  SDL_Rect dst{40, 40, s->w, s->h};
  SDL_SetRenderDrawColor(r, 0, 0, 0, 255);
  SDL_RenderClear(r);
  SDL_RenderCopy(r, t, nullptr, &dst);
  SDL_RenderPresent(r);
  std::printf("bare: string presented (monotonic %lld ns)\n", MonotonicNs());
  std::fflush(stdout);
  SDL_DestroyTexture(t);
  SDL_FreeSurface(s);
  return 0;
}

// Runs the command; returns the monotonic stamps of its lines holding `marks`, in order
// (-1 for a mark it never printed), and the spawn time in `spawned`.
std::vector<long long> Spawn(const std::vector<std::string>& args, const std::vector<std::string>& marks,
                             long long& spawned) {
  std::vector<long long> at(marks.size(), -1);
  int fds[2];
  if (pipe(fds) != 0) return at;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  spawned = MonotonicNs();
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return at;
  }
  std::string out;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, size_t(n));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  size_t pos = 0;
  for (size_t end; (end = out.find('\n', pos)) != std::string::npos; pos = end + 1) {
    std::string line = out.substr(pos, end - pos);
    for (size_t m = 0; m < marks.size(); ++m)
      if (at[m] < 0 && line.find(marks[m]) != std::string::npos) {
        size_t stamp = line.find("monotonic ");
        if (stamp != std::string::npos) at[m] = std::atoll(line.c_str() + stamp + 10);
      }
  }
  return at;
}

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::string(argv[1]) == "--bare") return Bare();
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  char tmpl[] = "/tmp/velmora-start-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  std::ofstream(dir + "/title.txt") << "wait-scene TitleScene\nwait 2\n";
  std::vector<double> bare, first, title;
  for (int i = 0; i < rounds; ++i) {
    long long t0 = 0, t1 = 0;
    auto b = Spawn({self, "--bare"}, {"bare: string presented"}, t0);
    auto g = Spawn({VELMORA_BINARY_PATH, "--start-report", "--data-dir", dir + "/data" + std::to_string(i), "--input",
                    dir + "/title.txt"},
                   {"start: first frame presented", "start: title presented"}, t1);
    if (b[0] < 0 || g[0] < 0) {
      std::fprintf(stderr, "bench_start: a run printed no mark (is there a display?)\n");
      return 1;
    }
    bare.push_back(double(b[0] - t0) / 1e6);
    first.push_back(double(g[0] - t1) / 1e6);
    title.push_back(g[1] < 0 ? -1 : double(g[1] - t1) / 1e6);
    std::printf("round %d: bare %.1f ms; game: first frame presented %.1f ms, title presented %.1f ms\n", i + 1,
                bare.back(), first.back(), title.back());
  }
  double mb = Median(bare), mf = Median(first);
  std::printf(
      "median: bare %.1f ms; first presented frame %.1f ms (%.2f x bare); title presented %.1f ms (after the logo's "
      "animation)\n",
      mb, mf, mf / mb, Median(title));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
