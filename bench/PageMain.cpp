// The game with the benchmarks' options (--hold-rush): the web build's velmora_bench_page
// (build-web/bench-site/), measured by tests/web/bench.js, and the desktop's bench/velmora_bench
// (the held rush in the window).
#include "app/Runner.h"
#include "bench/RushHold.h"
#include "scenes/Scenes.h"

int main(int argc, char** argv) {
  scenes::RegisterAll();
  bench::RegisterRushHold();
  return velmora::Main(argc, argv);
}
