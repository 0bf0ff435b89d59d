// velmora: the game window, or the headless runner with --headless.
#include "app/Runner.h"
#include "scenes/Scenes.h"

int main(int argc, char** argv) {
  scenes::RegisterAll();
  return velmora::Main(argc, argv);
}
