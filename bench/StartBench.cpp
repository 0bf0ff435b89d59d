// bench_start: how long the game takes to show itself, against the bare cost of showing
// anything (bench_bare, which links SDL, SDL_ttf and fontconfig alone).
//
// Windowed (needs a display: run it under xvfb-run), each round starts two processes and times
// them from the moment they are spawned:
// - the bare cost: bench_bare --window (SDL's video, a window and its renderer, the CJK font found
//   and opened, one string drawn and presented);
// - the game: velmora with --start-report, from spawn to its first presented frame (the StartUp
//   logo) and to the first presented frame of the title (reachable only after the logo's
//   animation, by design).
// Headless (--headless, no display needed), each round times two whole processes, from spawn to
// exit:
// - the bare cost: bench_bare --headless (SDL's video off-screen, a software renderer, the font
//   found and opened, one string drawn);
// - the game: velmora --headless --data-dir DIR --frames 1, in a fresh data directory (a first
//   start: the settings, the log and the cloud's database are made), then again in the same one
//   (a later start).
// Prints every round and the medians.
//
//   bench_start [--headless] [--game PATH] [ROUNDS]     (default 5 rounds, the built velmora)
#include <fcntl.h>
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

extern char** environ;

namespace {
long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}

struct Spawned {
  long long spawned = 0, exited = 0;
  int status = -1;
  /// The monotonic stamps of the lines holding each mark, in order (-1 for a mark never printed).
  std::vector<long long> at;
};

// Runs the command to its end, its output read through a pipe.
Spawned Spawn(const std::vector<std::string>& args, const std::vector<std::string>& marks) {
  Spawned out;
  out.at.assign(marks.size(), -1);
  int fds[2];
  if (pipe(fds) != 0) return out;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
  posix_spawn_file_actions_addclose(&actions, fds[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);  // the runs' warnings
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  out.spawned = MonotonicNs();
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return out;
  }
  std::string text;
  char buf[4096];
  for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) text.append(buf, size_t(n));
  close(fds[0]);
  waitpid(pid, &out.status, 0);
  out.exited = MonotonicNs();
  size_t pos = 0;
  for (size_t end; (end = text.find('\n', pos)) != std::string::npos; pos = end + 1) {
    std::string line = text.substr(pos, end - pos);
    for (size_t m = 0; m < marks.size(); ++m)
      if (out.at[m] < 0 && line.find(marks[m]) != std::string::npos) {
        size_t stamp = line.find("monotonic ");
        if (stamp != std::string::npos) out.at[m] = std::atoll(line.c_str() + stamp + 10);
      }
  }
  return out;
}

bool Succeeded(const Spawned& s) { return WIFEXITED(s.status) && WEXITSTATUS(s.status) == 0; }
double Ms(long long from, long long to) { return double(to - from) / 1e6; }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}
}  // namespace

int main(int argc, char** argv) {
  bool headless = false;
  std::string game = VELMORA_BINARY_PATH;
  int rounds = 5;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--headless")
      headless = true;
    else if (a == "--game" && i + 1 < argc)
      game = argv[++i];
    else
      rounds = std::max(1, std::atoi(a.c_str()));
  }
  char self[4096];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 1;
  self[n] = 0;
  const std::string bare = (std::filesystem::path(self).parent_path() / "bench_bare").string();
  char tmpl[] = "/tmp/velmora-start-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  std::ofstream(dir + "/title.txt") << "wait-scene TitleScene\nwait 2\n";
  std::vector<double> bareMs, first, title, again;
  for (int i = 0; i < rounds; ++i) {
    const std::string data = dir + "/data" + std::to_string(i);
    if (headless) {
      auto b = Spawn({bare, "--headless"}, {});
      auto g = Spawn({game, "--headless", "--data-dir", data, "--frames", "1"}, {});
      auto h = Spawn({game, "--headless", "--data-dir", data, "--frames", "1"}, {});
      if (!Succeeded(b) || !Succeeded(g) || !Succeeded(h)) {
        std::fprintf(stderr, "bench_start: a run failed\n");
        return 1;
      }
      bareMs.push_back(Ms(b.spawned, b.exited));
      first.push_back(Ms(g.spawned, g.exited));
      again.push_back(Ms(h.spawned, h.exited));
      std::printf("round %d: bare %.1f ms; game (one frame, whole process): first start %.1f ms, later start %.1f ms\n",
                  i + 1, bareMs.back(), first.back(), again.back());
      continue;
    }
    auto b = Spawn({bare, "--window"}, {"bare: string presented"});
    auto g = Spawn({game, "--start-report", "--data-dir", data, "--input", dir + "/title.txt"},
                   {"start: first frame presented", "start: title presented"});
    if (b.at[0] < 0 || g.at[0] < 0) {
      std::fprintf(stderr, "bench_start: a run printed no mark (is there a display?)\n");
      return 1;
    }
    bareMs.push_back(Ms(b.spawned, b.at[0]));
    first.push_back(Ms(g.spawned, g.at[0]));
    title.push_back(g.at[1] < 0 ? -1 : Ms(g.spawned, g.at[1]));
    std::printf("round %d: bare %.1f ms; game: first frame presented %.1f ms, title presented %.1f ms\n", i + 1,
                bareMs.back(), first.back(), title.back());
  }
  double mb = Median(bareMs), mf = Median(first);
  if (headless)
    std::printf("median: bare %.1f ms; game: first start %.1f ms (%.2f x bare), later start %.1f ms (%.2f x bare)\n",
                mb, mf, mf / mb, Median(again), Median(again) / mb);
  else
    std::printf(
        "median: bare %.1f ms; first presented frame %.1f ms (%.2f x bare); title presented %.1f ms (after the "
        "logo's animation)\n",
        mb, mf, mf / mb, Median(title));
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return 0;
}
