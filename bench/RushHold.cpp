#include "bench/RushHold.h"

#include "app/FrameReport.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Input.h"
#include "engine/platform/CommandLine.h"

namespace bench {
namespace {

bool& Enabled() {
  static bool on = false;
  return on;
}
// Whether the frame report covers only the held rush.
bool& ReportRushOnly() {
  static bool on = false;
  return on;
}
// Frames of the rush before its report starts: the trail ring fills meanwhile.
constexpr int kRushWarmUp = 60;

// The kept object's component: waits for the heroine's turn, then holds the rush.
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
    engine::Input::FeedPointerMove(Screen(NextStroke(*battle, x_)));
    if (++heldFrames_ == kRushWarmUp && ReportRushOnly()) velmora::RestartFrameReport();
  }

 private:
  static engine::Vector2 Screen(engine::Vector3 world) {
    engine::Vector3 p = engine::Camera::MainWorldToScreen(world);
    return {p.x, p.y};
  }
  bool held_ = false;
  int heldFrames_ = 0;
  float x_ = 0;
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
