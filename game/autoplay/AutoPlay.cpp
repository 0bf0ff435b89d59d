/*
 * Plays the game through pointer input. Command-line options set static switches, and a scene-load
 * listener creates one bot object that outlives scene changes. In a frame, Update plays one queued
 * step or counts down a pause; once both are used up it looks at the game and lets the duel,
 * loading or story planner queue new steps. Planners never send input themselves: Feed does, and
 * it records whether the pointer is down and where, which the planners then rely on. Positions in
 * a plan are therefore those of the moment it was made, and a scene change discards it.
 */
#include "autoplay/AutoPlay.h"

#include <algorithm>
#include <cctype>
#include <charconv>

#include "battle/BattleMain.h"
#include "battle/ShareButtons.h"
#include "core/PublicValeSc.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/platform/CommandLine.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"

using engine::GameObject;
using engine::Vector3;

namespace {
// Turns seconds of animation into frames at 60 a second, the unit in which RivalTurn times its
// guard.
constexpr float kFrame = 1.0f / 60;

// Only the text is lowered, so the word must be given in lower case: "watch" is found in
// "Watch_BTN", but "Watch" would not be.
bool ContainsWord(std::string text, const char* word) {
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text.find(word) != std::string::npos;
}

// An active button (or other control) whose name or tag contains one of the words.
GameObject* FindControl(std::initializer_list<const char*> words) {
  // The first matching control in the engine's order wins; the order of the words gives no
  // priority.
  for (auto* s : engine::FindObjectsOfType<engine::Selectable>()) {
    if (!s->IsInteractable()) continue;
    for (const char* w : words)
      if (ContainsWord(s->gameObject()->name, w) || ContainsWord(s->gameObject()->tag, w)) return s->gameObject();
  }
  return nullptr;
}

// Whether a press at the world point would land on a control.
bool OnControl(Vector3 world) {
  auto* es = engine::EventSystem::current();
  // With no event system nothing can catch a press, so the point counts as free.
  if (!es) return false;
  Vector3 s = engine::Camera::MainWorldToScreen(world);
  for (auto& hit : es->RaycastAll({s.x, s.y}))
    if (hit.gameObject && hit.gameObject->GetComponentInParent<engine::Selectable>()) return true;
  return false;
}

// Seconds left in the rival's current motion.
float MotionLeft(const BattleMain& b) {
  // Example: a 2 s motion a quarter played at a combined speed of 1.5 has 0.75 * 2 / 1.5 = 1 s
  // left. A missing or stopped animator gives 0, which RivalTurn takes as a motion about to end,
  // and a motion played past its end gives a negative number.
  if (!b.EnemyAnimator) return 0;
  auto info = b.EnemyAnimator->GetCurrentAnimatorStateInfo(0);
  float rate = b.EnemyAnimator->speed * info.speed;
  return rate > 0 ? (1 - info.normalizedTime) * info.length / rate : 0;
}
}  // namespace

void AutoPlay::RegisterCommandLine() {
  engine::CommandLine::AddFlag("--autoplay", "a bot plays the game (story, loading and duels)", [] { Enabled = true; });
  engine::CommandLine::AddOption("--autoplay-skill", "N", "the bot's accuracy from 0 to 100 (default 100)",
                                 [](const std::string& v) {
                                   int n = -1;
                                   // The number must fill the whole argument: "50x" stops before
                                   // the end and is refused, as is an empty text. A refused value
                                   // leaves the setting as it was.
                                   auto r = std::from_chars(v.data(), v.data() + v.size(), n);
                                   if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 0 || n > 100)
                                     return false;
                                   Skill = n;
                                   return true;
                                 });
  engine::CommandLine::AddOption("--autoplay-lose", "STAGE", "the bot loses its first duel at that stage (1 to 5)",
                                 [](const std::string& v) {
                                   int n = -1;
                                   auto r = std::from_chars(v.data(), v.data() + v.size(), n);
                                   if (r.ec != std::errc() || r.ptr != v.data() + v.size() || n < 1 || n > 5)
                                     return false;
                                   LoseStage = n;
                                   return true;
                                 });
  // Guards against a second listener if the options are registered again. The listener is added
  // whether or not the bot is enabled, since EnsureBot checks that itself.
  static bool listening = false;
  if (!listening) {
    listening = true;
    engine::SceneManager::AddLoadedListener([](const engine::Scene&, engine::LoadSceneMode) { EnsureBot(); });
  }
}

void AutoPlay::EnsureBot() {
  if (!Enabled || !engine::Engine::Current() || engine::FindObjectOfType<AutoPlay>()) return;
  GameObject* go = GameObject::Create("AutoPlay");
  go->AddComponent<AutoPlay>();
  engine::DontDestroyOnLoad(go);
}

void AutoPlay::Awake() {
  // Seeded from a copy of the game's generator: runs repeat, and the game's own numbers stay untouched.
  std::mt19937 game = engine::Random::gen();
  rng_.seed(game());
  engine::Log::Info("AutoPlay: playing with skill " + std::to_string(Skill));
}

float AutoPlay::Uniform(float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng_); }
float AutoPlay::Normal(float sigma) { return std::normal_distribution<float>(0, sigma)(rng_); }
// A share of p of the draws: Chance(0.25f) comes true about one time in four.
bool AutoPlay::Chance(float p) { return Uniform(0, 1) < p; }

// Turns a step's world point into screen coordinates when the step is played, so a camera that
// moved since planning is taken into account.
void AutoPlay::Feed(const Step& s) {
  Vector3 p = engine::Camera::MainWorldToScreen(s.at);
  engine::Vector2 screen{p.x, p.y};
  switch (s.kind) {
    case Step::Down:
      engine::Input::FeedPointerDown(screen);
      held_ = true;
      break;
    case Step::Move: engine::Input::FeedPointerMove(screen); break;
    case Step::Up:
      engine::Input::FeedPointerUp(screen);
      held_ = false;
      break;
    case Step::Wait: break;
  }
  // A Wait carries the position known when it was queued, which is older than the steps queued
  // before it. Storing it would move at_ back to where the pointer was before the stroke.
  if (s.kind != Step::Wait) at_ = s.at;
}

// Press and release are separate steps, so the game sees the pointer down for a frame before it
// goes up.
void AutoPlay::Tap(Vector3 at) {
  plan_.push_back({Step::Down, at});
  plan_.push_back({Step::Up, at});
}

// The last move already lies on the end point, so the release adds no travel. With 3 frames the
// moves stand at 1/3, 2/3 and 3/3 of the way, and the swipe takes five steps in all.
void AutoPlay::Swipe(Vector3 from, Vector3 to, int frames) {
  plan_.push_back({Step::Down, from});
  for (int i = 1; i <= frames; ++i)
    plan_.push_back({Step::Move, from + (to - from) * (static_cast<float>(i) / static_cast<float>(frames))});
  plan_.push_back({Step::Up, to});
}

void AutoPlay::Wait(int frames) {
  for (int i = 0; i < frames; ++i) plan_.push_back({Step::Wait, at_});
}

// held_ tells what has been played, not what is queued, so this belongs at the start of a plan,
// before a new Down is queued.
void AutoPlay::ReleaseIfHeld() {
  if (held_) plan_.push_back({Step::Up, at_});
}

// Looks for a name first, then a tag. When neither is found it queues nothing and returns false,
// so the caller can choose another action.
bool AutoPlay::TapObject(const std::string& nameOrTag) {
  GameObject* go = GameObject::Find(nameOrTag);
  if (!go) go = GameObject::FindWithTag(nameOrTag);
  if (!go) return false;
  ReleaseIfHeld();
  Tap(go->transform()->position());
  return true;
}

void AutoPlay::Update() {
  std::string scene = engine::SceneManager::GetActiveScene().name;
  if (scene != scene_) {
    scene_ = scene;
    // The queued points belong to the old screen. The release is fed at once instead of queued, so
    // the new scene does not begin with a pointer still down.
    plan_.clear();
    if (held_) Feed({Step::Up, at_});
    shareDecided_ = shared_ = false;
    scriptTaps_ = 0;
    // Reaching this scene marks the deliberate loss as done, and Battle plays the following duels
    // in earnest.
    if (scene == "DemoMainContinue") givenAway_ = true;
    idle_ = 30;  // a person looks at a new screen before acting
  }
  // The plan goes before the pause, so an idle_ set together with a tap starts counting only after
  // the tap has been played.
  if (!plan_.empty()) {
    Step s = plan_.front();
    plan_.pop_front();
    Feed(s);
    return;
  }
  if (idle_ > 0) {
    --idle_;
    return;
  }
  // A running duel is recognised by its object, whatever the scene is called, so this comes before
  // the checks on scene names.
  if (auto* b = engine::FindObjectOfType<BattleMain>()) {
    Battle(*b);
    return;
  }
  if (scene == "StartUp" || scene == "AdRewordMovie") return;  // these move on by themselves
  if (scene == "Loading") {
    Loading();
    return;
  }
  Story(scene);
}

// ---- story, title and loading ----

void AutoPlay::Story(const std::string& scene) {
  if (scene == "TitleScene") {
    // The review request is answered before the start button is tried; the start button gets its
    // turn on a later look.
    if (TapObject("ReviewPostpone")) {
      idle_ = 30;
      return;
    }
    if (!TapObject("Start_BTN"))
      idle_ = 30;
    else
      idle_ = 60;
    return;
  }
  // At least two script taps must come first, and the count restarts at zero, so a button that
  // stays on screen is not pressed on each look.
  if (GameObject* cont = GameObject::FindWithTag("Continue_BTN"); cont && scriptTaps_ >= 2) {
    TapObject("Continue_BTN");
    idle_ = 40;
    scriptTaps_ = 0;
    return;
  }
  if (scene == "DemoMainTeaBreak" && GameObject::FindWithTag("End_BTN") && scriptTaps_ >= 6) {
    TapObject("End_BTN");
    idle_ = 30;
    return;
  }
  // Tap where no control is: it hurries the typing and, once the script has ended, advances.
  for (Vector3 spot : {Vector3{0, 200, 0}, Vector3{0, -300, 0}, Vector3{-350, 0, 0}, Vector3{350, 500, 0}})
    if (!OnControl(spot)) {
      Tap(spot);
      break;
    }
  // Counted even when each spot is covered by a control, so the button branches above can still be
  // reached.
  ++scriptTaps_;
  idle_ = 20;
}

void AutoPlay::Loading() {
  // An offered video is preferred to a retry. With neither on screen, the scene is looked at again
  // after ten frames.
  if (GameObject* watch = FindControl({"watch", "movie", "video", "yes"})) {
    ReleaseIfHeld();
    Tap(watch->transform()->position());
    idle_ = 90;
    return;
  }
  if (GameObject* retry = FindControl({"noload", "retry", "ok"})) {
    Tap(retry->transform()->position());
    idle_ = 60;
    return;
  }
  idle_ = 10;
}

// ---- the duel ----

void AutoPlay::Battle(BattleMain& b) {
  // The duel given away: no slap, no guard, only the leave button once it is lost.
  if (LoseStage > 0 && !givenAway_ && b.Pvc && b.Pvc->StageCount + 1 == LoseStage) {
    if (b.StageStatus == STAGE_STATUS::GAME_ENDWAIT_LOSE || b.StageStatus == STAGE_STATUS::GAME_ENDWAIT) {
      Decided(b);
    } else {
      ReleaseIfHeld();
    }
    return;
  }
  switch (b.StageStatus) {
    case STAGE_STATUS::PLAYER_TURN: HeroineTurn(b); break;
    case STAGE_STATUS::ENEMY_TURN: RivalTurn(b); break;
    case STAGE_STATUS::GAME_ENDWAIT_WIN:
    case STAGE_STATUS::GAME_ENDWAIT_LOSE:
    case STAGE_STATUS::GAME_ENDWAIT: Decided(b); break;
    default:
      if (held_) plan_.push_back({Step::Up, at_});
      break;
  }
}

// Queues one action for the current phase of her turn. Skill becomes a fraction from 0 to 1, and
// (1 - skill) widens the errors, lengthens the waits and raises the chance of a weak stroke.
void AutoPlay::HeroineTurn(BattleMain& b) {
  const float skill = static_cast<float>(Skill) / 100;
  if (!b.Lsc) return;
  // Where the rival's cheek is now, as a player sees it; the battle's own lines are its samplers'.
  const LineCalculateSc::Positions lines = b.Lsc->Calculate(b.Critical_length);
  Vector3 critical = (lines.Critical_Start_Position + lines.Critical_End_Position) / 2;
  Vector3 face = lines.CaputurePosition;
  switch (b.PlayerStatus) {
    case P_TURN::PLAYER_NOTOUCH: {
      // The release is played by itself first; the next look then aims at where the cheek is by
      // that time.
      if (held_) {
        plan_.push_back({Step::Up, at_});
        return;
      }
      // Aim through the critical spot, with an error that grows as the skill falls.
      float reach = std::abs(lines.Critical_End_Position.y - lines.Critical_Start_Position.y) / 2;
      // With a reach of 40 the error's spread is 36 units at full skill, 91 at skill 50 and 146 at
      // skill 0.
      Vector3 target = critical + Vector3{0, Normal(reach * 0.9f + (1 - skill) * 110), 0};
      // A slow stroke comes in 8% of cases at full skill and 48% at skill 0. Speed is in world
      // units per frame.
      float speed = Chance(0.08f + (1 - skill) * 0.4f) ? Uniform(25, 60) : Uniform(170, 220);
      int frames = 3;
      // Half the path on each side of the target: a speed of 200 gives 300, so the swipe covers
      // 600 units leftwards in 3 frames, 200 in each.
      float half = speed * static_cast<float>(frames) / 2;
      Swipe(target + Vector3{half, Normal(10), 0}, target + Vector3{-half, Normal(10), 0}, frames);
      Wait(static_cast<int>(Uniform(18, 32) + (1 - skill) * 30));
      return;
    }
    case P_TURN::PLAYER_PIYO: {
      ReleaseIfHeld();
      Wait(static_cast<int>(Uniform(8, 20)));
      // Without a tap button the tap goes to the cheek.
      Vector3 target = b.UIc && b.UIc->TapButton ? b.UIc->TapButton->transform()->position() : face;
      Tap(target + Vector3{Normal(20 + (1 - skill) * 60), Normal(20 + (1 - skill) * 60), 0});
      return;
    }
    case P_TURN::PLAYER_OUHUKU: {
      // The rush is one long press: the pointer goes down once, and later looks only add moves. If
      // the battle has not registered the touch, the press is made afresh.
      if (b.PlayerRStatus == PlayerRush_Status::P_RUSH_NOTOUCH || !held_) {
        ReleaseIfHeld();
        plan_.push_back({Step::Down, face});
        return;
      }
      // Alternating strokes, first to the left, a few a second.
      float side = b.Ohhuku_Vec > 0 ? -70.0f : 70.0f;
      plan_.push_back({Step::Move, face + Vector3{side, Normal(8), 0}});
      Wait(static_cast<int>(Uniform(4, 7) + (1 - skill) * 6));
      return;
    }
    case P_TURN::PLAYER_PRETODOME: ReleaseIfHeld(); return;
    case P_TURN::PLAYER_TODOME: {
      // A press left over from the rush must end before the finishing stroke can begin with its
      // own Down.
      if (b.PlayerRStatus == PlayerRush_Status::P_RUSH_SWIPE && held_) {
        plan_.push_back({Step::Up, at_});
        return;
      }
      Wait(static_cast<int>(Uniform(10, 30) + (1 - skill) * 120));
      float step = Chance(0.05f + (1 - skill) * 0.3f) ? Uniform(40, 75) : Uniform(130, 180);
      // One and a half steps on each side make three steps of path over three frames: a step of
      // 150 runs from +225 to -225, 150 units a frame.
      Swipe(face + Vector3{step * 1.5f, 0, 0}, face - Vector3{step * 1.5f, 0, 0}, 3);
      return;
    }
    default: return;
  }
}

void AutoPlay::RivalTurn(BattleMain& b) {
  const float skill = static_cast<float>(Skill) / 100;
  // The counter: a fast stroke to the left through the critical spot while the blocked strike plays.
  if (b.PlayerMoveStatus == PlayerMove_Status::PLAYER_REVATTACK) {
    if (counterTried_) return;
    // Set before the draw, so a failed draw stands for the whole phase; otherwise a new draw each
    // frame would soon succeed. The chance runs from 25% at skill 0 to 70% at skill 100.
    counterTried_ = true;
    if (!Chance(0.25f + 0.45f * skill)) return;
    ReleaseIfHeld();
    Vector3 c = (b.HitLine_Critical[0] + b.HitLine_Critical[1]) / 2;
    Vector3 target = c + Vector3{0, Normal(20 + (1 - skill) * 60), 0};
    // Points 160 units apart, one a frame, centred on the target.
    plan_.push_back({Step::Down, target + Vector3{240, 0, 0}});
    plan_.push_back({Step::Move, target + Vector3{80, 0, 0}});
    plan_.push_back({Step::Move, target + Vector3{-80, 0, 0}});
    plan_.push_back({Step::Move, target + Vector3{-240, 0, 0}});
    plan_.push_back({Step::Up, target + Vector3{-240, 0, 0}});
    return;
  }
  // Leaving the counter phase allows one new try at the next blocked strike.
  if (b.PlayerMoveStatus != PlayerMove_Status::PLAYER_REVATTACK) counterTried_ = false;
  // A wind-up (or a double attack's first strike, before its second): guard just before it ends.
  EnemyMove_Status s = b.EnemyMoveStatus;
  bool windUp = s == EnemyMove_Status::ENEMY_SET1_4 || s == EnemyMove_Status::ENEMY_CRITICALSET ||
                s == EnemyMove_Status::ENEMY_DUBBLESET1;
  bool secondStrike = s == EnemyMove_Status::ENEMY_ATTACK_WAIT && b.EnemyAttackMode == 2;
  bool feint = s == EnemyMove_Status::ENEMY_FAKE;
  // Each motion of the rival (a wind-up, a feint, a double attack's first strike) is answered once.
  std::string motion = b.EnemyAnimator ? b.EnemyAnimator->GetCurrentAnimatorStateInfo(0).name : "";
  if (motion != seenMotion_) {
    seenMotion_ = motion;
    answered_ = false;
    // How many frames before the strike to guard: 8 on average, with a spread of 5 at full skill
    // and 17 at skill 0. It is drawn once per motion, so the moment does not shift while the bot
    // waits.
    lead_ = 8 + Normal(5 + (1 - skill) * 12);
  }
  if (!(windUp || secondStrike || feint) || b.PlayerMoveStatus != PlayerMove_Status::PLAYER_INPUT) {
    if (held_ && b.PlayerMoveStatus != PlayerMove_Status::PLAYER_REVATTACK) plan_.push_back({Step::Up, at_});
    return;
  }
  if (answered_) return;
  if (feint) {
    // A feint mostly shows itself in time; a fooled player guards it.
    answered_ = true;
    // Fooled in 12% of feints at full skill and 52% at skill 0.
    if (Chance(0.12f + (1 - skill) * 0.4f)) {
      ReleaseIfHeld();
      Vector3 from{-120, -300, 0};
      plan_.push_back({Step::Down, from});
      plan_.push_back({Step::Move, from + Vector3{160, 0, 0}});
      plan_.push_back({Step::Up, from + Vector3{160, 0, 0}});
    }
    return;
  }
  // The strike comes about a frame after the motion ends; the guard starts two frames after the
  // decision, and blocks when the strike finds it in its first half (lead_ frames before it).
  float left = MotionLeft(b) / kFrame;
  // With a lead of 8, a motion with 0.2 s (12 frames) left is looked at again next frame, and one
  // with 0.1 s (6 frames) is answered now. answered_ is set only after this test, so waiting does
  // not use up the answer.
  if (left > lead_ + 1) return;
  answered_ = true;
  ReleaseIfHeld();
  Vector3 from{-120 + Normal(30), -300 + Normal(40), 0};
  float stroke = Chance(0.05f + (1 - skill) * 0.3f) ? Uniform(60, 95) : Uniform(140, 200);
  plan_.push_back({Step::Down, from});
  plan_.push_back({Step::Move, from + Vector3{stroke, 0, 0}});
  plan_.push_back({Step::Up, from + Vector3{stroke, 0, 0}});
}

void AutoPlay::Decided(BattleMain& b) {
  if (held_) {
    plan_.push_back({Step::Up, at_});
    return;
  }
  // Drawn once per scene, as Update clears the flag on a scene change; the wish to share then
  // holds over the repeated looks.
  if (!shareDecided_) {
    shareDecided_ = true;
    share_ = Chance(0.25f);
  }
  GameObject* tweet = b.UIc && b.UIc->TweetButton ? b.UIc->TweetButton->gameObject() : nullptr;
  // A non-null tweet already proves that UIc is set, which the last condition needs.
  if (share_ && !shared_ && tweet && tweet->activeInHierarchy() && b.StageStatus == STAGE_STATUS::GAME_ENDWAIT &&
      b.UIc->MS_AnimeLastCheck()) {
    shared_ = true;
    Tap(tweet->transform()->position());
    idle_ = 20;
    return;
  }
  GameObject* leave = b.UIc && b.UIc->LoadSceneButton ? b.UIc->LoadSceneButton->gameObject() : nullptr;
  // A wish to share holds back the leave button only while the share button is showing and has not
  // been pressed.
  if (leave && leave->activeInHierarchy() && (!share_ || shared_ || !tweet || !tweet->activeInHierarchy()))
    Tap(leave->transform()->position());
  idle_ = 20;
}
