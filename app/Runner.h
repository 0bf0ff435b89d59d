#pragma once
// The command line of velmora and the frame loop of the headless runner.
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace velmora {

/// What the command line asked for.
struct RunOptions {
  bool headless = false;
  bool help = false;
  /// Opens the window full screen.
  bool fullscreen = false;
  /// What draws the window's frames: "auto", "software" or "sdl" (empty: VELMORA_RENDERER, else auto).
  std::string renderer;
  /// Display language to store before the game starts (0 to 5 as the title's menu), or -1.
  int language = -1;
  std::optional<long long> frames;
  std::string untilScene;
  uint32_t seed = 1;
  std::string dataDir;
  std::string platform = "desktop";
  std::string systemLanguage;
  std::string inputFile;
  std::string traceFile;
  /// Scene to open first (StartUp when empty).
  std::string scene;
  /// Pictures to take: frame number (1 is the first frame) and file.
  std::vector<std::pair<long long, std::string>> screenshots;
  std::vector<std::string> gameFlags;
  /// Print the frame timings at the end of the run.
  bool frameReport = false;
  /// Headless: draw every frame off-screen (as a window does), for measuring the drawing.
  bool drawEveryFrame = false;
  /// Print when the first frame and the title were shown (for the start benchmark).
  bool startReport = false;
  /// Show every log line on the terminal, not only warnings and errors.
  bool verbose = false;
  /// Print a summary of the run at its end (scenes, duels, score, where the files are).
  bool summary = false;
  /// Window: game frames stepped per displayed frame, each of the fixed 1/60 s (fast runs for
  /// tests); 1 steps one frame of the time that passed.
  int stepsPerFrame = 1;
};

/// Parses argv; on a bad option returns nullopt and sets error to a message naming it.
std::optional<RunOptions> ParseOptions(const std::vector<std::string>& args, std::string& error);
/// The --help text.
std::string UsageText();
/// Runs the game; returns the process exit code.
int Run(const RunOptions& options);
/// The program: parses the command line (after the scenes and their options are registered),
/// prints the help or an error, or runs the game; returns the exit code.
int Main(int argc, char** argv);

}  // namespace velmora
