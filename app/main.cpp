// velmora: the game window, or the headless runner with --headless.
#include <cstdio>
#include <string>
#include <vector>

#include "app/Runner.h"
#include "scenes/Scenes.h"

int main(int argc, char** argv) {
  scenes::RegisterAll();
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = velmora::ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(velmora::UsageText().c_str(), stdout);
    return 0;
  }
  return velmora::Run(*options);
}
