// Desktop links: the desktop's opener program, started with posix_spawn (see UrlOpener.h).
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"

// POSIX leaves declaring this variable to the program; it hands the child the game's own
// environment.
extern char** environ;

namespace engine {
namespace {
std::string& Program() {
  static std::string program = "xdg-open";
  return program;
}
}  // namespace

int UrlOpener::Launch(const std::string& url, bool wait) {
  std::string program = Program();
  // The spawn calls want a null-terminated array of non-const pointers, hence the cast and the
  // local copy of the program name.
  std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  bool onPath = program.find('/') == std::string::npos;
  int rc = onPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                  : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  // The spawn functions return the error number itself, so the message is made from rc and not
  // from errno.
  if (rc != 0) {
    Log::Error("UrlOpener: cannot start " + program + ": " + std::strerror(rc));
    return -1;
  }
  // Captures the process id by value because the background thread outlives this call. A wait
  // interrupted by a signal is started again.
  auto reap = [pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  };
  if (!wait) {
    // A child that nobody waits for would stay behind as a zombie; the detached thread collects
    // it.
    std::thread([reap] { reap(); }).detach();
    return 0;
  }
  int status = reap();
  // A program ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void UrlOpener::SetProgram(std::string program) { Program() = std::move(program); }

}  // namespace engine
