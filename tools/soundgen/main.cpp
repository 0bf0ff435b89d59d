// velmora_soundgen OUTDIR [STAMP]: synthesises every clip of the game into OUTDIR/<name>.wav.
// The build runs it; it exits with 1 (naming the clip) when a clip cannot be made or written,
// and touches STAMP when all are written.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "soundgen/Recipes.h"
#include "soundgen/Wav.h"

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: velmora_soundgen OUTDIR [STAMP]\n");
    return 2;
  }
  std::filesystem::path dir = argv[1];
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  for (const soundgen::Recipe& r : soundgen::Recipes()) {
    soundgen::Buffer samples;
    std::string error;
    if (!soundgen::Render(r, samples, error)) {
      std::fprintf(stderr, "velmora_soundgen: %s: %s\n", r.name.c_str(), error.c_str());
      return 1;
    }
    std::string path = (dir / (r.name + ".wav")).string();
    if (!soundgen::WriteWav(path, samples)) {
      std::fprintf(stderr, "velmora_soundgen: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  if (argc > 2) std::ofstream(argv[2]) << "ok\n";
  return 0;
}
