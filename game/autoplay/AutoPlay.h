#pragma once
// The autoplay bot (velmora --autoplay): it plays the game through the same pointer input a
// person uses, as a good player would; it reads the game's state to decide and changes none of
// it (not even the game's random numbers). In the story it taps to hurry and advance the text (and
// takes "Continue_BTN", the caution panel and the tea break's "End_BTN"); in the loading scene it
// watches the offered video; in a duel it slaps across the rival's cheek (through the critical
// spot when it can), taps the stunned rival, slaps left and right through the rush, gives the
// finishing stroke, guards when the rival winds up and counters through the critical spot; when
// a duel is decided it now and then shares, then presses the leave button.
//
// Its skill (0 to 100, --autoplay-skill, default 100) sets how precisely it aims and times.
// With --autoplay-lose N it lets the rival win its first duel at stage N (1 to 5) and then
// continues. On the title it first answers a review request with "later".
#include <deque>
#include <random>
#include <string>

#include "engine/core/GameObject.h"

class BattleMain;

/// The bot, on a kept object "AutoPlay".
class AutoPlay : public engine::Component {
 public:
  /// Whether the run is played by the bot (set by --autoplay).
  static inline bool Enabled = false;
  /// Accuracy, 0 to 100.
  static inline int Skill = 100;
  /// Stage (1 to 5) whose first duel the bot gives away; 0: none.
  static inline int LoseStage = 0;
  /// Adds --autoplay and --autoplay-skill to the command line.
  static void RegisterCommandLine();
  /// Makes the bot when the run is autoplayed and it does not exist yet (called on scene loads).
  static void EnsureBot();

  void Awake() override;
  void Update() override;

 private:
  /// One frame of pointer input, in world units.
  struct Step {
    enum Kind { Down, Move, Up, Wait } kind;
    engine::Vector3 at;
  };
  void Feed(const Step& s);
  void Tap(engine::Vector3 at);
  void Swipe(engine::Vector3 from, engine::Vector3 to, int frames);
  void Wait(int frames);
  void ReleaseIfHeld();
  bool TapObject(const std::string& nameOrTag);
  void Story(const std::string& scene);
  void Loading();
  void Battle(BattleMain& b);
  void HeroineTurn(BattleMain& b);
  void RivalTurn(BattleMain& b);
  void Decided(BattleMain& b);
  float Uniform(float lo, float hi);
  float Normal(float sigma);
  bool Chance(float p);

  std::deque<Step> plan_;
  std::mt19937 rng_;
  bool held_ = false;
  engine::Vector3 at_;
  int idle_ = 0;
  std::string scene_;
  // The wind-up or strike already answered, so that each is guarded (or let through) once.
  std::string seenMotion_;
  bool answered_ = false;
  float lead_ = 8;
  bool counterTried_ = false;
  bool shareDecided_ = false, share_ = false, shared_ = false;
  int scriptTaps_ = 0;
  bool givenAway_ = false;
};
