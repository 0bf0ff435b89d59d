// bench_soak: the whole autoplay journey (launch, five stages with their stories and duels, the
// staff roll and the title again) run N times in one process by the headless runner, logic
// only. After each journey it prints the journey's frame rate (frames stepped per second of
// wall clock) and the process's resident memory now and at its peak, so that growth from one
// journey to the next shows.
//
//   bench_soak [JOURNEYS]       (default 5)
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/Runner.h"
#include "engine/core/Time.h"
#include "scenes/Scenes.h"

namespace {
// A field of /proc/self/status in kilobytes (VmRSS, VmHWM).
long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::string(field).size() + 1);
  return 0;
}
}  // namespace

int main(int argc, char** argv) {
  const int journeys = argc > 1 ? std::max(1, std::atoi(argv[1])) : 5;
  scenes::RegisterAll();
  char tmpl[] = "/tmp/velmora-soak-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  const std::string dir = tmpl;
  const std::string script = dir + "/journey.txt";
  std::ofstream(script) << "wait-scene StaffRoll\nwait-scene TitleScene\nwait 120\n";
  std::printf("before the first journey: rss %ld MB\n", StatusKb("VmRSS:") / 1024);
  int failed = 0;
  for (int i = 1; i <= journeys; ++i) {
    std::string error;
    auto options = velmora::ParseOptions({"--headless", "--autoplay", "--input", script, "--data-dir",
                                          dir + "/data" + std::to_string(i), "--frame-report"},
                                         error);
    if (!options) {
      std::fprintf(stderr, "bench_soak: %s\n", error.c_str());
      return 2;
    }
    std::fflush(stdout);
    int code = velmora::Run(*options);
    failed |= code;
    std::printf("journey %d: exit %d; rss %ld MB, peak rss %ld MB\n", i, code, StatusKb("VmRSS:") / 1024,
                StatusKb("VmHWM:") / 1024);
    std::fflush(stdout);
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return failed ? 1 : 0;
}
