// velmora-crash-trials: kills a saving game with SIGKILL at random moments and checks, after each
// kill, that a restart reads both stores back whole.
//
//   velmora-crash-trials [--trials N] [--seed S] [--data-dir DIR] [--fresh-every N] [--damage-every N]
//
// Each trial starts a child (this program with --child) on the data directory. The child opens the
// stores the way the game does (an engine harness: the settings store DATA_DIR/settings.json, then
// the preference file xplayerprefs.sav with its backup inside the settings store), reports what it
// read, and then saves generation after generation as fast as it can: every generation writes keys
// of both stores whose values follow from the generation's number, saves the settings store, then
// saves the preference store (which writes its backup into the settings store first). The parent
// kills the child after a random delay and starts the next trial, whose read-back must show, for
// each store, either the generation it held before or the one being written: never a torn file,
// never an empty store, never a mix of two generations.
//
// Every --fresh-every trials the directory is emptied (a new installation, so that kills land in a
// first save, before the preference file exists). Every --damage-every trials, before the restart,
// the parent damages the preference file (truncated, one byte flipped, or deleted), as a lost
// write of the storage would: the store must then recover the values from its backup.
//
// Prints one line per kind of outcome and a JSON summary; exit status 0 when no trial failed.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "engine/platform/PlayerPrefs.h"
#include "engine/testing/Harness.h"
#include "framework/XPlayerPrefs.h"

namespace fs = std::filesystem;
using com::zorbel::vornaks::XPlayerPrefs;
using com::zorbel::vornaks::XPlayerPrefsSaveModel;

namespace {

constexpr const char* kPrefsFile = "xplayerprefs.sav";

// ---- the content of a generation ----

// A text of 1 to 21 KB that follows from the generation, with characters JSON must escape.
std::string Blob(int gen) {
  static const char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789 \"\\/\t\n{}[],:";
  size_t length = 1000 + static_cast<size_t>(gen) * 7919 % 20000;
  std::string s;
  s.reserve(length);
  uint32_t x = static_cast<uint32_t>(gen) * 2654435761u + 1;
  for (size_t i = 0; i < length; ++i) {
    x = x * 1664525u + 1013904223u;
    s.push_back(kAlphabet[(x >> 24) % (sizeof kAlphabet - 1)]);
  }
  return s;
}

float Half(int gen) { return static_cast<float>(gen) * 0.5f; }

// The generation a store holds: -1 for none (empty), -2 when its keys disagree (torn or mixed).
int SettingsGeneration() {
  using engine::PlayerPrefs;
  if (!PlayerPrefs::HasKey("trial.gen") && !PlayerPrefs::HasKey("trial.blob") && !PlayerPrefs::HasKey("trial.half"))
    return -1;
  int g = PlayerPrefs::GetInt("trial.gen", -2);
  if (g < 0 || PlayerPrefs::GetString("trial.blob") != Blob(g) || PlayerPrefs::GetFloat("trial.half", -1) != Half(g))
    return -2;
  return g;
}

int PrefsGeneration() {
  if (!XPlayerPrefs::HasKey("trial.gen") && !XPlayerPrefs::HasKey("trial.blob") && !XPlayerPrefs::HasKey("trial.v"))
    return -1;
  int g = XPlayerPrefs::GetInt("trial.gen", -2);
  engine::Vector3 v = XPlayerPrefs::GetVector3("trial.v");
  if (g < 0 || XPlayerPrefs::GetString("trial.blob") != Blob(g) || v.x != Half(g) || v.y != -Half(g) || v.z != 1)
    return -2;
  return g;
}

// ---- the child: the game saving in a loop ----

void Say(int fd, const std::string& line) {
  std::string text = line + "\n";
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) _exit(4);
    p += n;
    left -= static_cast<size_t>(n);
  }
}

int RunChild(const std::string& dir, int fd, bool readOnly) {
  std::error_code ec;
  bool exists = fs::exists(dir + "/" + kPrefsFile, ec);
  engine::testing::Harness h({.dataDir = dir});
  // The preference file as the store finds it: a probe load tells a good file from one recovered.
  XPlayerPrefsSaveModel probe;
  probe.LoadFromData(dir, kPrefsFile);
  const char* file = !exists ? "missing" : probe.IsLoaded() ? "damaged" : "ok";
  XPlayerPrefs::Init();
  int settings = SettingsGeneration();
  int prefs = PrefsGeneration();
  nlohmann::json read = {{"settings", settings},
                         {"prefs", prefs},
                         {"file", file},
                         {"recovered", probe.IsLoaded()},
                         {"settingsBad", fs::exists(dir + "/settings.json.bad", ec)}};
  Say(fd, "read " + read.dump());
  if (readOnly) return 0;
  for (int gen = std::max(settings, prefs) + 1;; ++gen) {
    Say(fd, "begin " + std::to_string(gen));
    engine::PlayerPrefs::SetInt("trial.gen", gen);
    engine::PlayerPrefs::SetString("trial.blob", Blob(gen));
    engine::PlayerPrefs::SetFloat("trial.half", Half(gen));
    if (!engine::PlayerPrefs::Save()) return 5;
    XPlayerPrefs::SetInt("trial.gen", gen);
    XPlayerPrefs::SetString("trial.blob", Blob(gen));
    XPlayerPrefs::SetVector3("trial.v", {Half(gen), -Half(gen), 1});
    XPlayerPrefs::Save();
    h.Step();
    h.logs.clear();
    h.trace.clear();
    Say(fd, "ack " + std::to_string(gen));
  }
}

// ---- the parent: the campaign ----

struct Child {
  pid_t pid = -1;
  int fd = -1;
  std::string buffer;
};

std::optional<Child> Spawn(const std::string& self, const std::string& dir, bool readOnly) {
  int p[2];
  if (::pipe2(p, O_CLOEXEC) != 0) return std::nullopt;
  pid_t pid = ::fork();
  if (pid < 0) return std::nullopt;
  if (pid == 0) {
    ::dup2(p[1], 3);
    std::vector<std::string> args = {self, "--child", dir, "3"};
    if (readOnly) args.emplace_back("--read-only");
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(self.c_str(), argv.data());
    _exit(127);
  }
  ::close(p[1]);
  return Child{pid, p[0], {}};
}

// Reads what the child said until the deadline (or its end); false at the end of the pipe.
bool ReadUntil(Child& c, std::chrono::steady_clock::time_point deadline, std::vector<std::string>& lines,
               bool stopAtFirstLine = false) {
  char buf[4096];
  for (;;) {
    size_t at;
    while ((at = c.buffer.find('\n')) != std::string::npos) {
      lines.push_back(c.buffer.substr(0, at));
      c.buffer.erase(0, at + 1);
      if (stopAtFirstLine) return true;
    }
    auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return true;
    pollfd pfd{c.fd, POLLIN, 0};
    int timeoutMs = static_cast<int>((left.count() + 999) / 1000);
    int r = ::poll(&pfd, 1, timeoutMs);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) continue;
    ssize_t n = ::read(c.fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    c.buffer.append(buf, static_cast<size_t>(n));
  }
}

struct Options {
  int trials = 1000;
  uint32_t seed = 1;
  std::string dir;
  int freshEvery = 25;
  int damageEvery = 4;
};

struct Tally {
  int trials = 0, failures = 0;
  int killedMidGeneration = 0;   // a generation had begun and was not acknowledged
  int killedBeforeAnySave = 0;   // no generation had begun
  int readOld = 0, readNew = 0;  // per store read-backs
  int fileMissing = 0, fileDamaged = 0;
  int recoveredFromBackup = 0;  // the file was missing or damaged and its values came back
  int recoveredNaturally = 0;   // ... without the harness having damaged it
  int injectedDamage = 0;
  int freshStarts = 0;
  int temporariesMax = 0;  // most temporary files of interrupted writes beside the stores after a kill
  int maxGeneration = -1;
  std::vector<std::string> problems;
};

int CountTemporaries(const std::string& dir) {
  int n = 0;
  std::error_code ec;
  for (auto& e : fs::directory_iterator(dir, ec))
    if (e.path().filename().string().find(".tmp.") != std::string::npos) ++n;
  return n;
}

// Damages the preference file as a lost write of the storage would; the kind of damage, or null.
const char* Damage(const std::string& path, std::mt19937& rng, int kind) {
  std::error_code ec;
  if (!fs::exists(path, ec)) return nullptr;
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string bytes = ss.str();
  in.close();
  switch (kind % 3) {
    case 0: bytes.resize(std::uniform_int_distribution<size_t>(0, bytes.size() - 1)(rng)); break;
    case 1:
      if (bytes.size() <= 16) return nullptr;
      bytes[std::uniform_int_distribution<size_t>(16, bytes.size() - 1)(rng)] ^= 0x20;
      break;
    default: fs::remove(path, ec); return "deleted";
  }
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
  return kind % 3 == 0 ? "truncated" : "flipped";
}

int RunCampaign(const std::string& self, const Options& o) {
  std::mt19937 rng(o.seed);
  Tally t;
  std::error_code ec;
  fs::create_directories(o.dir, ec);
  // What each store is known to hold (-1: nothing): the generation last acknowledged or read back.
  int known[2] = {-1, -1};
  // Generations begun since the last acknowledged one. The settings file may hold the latest; the
  // preference store any of them, since its backup inside the settings store can be a generation
  // ahead of its file, and a damaged file is recovered from that backup.
  std::vector<int> pending;
  // Whether the preference file is damaged by the harness and not yet rewritten.
  bool damagedByUs = false;

  auto check = [&](int trial, const nlohmann::json& read) {
    bool fail = false;
    auto problem = [&](const std::string& what) {
      fail = true;
      if (t.problems.size() < 20) t.problems.push_back("trial " + std::to_string(trial) + ": " + what);
    };
    const char* names[2] = {"settings", "prefs"};
    for (int s = 0; s < 2; ++s) {
      int g = read.value(names[s], -3);
      bool isNew = s == 0 ? !pending.empty() && g == pending.back()
                          : std::find(pending.begin(), pending.end(), g) != pending.end();
      if (g == known[s]) {
        ++t.readOld;
      } else if (isNew && g > known[s]) {
        ++t.readNew;
      } else {
        std::string expected = std::to_string(known[s]);
        for (int p : pending)
          if (p > known[s] && (s == 1 || p == pending.back())) expected += " or " + std::to_string(p);
        problem(std::string(names[s]) + " read back generation " + std::to_string(g) + ", expected " + expected);
      }
      if (g >= 0) known[s] = g;
    }
    if (read.value("settingsBad", false)) problem("the settings file was found damaged");
    std::string file = read.value("file", "");
    if (file == "missing") ++t.fileMissing;
    if (file == "damaged") ++t.fileDamaged;
    if (read.value("recovered", false) && read.value("prefs", -1) >= 0) {
      ++t.recoveredFromBackup;
      if (!damagedByUs) ++t.recoveredNaturally;
    }
    t.failures += fail;
  };

  auto startChild = [&](bool readOnly, int trial, std::optional<Child>& child) {
    child = Spawn(self, o.dir, readOnly);
    if (!child) return false;
    std::vector<std::string> lines;
    ReadUntil(*child, std::chrono::steady_clock::now() + std::chrono::seconds(60), lines, true);
    if (lines.empty() || !lines[0].starts_with("read ")) {
      t.problems.push_back("trial " + std::to_string(trial) + ": the child did not start");
      ++t.failures;
      return false;
    }
    check(trial, nlohmann::json::parse(lines[0].substr(5), nullptr, false));
    return true;
  };

  for (int trial = 0; trial < o.trials; ++trial) {
    if (o.freshEvery > 0 && trial % o.freshEvery == 0) {
      fs::remove_all(o.dir, ec);
      fs::create_directories(o.dir, ec);
      known[0] = known[1] = -1;
      pending.clear();
      damagedByUs = false;
      ++t.freshStarts;
    }
    std::optional<Child> child;
    bool started = startChild(false, trial, child);
    ++t.trials;
    if (!started) {
      if (child) {
        ::kill(child->pid, SIGKILL);
        ::waitpid(child->pid, nullptr, 0);
        ::close(child->fd);
      }
      continue;
    }
    // Kill within the first save or two, or somewhere in a longer run of saves.
    long delay = trial % 2 == 0 ? std::uniform_int_distribution<long>(0, 3000)(rng)
                                : std::uniform_int_distribution<long>(0, 40000)(rng);
    std::vector<std::string> lines;
    ReadUntil(*child, std::chrono::steady_clock::now() + std::chrono::microseconds(delay), lines);
    ::kill(child->pid, SIGKILL);
    int status = 0;
    ::waitpid(child->pid, &status, 0);
    ReadUntil(*child, std::chrono::steady_clock::now() + std::chrono::seconds(5), lines);
    ::close(child->fd);
    if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)) {
      t.problems.push_back("trial " + std::to_string(trial) + ": the child ended by itself, status " +
                           std::to_string(status));
      ++t.failures;
    }
    int acked = -1;
    int begunHere = -1;
    for (auto& l : lines) {
      int n = 0;
      if (l.starts_with("begin ") && std::from_chars(l.data() + 6, l.data() + l.size(), n).ec == std::errc()) {
        begunHere = n;
        pending.push_back(n);
      }
      if (l.starts_with("ack ") && std::from_chars(l.data() + 4, l.data() + l.size(), n).ec == std::errc()) {
        acked = n;
        known[0] = known[1] = n;
        pending.clear();
        damagedByUs = false;  // the file has been written again
      }
    }
    t.maxGeneration = std::max(t.maxGeneration, begunHere);
    if (begunHere < 0)
      ++t.killedBeforeAnySave;
    else if (begunHere != acked)
      ++t.killedMidGeneration;
    t.temporariesMax = std::max(t.temporariesMax, CountTemporaries(o.dir));
    if (o.damageEvery > 0 && trial % o.damageEvery == o.damageEvery - 1 && known[1] >= 0) {
      if (Damage(o.dir + "/" + kPrefsFile, rng, trial / o.damageEvery)) {
        damagedByUs = true;
        ++t.injectedDamage;
      }
    }
  }
  // The last kill, read back by one more restart.
  std::optional<Child> last;
  if (startChild(true, o.trials, last)) {
    ::waitpid(last->pid, nullptr, 0);
    ::close(last->fd);
  }

  std::printf("crash trials: %d, failed: %d\n", t.trials, t.failures);
  std::printf("  killed in the middle of a generation's saves: %d; before its first save: %d\n", t.killedMidGeneration,
              t.killedBeforeAnySave);
  std::printf("  store read-backs: %d the generation held before, %d the generation being written\n", t.readOld,
              t.readNew);
  std::printf(
      "  preference file at restart: missing %d, damaged %d; recovered from the backup %d (%d without "
      "injected damage); damage injected %d\n",
      t.fileMissing, t.fileDamaged, t.recoveredFromBackup, t.recoveredNaturally, t.injectedDamage);
  std::printf("  fresh installations: %d; highest generation: %d; most temporary files left beside the stores: %d\n",
              t.freshStarts, t.maxGeneration, t.temporariesMax);
  for (auto& p : t.problems) std::printf("  FAILED %s\n", p.c_str());
  nlohmann::json summary = {{"trials", t.trials},
                            {"failures", t.failures},
                            {"killedMidGeneration", t.killedMidGeneration},
                            {"killedBeforeAnySave", t.killedBeforeAnySave},
                            {"readOld", t.readOld},
                            {"readNew", t.readNew},
                            {"fileMissing", t.fileMissing},
                            {"fileDamaged", t.fileDamaged},
                            {"recoveredFromBackup", t.recoveredFromBackup},
                            {"recoveredNaturally", t.recoveredNaturally},
                            {"injectedDamage", t.injectedDamage},
                            {"freshStarts", t.freshStarts},
                            {"temporariesMax", t.temporariesMax},
                            {"maxGeneration", t.maxGeneration}};
  std::printf("%s\n", summary.dump().c_str());
  return t.failures == 0 ? 0 : 1;
}

template <class T>
bool Number(const char* s, T& out) {
  auto r = std::from_chars(s, s + std::strlen(s), out);
  return r.ec == std::errc() && *r.ptr == '\0';
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() >= 3 && args[0] == "--child") {
    int fd = 0;
    if (!Number(args[2].c_str(), fd)) return 2;
    return RunChild(args[1], fd, args.size() > 3 && args[3] == "--read-only");
  }
  Options o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    bool hasValue = i + 1 < args.size();
    bool ok = hasValue;
    if (a == "--trials" && hasValue)
      ok = Number(args[++i].c_str(), o.trials) && o.trials > 0;
    else if (a == "--seed" && hasValue)
      ok = Number(args[++i].c_str(), o.seed);
    else if (a == "--data-dir" && hasValue)
      o.dir = args[++i];
    else if (a == "--fresh-every" && hasValue)
      ok = Number(args[++i].c_str(), o.freshEvery);
    else if (a == "--damage-every" && hasValue)
      ok = Number(args[++i].c_str(), o.damageEvery);
    else
      ok = false;
    if (!ok) {
      std::fprintf(stderr,
                   "usage: velmora-crash-trials [--trials N] [--seed S] [--data-dir DIR] [--fresh-every N] "
                   "[--damage-every N]\n");
      return 2;
    }
  }
  bool ownDir = o.dir.empty();
  if (ownDir) {
    std::string tmpl = (fs::temp_directory_path() / "velmora-crash-XXXXXX").string();
    if (!::mkdtemp(tmpl.data())) return 2;
    o.dir = tmpl + "/data";
  }
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return 2;
  int code = RunCampaign(std::string(self, static_cast<size_t>(n)), o);
  if (ownDir) {
    std::error_code ec;
    fs::remove_all(fs::path(o.dir).parent_path(), ec);
  }
  return code;
}
