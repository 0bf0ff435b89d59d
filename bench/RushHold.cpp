#include "bench/RushHold.h"

#include <SDL2/SDL_timer.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/FrameReport.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/platform/CommandLine.h"
#include "engine/render/RenderSystem.h"

namespace bench {
namespace {

bool& Enabled() {
  static bool on = false;
  return on;
}
// Whether the frame report covers only the held rush (from its settled frames on).
bool& ReportRushOnly() {
  static bool on = false;
  return on;
}

// Frames held before the measured ones (the trail ring fills, the rush's pictures are rasterised
// at their sizes), and the frames measured.
constexpr int kSettleFrames = 60;
constexpr int kMeasuredFrames = 600;

// The kept object's component: waits for the heroine's turn, then holds the rush. Once it has
// settled it says so on the standard output ("bench: the rush is held", where the page's
// benchmark starts its trace) and measures the frames' intervals and drawing, reported after
// kMeasuredFrames frames ("bench: held rush, ...").
class RushHolder : public engine::Component {
 public:
  void Update() override {
    auto* battle = engine::FindObjectOfType<BattleMain>();
    if (!battle) return;
    if (!held_) {
      if (battle->StageStatus != STAGE_STATUS::PLAYER_TURN) return;
      StartRush(*battle);
      engine::Input::FeedPointerDown(Screen({0, 0, 0}));
      held_ = true;
      return;
    }
    Measure();
    engine::Input::FeedPointerMove(Screen(NextStroke(*battle, x_)));
    if (heldFrames_ == kSettleFrames && ReportRushOnly()) velmora::RestartFrameReport();
  }

 private:
  static engine::Vector2 Screen(engine::Vector3 world) {
    engine::Vector3 p = engine::Camera::MainWorldToScreen(world);
    return {p.x, p.y};
  }
  // Each frame's interval since the one before and the drawing of the frame before (this runs
  // before the frame is drawn).
  void Measure() {
    const Uint64 now = SDL_GetPerformanceCounter();
    const double frequency = static_cast<double>(SDL_GetPerformanceFrequency());
    ++heldFrames_;
    if (heldFrames_ == kSettleFrames) {
      std::printf("bench: the rush is held\n");
      std::fflush(stdout);
    } else if (heldFrames_ > kSettleFrames && heldFrames_ <= kSettleFrames + kMeasuredFrames) {
      samples_.intervals.push_back(static_cast<double>(now - last_) / frequency);
      const engine::RenderSystem* renderer = engine::RenderSystem::Current();
      samples_.draw.push_back(renderer ? renderer->stats().lastDrawSeconds : 0);
      // The share of the frame drawn again (where the engine draws a window's frames itself).
      if (renderer && renderer->windowed() && renderer->drawsInSoftware())
        again_.push_back(static_cast<double>(renderer->stats().pixelsDrawnAgain) /
                         std::max(1.0, double(renderer->outputWidth()) * double(renderer->outputHeight())) / 10);
      if (heldFrames_ == kSettleFrames + kMeasuredFrames) Report();
    }
    last_ = now;
  }

  void Report() const {
    double total = 0;
    for (double d : samples_.intervals) total += d;
    const auto& i = samples_.intervals;
    const auto& d = samples_.draw;
    std::printf(
        "bench: held rush, %zu frames: %.1f frames/s; interval p50 %.2f ms, p99 %.2f ms, max %.2f ms; "
        "draw p50 %.2f ms, p99 %.2f ms, max %.2f ms%s\n",
        i.size(), total > 0 ? static_cast<double>(i.size()) / total : 0.0, velmora::PercentileMs(i, 0.5),
        velmora::PercentileMs(i, 0.99), velmora::PercentileMs(i, 1), velmora::PercentileMs(d, 0.5),
        velmora::PercentileMs(d, 0.99), velmora::PercentileMs(d, 1), Again().c_str());
    std::fflush(stdout);
  }

  // ", frame drawn again p50 N %, p99 M %", where the frame is drawn again in part.
  [[nodiscard]] std::string Again() const {
    if (again_.empty()) return {};
    char text[96];
    // Kept as tenths of the share, so that PercentileMs (seconds to milliseconds) gives the per cent.
    std::snprintf(text, sizeof text, ", frame drawn again p50 %.0f %%, p99 %.0f %%", velmora::PercentileMs(again_, 0.5),
                  velmora::PercentileMs(again_, 0.99));
    return text;
  }

  bool held_ = false;
  std::vector<double> again_;
  float x_ = 0;
  int heldFrames_ = 0;
  Uint64 last_ = 0;
  velmora::FrameSamples samples_;
};

}  // namespace

void StartRush(BattleMain& battle) {
  battle.PlayerStatus = P_TURN::PLAYER_OUHUKU;
  battle.piyo_flg = true;
  battle.PlayerRStatus = PlayerRush_Status::P_RUSH_SWIPE;
  battle.EnemyCaputureSet();
}

engine::Vector3 NextStroke(BattleMain& battle, float& x) {
  x = x > 0 ? -70.0f : 70.0f;  // alternate strokes: one slap a frame
  battle.EnemyHitPoint = 1e6f;
  if (battle.GageAnime->GetCurrentAnimatorStateInfo(0).normalizedTime > 0.9f) battle.GageAnime->Play("RushTurn", 0, 0);
  return {x, 0, 0};
}

void RegisterRushHold() {
  engine::CommandLine::AddFlag("--hold-rush", "benchmarks: start the heroine's rush in the duel and hold it",
                               [] { Enabled() = true; });
  engine::CommandLine::AddFlag("--report-held-rush",
                               "benchmarks: the frame report covers only the held rush (from its 61st frame)",
                               [] { ReportRushOnly() = true; });
  engine::SceneManager::AddLoadedListener([](const engine::Scene&, engine::LoadSceneMode) {
    if (!Enabled() || !engine::Engine::Current() || engine::FindObjectOfType<RushHolder>()) return;
    engine::GameObject* go = engine::GameObject::Create("RushHolder");
    go->AddComponent<RushHolder>();
    engine::DontDestroyOnLoad(go);
  });
}

}  // namespace bench
