#include "app/Runner.h"

#include <SDL2/SDL.h>
#include <malloc.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <climits>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

#include "app/DataDirLock.h"
#include "app/DesktopSession.h"
#include "app/FrameReport.h"
#include "app/InputScript.h"
#include "app/RunSummary.h"
#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/FrameLoop.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/Storage.h"
#include "engine/platform/cloud/CloudClient.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Window.h"
#include "engine/ui/Font.h"
#include "scenes/Scenes.h"

namespace velmora {
namespace {
template <class T>
bool ParseNumber(const std::string& s, T& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
constexpr long long kDefaultFrames = 600;
// The title's language menu, in its order (the stored "LanguageData").
constexpr const char* kLanguages[] = {"ja", "en", "zh-Hant", "zh-Hans", "ko", "fr"};
constexpr long long kUntilSceneLimit = 60LL * 60 * 30;  // half an hour of frames
// Seconds before a window frame is due that the loop stops sleeping and waits it out (a sleep
// may overshoot by about this much on a busy machine).
constexpr double kWakeMargin = 0.0015;
// Monotonic nanoseconds (the clock a parent process can compare with its own).
long long MonotonicNs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<long long>(ts.tv_sec) * 1000000000LL + ts.tv_nsec;
}
// When the program's static data was set up, just before main.
const long long kLoadedNs = MonotonicNs();
void ReportStartMark(const char* what, long long frame) {
  long long now = MonotonicNs();
  std::printf("start: %s at %.1f ms after load, frame %lld (monotonic %lld ns)\n", what,
              static_cast<double>(now - kLoadedNs) / 1e6, frame, now);
  std::fflush(stdout);
}
}  // namespace

std::string UsageText() {
  std::string text =
      "Usage: velmora [--headless] [options]\n"
      "\n"
      "Options:\n"
      "  (no options)              open the game window\n"
      "  --headless                run the frames without a window (fixed step of 1/60 s)\n"
      "  --fullscreen              open the window full screen (F11 or Alt+Enter switches back)\n"
      "  --renderer auto|software|sdl  window: draw with the engine on the processor (software) or\n"
      "                            with SDL's renderer (sdl, a GPU's GL); auto takes software where\n"
      "                            the GL draws on the processor (default: $VELMORA_RENDERER or auto)\n"
      "  --lang ja|en|zh-Hant|zh-Hans|ko|fr  store the display language, as the title's menu does\n"
      "  --frames N                stop after N frames\n"
      "  --until-scene NAME        stop when that scene becomes active (exit 3 if it never does)\n"
      "  --seed S                  seed of the random source (default 1)\n"
      "  --data-dir DIR            where settings and saves live (default $XDG_DATA_HOME/velmora)\n"
      "  --platform desktop|android  run the desktop or the Android paths\n"
      "  --system-language TAG     the device language (ja, en, fr, ko, zh-Hans, zh-Hant, ...)\n"
      "  --input FILE              play an input script (wait, wait-scene, wait-object, wait-gone,\n"
      "                            down, move, up, tap, swipe, key)\n"
      "  --trace FILE              write JSON lines of what happened\n"
      "  --screenshot FRAME:FILE   write a picture of that frame (PNG, or JPEG for .jpg); repeatable\n"
      "  --scene NAME              open that scene first instead of StartUp (engine checks)\n"
      "  --frame-report            print frame timings at the end (rate, work, update and draw per\n"
      "                            frame) and the renderer's counters\n"
      "  --draw-every-frame        headless: draw every frame off-screen, as a window would\n"
      "  --start-report            print when the first frame and the title were shown\n"
      "  --verbose                 show every log line on the terminal (default: warnings and errors;\n"
      "                            every line goes to DATA_DIR/velmora.log and the trace)\n"
      "  --summary                 print the run's scenes, duels, score and files at its end\n"
      "  --steps-per-frame N       window: step N frames of 1/60 s per frame shown (fast runs)\n"
      "  --help                    this text\n";
  for (auto& f : engine::CommandLine::Flags()) {
    std::string name = "  " + f.name + (f.takesValue() ? " " + f.valueName : "");
    name.resize(std::max<size_t>(name.size() + 2, 28), ' ');
    text += name + f.help + "\n";
  }
  return text;
}

std::optional<RunOptions> ParseOptions(const std::vector<std::string>& args, std::string& error) {
  RunOptions o;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    auto value = [&](std::string& out) {
      if (i + 1 >= args.size()) {
        error = "option " + a + " needs a value";
        return false;
      }
      out = args[++i];
      return true;
    };
    std::string v;
    if (a == "--headless")
      o.headless = true;
    else if (a == "--frame-report")
      o.frameReport = true;
    else if (a == "--draw-every-frame")
      o.drawEveryFrame = true;
    else if (a == "--start-report")
      o.startReport = true;
    else if (a == "--verbose")
      o.verbose = true;
    else if (a == "--summary")
      o.summary = true;
    else if (a == "--help" || a == "-h")
      o.help = true;
    else if (a == "--fullscreen")
      o.fullscreen = true;
    else if (a == "--lang") {
      if (!value(v)) return std::nullopt;
      for (int n = 0; n < 6; ++n)
        if (v == kLanguages[n]) o.language = n;
      if (o.language < 0)
        return error = "option --lang takes ja, en, zh-Hant, zh-Hans, ko or fr, got '" + v + "'", std::nullopt;
    } else if (a == "--renderer") {
      if (!value(o.renderer)) return std::nullopt;
      if (o.renderer != "auto" && o.renderer != "software" && o.renderer != "sdl")
        return error = "option --renderer takes auto, software or sdl, got '" + o.renderer + "'", std::nullopt;
    } else if (a == "--frames") {
      long long n = 0;
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, n) || n < 0) return error = "option --frames needs a count, got '" + v + "'", std::nullopt;
      o.frames = n;
    } else if (a == "--steps-per-frame") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.stepsPerFrame) || o.stepsPerFrame < 1 || o.stepsPerFrame > 1000)
        return error = "option --steps-per-frame needs a count from 1 to 1000, got '" + v + "'", std::nullopt;
    } else if (a == "--until-scene") {
      if (!value(o.untilScene)) return std::nullopt;
    } else if (a == "--seed") {
      if (!value(v)) return std::nullopt;
      if (!ParseNumber(v, o.seed))
        return error = "option --seed needs an unsigned number, got '" + v + "'", std::nullopt;
    } else if (a == "--data-dir") {
      if (!value(o.dataDir)) return std::nullopt;
    } else if (a == "--platform") {
      if (!value(o.platform)) return std::nullopt;
      if (o.platform != "desktop" && o.platform != "android")
        return error = "option --platform takes desktop or android, got '" + o.platform + "'", std::nullopt;
    } else if (a == "--system-language") {
      if (!value(o.systemLanguage)) return std::nullopt;
    } else if (a == "--input") {
      if (!value(o.inputFile)) return std::nullopt;
    } else if (a == "--trace") {
      if (!value(o.traceFile)) return std::nullopt;
    } else if (a == "--screenshot") {
      if (!value(v)) return std::nullopt;
      size_t colon = v.find(':');
      long long frame = 0;
      if (colon == std::string::npos || !ParseNumber(v.substr(0, colon), frame) || frame < 1 || colon + 1 >= v.size())
        return error = "option --screenshot needs FRAME:FILE with a frame number from 1, got '" + v + "'", std::nullopt;
      o.screenshots.emplace_back(frame, v.substr(colon + 1));
    } else if (a == "--scene") {
      if (!value(o.scene)) return std::nullopt;
    } else if (const auto* flag = engine::CommandLine::Find(a)) {
      if (!flag->takesValue()) {
        o.gameFlags.push_back(a);
      } else {
        if (!value(v)) return std::nullopt;
        o.gameFlags.push_back(a + "=" + v);
      }
    } else {
      error = "unknown option " + a + " (see --help)";
      return std::nullopt;
    }
  }
  return o;
}

namespace {
// An installed game keeps its assets in ../share/velmora/assets beside its binary (the built
// sounds already laid in); a game run from its build tree uses the source and overlay folders.
void UseInstalledAssets() {
  char exe[4096];
  ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
  if (n <= 0) return;
  std::error_code ec;
  auto dir = std::filesystem::path(std::string(exe, static_cast<size_t>(n))).parent_path();
  auto installed = dir.parent_path() / "share" / "velmora" / "assets";
  if (!std::filesystem::is_directory(installed / "anim", ec)) return;
  engine::Application::SetAssetPath(installed.string());
  engine::Application::SetAssetOverlayPath("");
}

// Every log line goes to the run's log file in the data directory, beside those of the last runs
// (the terminal shows warnings and errors, or every line with --verbose).
void StartRunLog(const std::string& dataDir) {
  std::string path = dataDir + "/velmora.log";
  if (!engine::Log::OpenFile(path)) engine::Log::Warning("cannot write the log file " + path);
}

// SIGTERM and SIGINT end a headless run the way closing the window ends a windowed one: the frame
// under way finishes, then the quit path runs. (A window gets them from SDL as a quit event.) A
// second signal while quitting ends the process at once.
class StopSignals {
 public:
  explicit StopSignals(bool install) {
    received_ = 0;
    if (!install) return;
    struct sigaction action {};
    action.sa_handler = [](int sig) { received_ = sig; };
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART | SA_RESETHAND;
    for (int sig : {SIGTERM, SIGINT}) installed_ |= sigaction(sig, &action, nullptr) == 0;
  }
  ~StopSignals() {
    if (!installed_) return;
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGINT, SIG_DFL);
  }
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;
  /// The signal that asked the run to stop, or 0.
  [[nodiscard]] static int received() { return received_; }

 private:
  static inline volatile std::sig_atomic_t received_ = 0;
  bool installed_ = false;
};

// Opens the trace file; a file that cannot be written ends the run before it starts.
bool OpenTrace(const std::string& file) {
  std::string error;
  if (file.empty() || engine::Trace::Open(file, &error)) return true;
  std::fprintf(stderr, "velmora: cannot write trace %s: %s\n", file.c_str(), error.c_str());
  return false;
}

// Closes the trace file; a trace that lost lines makes a run that went well fail with 2.
int CloseTrace(const std::string& file, int exitCode) {
  engine::Trace::Close();
  if (file.empty() || engine::Trace::WriteError().empty()) return exitCode;
  std::fprintf(stderr, "velmora: the trace %s is incomplete: %s\n", file.c_str(), engine::Trace::WriteError().c_str());
  return exitCode != 0 ? exitCode : 2;
}

// One game at a time on a data directory: false (said on stderr) when another game holds it. A
// lock that cannot be taken for another reason (a read-only directory) is logged and the game runs.
bool HoldDataDirectory(const DataDirLock& lock, const std::string& dataDir) {
  if (lock.busy()) {
    std::fprintf(stderr, "velmora: the game is already running on %s (%s); close it or use another --data-dir\n",
                 dataDir.c_str(), lock.problem().c_str());
    return false;
  }
  if (!lock.held()) engine::Log::Warning("cannot lock the data directory: " + lock.problem());
  return true;
}
// One run from its first frame to its end: everything the frames use lives here, since on the
// page the browser calls the frames after Run has returned (engine::FrameLoop).
class Session {
 public:
  Session(const RunOptions& o, std::string dataDir, std::unique_ptr<DataDirLock> lock,
          std::unique_ptr<engine::Window> window, std::unique_ptr<engine::RenderSystem> offscreen,
          std::vector<InputStep> steps)
      : o_(o),
        dataDir_(std::move(dataDir)),
        lock_(std::move(lock)),
        window_(std::move(window)),
        offscreen_(std::move(offscreen)),
        renderer_(window_ ? window_->renderer() : *offscreen_),
        stopSignals_(o.headless),
        player_(std::move(steps)) {
    using namespace engine;
    if (o_.summary) summary_.emplace();
    renderer_.Install(engine_);
    engine_.LoadSceneNow(o_.scene.empty() ? "StartUp" : o_.scene);
    if (window_) DesktopSession::Create();
    scripted_ = !o_.inputFile.empty();
    limit_ = o_.frames                ? *o_.frames
             : !o_.untilScene.empty() ? kUntilSceneLimit
             : scripted_              ? kUntilSceneLimit
             : window_                ? LLONG_MAX
                                      : kDefaultFrames;
    if (o_.frameReport) samples_.Reserve(static_cast<size_t>(std::min(limit_, 1LL << 20)));
    drawAll_ = renderer_.drawEveryFrame;
    frequency_ = static_cast<double>(SDL_GetPerformanceFrequency());
    last_ = SDL_GetPerformanceCounter();
  }

  /// One displayed frame (stepsPerFrame game frames); false when the run is over.
  bool Frame() {
    using namespace engine;
    const Uint64 frameStart = SDL_GetPerformanceCounter();
    const int steps = std::max(1, o_.stepsPerFrame);
    if (window_) window_->PollEvents(engine_);
    for (int i = 0; i < steps; ++i)
      if (!Step(steps, i == steps - 1)) return false;
    if (window_ && FrameLoop::blocking()) WaitForNextFrame(frameStart);
    return true;
  }

  // The window's frames start on an even beat of the target frame rate: slept until just before
  // the next beat and waited out to it, so that two frames lie one period apart, not a period
  // plus whatever a sleep overshoots. A frame that ends past its beat starts the beat again.
  void WaitForNextFrame(Uint64 frameStart) {
    using namespace engine;
    const double rate = Time::targetFrameRate > 0 ? Time::targetFrameRate : 60;
    const auto period = static_cast<Uint64>(frequency_ / rate);
    const auto margin = static_cast<Uint64>(frequency_ * kWakeMargin);
    if (beat_ == 0 || frameStart > beat_ + period) beat_ = frameStart;  // the first frame, or one that began late
    beat_ += period;
    // The last stretch is waited out awake: a yield could give the processor away for longer.
    for (Uint64 now = SDL_GetPerformanceCounter(); now < beat_; now = SDL_GetPerformanceCounter())
      if (beat_ - now > margin)
        SDL_Delay(
            std::max<Uint32>(1, static_cast<Uint32>(static_cast<double>(beat_ - now - margin) * 1000 / frequency_)));
  }

  /// The end of the run: reports, the quit path, the final trace line; the exit code.
  int Finish() {
    using namespace engine;
    int exitCode = 0;
    if (o_.frameReport) {
      PrintFrameReport(samples_, CountersSince(reportedFrom_, renderer_.stats()));
      std::printf("renderer: %s\n", renderer_.description().c_str());
    }
    for (auto& [frame, file] : o_.screenshots)
      if (frame > framesRun_) {
        Log::Error("screenshot " + file + " of frame " + std::to_string(frame) +
                   " was not taken: the run ended at frame " + std::to_string(framesRun_));
        captureFailed_ = true;
      }
    if (!o_.untilScene.empty() && !reached_ && SceneManager::GetActiveScene().name == o_.untilScene) reached_ = true;
    if (int sig = StopSignals::received()) {
      Log::Info(std::string("stopped by ") + (sig == SIGTERM ? "SIGTERM" : "SIGINT") + " at frame " +
                std::to_string(framesRun_) + ": quitting");
      exitCode = 128 + sig;
    } else if (const InputStep* s = player_.current()) {
      Trace::Emit("input_error", {{"line", s->line}, {"text", s->text}});
      std::fprintf(stderr, "velmora: input script line %d never completed: %s\n", s->line, s->text.c_str());
      exitCode = 3;
    } else if (!o_.untilScene.empty() && !reached_) {
      Log::Error("scene " + o_.untilScene + " was not reached");
      exitCode = 3;
    } else if (captureFailed_) {
      exitCode = 3;
    }
    engine_.BroadcastQuit();
    Trace::Emit("final", {{"scene", SceneManager::GetActiveScene().name},
                          {"settings", PlayerPrefs::Snapshot()},
                          {"state", Trace::State()}});
    if (summary_) std::fputs(summary_->Text(dataDir_, Log::filePath()).c_str(), stdout);
    return exitCode;
  }

 private:
  // One game frame; false when the run is over before it.
  bool Step(int steps, bool lastOfFrame) {
    using namespace engine;
    if (f_ >= limit_) return false;
    if (!o_.untilScene.empty() && SceneManager::GetActiveScene().name == o_.untilScene) {
      reached_ = true;
      return false;
    }
    if (scripted_ && !o_.frames && player_.finished()) return false;
    for (auto& [frame, file] : o_.screenshots)
      if (frame == f_ + 1) renderer_.RequestCapture(file, [this](bool ok) { captureFailed_ |= !ok; });
    float delta = 1.0f / 60.0f;
    Uint64 start = SDL_GetPerformanceCounter();
    // A window's frames take the time that passed, unless several are stepped per displayed
    // frame (a fast run for tests), which take the fixed step.
    if (window_ && f_ > 0 && steps == 1)
      delta = static_cast<float>(std::min(static_cast<double>(start - last_) / frequency_, 0.1));
    if (o_.frameReport && TakeFrameReportRestart()) {
      samples_.Clear();
      reportedFrom_ = renderer_.stats();
    }
    if (o_.frameReport && !samples_.work.empty())
      samples_.intervals.push_back(static_cast<double>(start - last_) / frequency_);
    last_ = start;
    player_.BeforeFrame();
    const long long drawnBefore = renderer_.stats().framesDrawn;
    // A scene loaded at the end of a frame is drawn from the next frame on.
    const bool titleDrawn = o_.startReport && !titleShown_ && SceneManager::GetActiveScene().name == "TitleScene";
    // Of several frames stepped per displayed frame, only the one shown is drawn.
    renderer_.drawEveryFrame = drawAll_ && lastOfFrame;
    engine_.Step(delta);
    renderer_.drawEveryFrame = drawAll_;
    ++framesRun_;
    if (window_ && lastOfFrame) window_->Present();
    if (o_.frameReport)
      samples_.Add(static_cast<double>(SDL_GetPerformanceCounter() - start) / frequency_,
                   renderer_.stats().framesDrawn != drawnBefore ? renderer_.stats().lastDrawSeconds : 0.0);
    if (o_.startReport) {
      if (framesRun_ == 1) ReportStartMark(window_ ? "first frame presented" : "first frame stepped", framesRun_);
      if (titleDrawn) {
        titleShown_ = true;
        ReportStartMark(window_ ? "title presented" : "title stepped", framesRun_);
      }
    }
    // The sound device opens once the first frame is on the screen.
    if (window_ && framesRun_ == 1) Audio::OpenPendingMixer();
    TraceWriteBacks();
    ++f_;
    return !(Application::quitRequested() || StopSignals::received());
  }

  // The saves written back to lasting storage since the last frame (the page's), traced once.
  void TraceWriteBacks() {
    const long long done = engine::Storage::writtenBack();
    if (done <= writtenBack_) return;
    writtenBack_ = done;
    engine::Trace::Emit("storage_flushed", {{"changes", done}, {"pending", !engine::Storage::flushed()}});
  }

  const RunOptions o_;
  const std::string dataDir_;
  long long writtenBack_ = 0;
  std::unique_ptr<DataDirLock> lock_;
  std::unique_ptr<engine::Window> window_;
  std::unique_ptr<engine::RenderSystem> offscreen_;
  engine::RenderSystem& renderer_;
  std::optional<RunSummary> summary_;
  StopSignals stopSignals_;
  engine::Engine engine_;
  InputPlayer player_;
  bool scripted_ = false;
  long long limit_ = 0;
  bool reached_ = false;
  bool captureFailed_ = false;
  long long framesRun_ = 0;
  long long f_ = 0;
  FrameSamples samples_;
  // The renderer's counters when the report's frames began.
  engine::RenderStats reportedFrom_;
  bool titleShown_ = false;
  bool drawAll_ = false;
  double frequency_ = 1;
  Uint64 last_ = 0;
  // When the next window frame is due (performance counter), 0 before the first.
  Uint64 beat_ = 0;
};
}  // namespace

int Run(const RunOptions& o) {
  using namespace engine;
#if defined(M_MMAP_THRESHOLD)
  // Pictures (up to 8 MB each) come and go as scenes change: they are mapped and unmapped on their
  // own, so that memory they leave goes back to the system rather than staying in the heap,
  // scattered between smaller blocks (glibc otherwise raises the threshold to the largest block
  // freed).
  mallopt(M_MMAP_THRESHOLD, 256 << 10);
#endif
  Log::SetConsoleLevel(o.verbose ? LogLevel::Info : LogLevel::Warning);
  UseInstalledAssets();
  std::vector<InputStep> steps;
  if (!o.inputFile.empty()) {
    auto text = ReadFileBounded(o.inputFile, 4u << 20);
    if (!text) {
      std::fprintf(stderr, "velmora: cannot read input script %s\n", o.inputFile.c_str());
      return 2;
    }
    std::string error;
    auto parsed = ParseInputScript(*text, error);
    if (!parsed) {
      std::fprintf(stderr, "velmora: %s\n", error.c_str());
      return 2;
    }
    steps = std::move(*parsed);
  }
  if (!OpenTrace(o.traceFile)) return 2;
  std::string dataDir = o.dataDir.empty() ? Application::DefaultDataPath() : o.dataDir;
  if (!MakeDirectories(dataDir)) Log::Error("cannot create the data directory " + dataDir);
  auto lock = std::make_unique<DataDirLock>(dataDir);
  if (!HoldDataDirectory(*lock, dataDir)) return 1;
  if (!o.scene.empty() && !SceneManager::Exists(o.scene)) {
    std::fprintf(stderr, "velmora: unknown scene %s\n", o.scene.c_str());
    return 2;
  }
  std::string fontError;
  if (!Font::CheckAvailable(fontError)) {
    std::fprintf(stderr, "velmora: %s\n", fontError.c_str());
    return 1;
  }
  std::unique_ptr<Window> window;
  std::unique_ptr<RenderSystem> offscreen;
  if (!o.headless) {
    std::string error;
    Window::Options options;
    options.fullscreen = o.fullscreen;
    options.renderer = o.renderer;
    window = Window::Open(options, error);
    if (!window) {
      std::fprintf(stderr,
                   "velmora: cannot open the game window: %s\nvelmora: use --headless to run without a window\n",
                   error.c_str());
      return 1;
    }
  } else {
    offscreen = RenderSystem::CreateOffscreen();
    if (!offscreen) {
      std::fprintf(stderr, "velmora: cannot create the off-screen renderer\n");
      return 1;
    }
  }
  if (o.drawEveryFrame) (window ? window->renderer() : *offscreen).drawEveryFrame = true;

  Application::SetPersistentDataPath(dataDir);
  StartRunLog(dataDir);
  Application::SetPlatform(o.platform == "android" ? RuntimePlatform::Android : RuntimePlatform::Desktop);
  Application::SetSystemLanguageTag(o.systemLanguage.empty() ? Application::LanguageTagFromLocale() : o.systemLanguage);
  Application::SetHasWindow(window != nullptr);
  Audio::UseSilent();
  if (window) Audio::UseMixerWhenNeeded();  // opened once the first frame is shown
  // A headless run's frames keep their fixed step whatever the disk's speed: the embedded cloud's
  // answers come in the frame after their requests.
  cloud::Settings().answersNextFrame = o.headless;
  Random::InitState(o.seed);
  PlayerPrefs::Load(dataDir);
  if (o.language >= 0) {
    PlayerPrefs::SetInt("LanguageData", o.language);
    PlayerPrefs::Save();
  }
  for (auto& f : o.gameFlags) {
    size_t eq = f.find('=');
    auto* flag = CommandLine::Find(f.substr(0, eq));
    if (flag && flag->takesValue() && eq != std::string::npos && !flag->onValue(f.substr(eq + 1))) {
      std::fprintf(stderr, "velmora: option %s does not take the value '%s'\n", flag->name.c_str(),
                   f.substr(eq + 1).c_str());
      Trace::Close();
      return 2;
    }
    if (flag && flag->onSet) flag->onSet();
  }

  // The trace and the log stay open until the run's end: on the page that comes after Run has
  // returned.
  auto session =
      std::make_shared<Session>(o, dataDir, std::move(lock), std::move(window), std::move(offscreen), std::move(steps));
  auto exitCode = std::make_shared<int>(0);
  FrameLoop::Run([session] { return session->Frame(); },
                 [session, exitCode, traceFile = o.traceFile]() mutable {
                   *exitCode = session->Finish();
                   session.reset();  // the engine goes before the trace closes
                   *exitCode = CloseTrace(traceFile, *exitCode);
                   if (!FrameLoop::blocking()) Log::Info("the run ended with exit code " + std::to_string(*exitCode));
                   Log::CloseFile();
                 });
  return *exitCode;
}

int Main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string error;
  auto options = ParseOptions(args, error);
  if (!options) {
    std::fprintf(stderr, "velmora: %s\n", error.c_str());
    return 2;
  }
  if (options->help) {
    std::fputs(UsageText().c_str(), stdout);
    return 0;
  }
  return Run(*options);
}

}  // namespace velmora
