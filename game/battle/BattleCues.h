#pragma once
// What the duel shows around its own furniture, read from the battle as it runs and never
// changing it: the marks on the heroine's side that tell a landed slap from a blocked one, and
// the tidying of the turn's hints when the duel is decided.
#include <string>

#include "battle/BattleMain.h"
#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"

/// The heroine's side of a blow. A slap that lands on her (her damage motions start) flashes the
/// screen's edges red and leaves an impact mark over her head, harder for a critical; a strike
/// she blocks (the rival's miss motion starts, or a first double strike starts without hurting
/// her) shows the "blocked" mark. Runs after the frame's updates and animations.
class BlowMarks : public engine::Component {
 public:
  /// The duel it watches.
  engine::Ref<BattleMain> Battle;
  /// The marks' animator: states "Landed", "LandedCritical", "Blocked" (and a hidden rest).
  engine::Ref<engine::Animator> Marks;

  void LateUpdate() override;

 private:
  /// A motion as last seen: its state and how far it had played.
  struct Seen {
    std::string state;
    float time = 0;
    /// Takes the animator's current motion; true when a motion started since the last look.
    bool Started(const engine::Animator* a);
  };
  void Show(const char* state);
  Seen heroine_, rival_;
};

/// Once the duel is decided (won or lost), hides what only a turn in play needs: the first
/// stage's hints and the turn banner, which would otherwise stay on the result.
class DuelEndHud : public engine::Component {
 public:
  /// The duel it watches.
  engine::Ref<BattleMain> Battle;

  void LateUpdate() override;

 private:
  bool done_ = false;
};
