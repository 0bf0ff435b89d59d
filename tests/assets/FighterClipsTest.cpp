// The fighters' clip data against the fighters that play it: every motion a fighter names has a
// state, every sprite a clip shows is a drawn file, every cue a clip sends reaches an operation
// of the animated object and names an existing sound or particle, and every clip of a fighter
// sets the same parts, so that no motion leaves a limb where the one before put it.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

#include "battle/Fighters.h"
#include "core/AudioControllor.h"
#include "core/ParticlControllor.h"
#include "engine/anim/Animation.h"
#include "engine/platform/Application.h"
#include "engine/testing/Harness.h"
#include "scenes/BattleScenes.h"
#include "scenes/Scenes.h"

namespace {

// Gathers the heroine's motions, single ones and lists, into one flat list. The pointers lead into
// the given object, so they hold only while it lives and its lists are not resized. A motion added
// to PlayerParamator must be added here too, or it goes unchecked.
std::vector<const AnimationBase*> Motions(const PlayerParamator& p) {
  std::vector<const AnimationBase*> m = {&p.Start_A_n,   &p.SetC_A_n,   &p.Critical_A_n,  &p.Damage_A_n,
                                         &p.DamageC_A_n, &p.Guard_A_n,  &p.Piyo_A_n,      &p.Capture_A_n,
                                         &p.Set2_A_n,    &p.Win_A_n,    &p.Dead_A_n,      &p.RushEnd_A_n,
                                         &p.Miss_A_n,    &p.SetEnd_A_n, &p.AttackEnd_A_n, &p.WinRush_A_n};
  for (auto* list : {&p.Set_A_n, &p.Attack_A_n, &p.RushL_A_n, &p.RushR_A_n})
    for (auto& a : *list) m.push_back(&a);
  for (auto& a : p.Wait_A_n) m.push_back(&a);
  return m;
}

// The same for the rival, whose set differs: it has, among others, the fake, the pre-set and two
// double-attack lists.
std::vector<const AnimationBase*> Motions(const EnemyParamator& e) {
  std::vector<const AnimationBase*> m = {
      &e.Start_A_n,   &e.SetC_A_n,    &e.Critical_A_n, &e.Damage_A_n, &e.DamageC_A_n,   &e.Guard_A_n,
      &e.Piyo_A_n,    &e.Capture_A_n, &e.Set2_A_n,     &e.PreSet_A_n, &e.Win_A_n,       &e.Dead_A_n,
      &e.RushEnd_A_n, &e.Fake_A_n,    &e.Miss_A_n,     &e.SetEnd_A_n, &e.AttackEnd_A_n, &e.TodomeLose_A_n};
  for (auto* list : {&e.Set_A_n, &e.Attack_A_n, &e.RushL_A_n, &e.RushR_A_n, &e.Attack_Double1_n, &e.Attack_Double2_n})
    for (auto& a : *list) m.push_back(&a);
  for (auto& a : e.Wait_A_n) m.push_back(&a);
  return m;
}

// Checks every clip of an animator's controller; `what` names the fighter in failures.
void CheckClips(const engine::Animator& animator, const AudioControllor& audio, const ParticlControllor& particles,
                const std::string& what) {
  // A fatal assertion leaves only this function, not the calling test, which goes on with the next
  // fighter.
  ASSERT_TRUE(animator.controller) << what;
  // The path and property pairs of the first clip visited, against which each later clip is
  // compared.
  std::set<std::pair<std::string, std::string>> firstParts;
  bool first = true;
  for (const auto& layer : animator.controller->layers)
    for (const auto& state : layer.states) {
      SCOPED_TRACE(what + " " + state.name);
      ASSERT_TRUE(state.clip);
      std::set<std::pair<std::string, std::string>> parts;
      for (const auto& track : state.clip->tracks) {
        // An empty path names no child to look up.
        if (!track.path.empty()) {
          EXPECT_NE(animator.transform()->Find(track.path), nullptr) << "no part " << track.path;
        }
        if (track.property == "sprite") {
          for (const auto& key : track.keys) {
            // Keys hold the asset's path without its extension: "a/b" stands for a/b.svg under the
            // asset folder.
            std::string file = engine::Application::assetPath() + "/" + key.text + ".svg";
            EXPECT_TRUE(std::filesystem::exists(file)) << file;
          }
        } else if (track.property != "active") {
          // Sprite and active tracks are left out, so a clip may swap a picture or show a part
          // without the others doing so. Tracks for Arm's rotation and Arm's sprite, say, add one
          // pair.
          parts.insert({track.path, track.property});
        }
      }
      if (first) {
        firstParts = parts;
        first = false;
      } else {
        // Equality works both ways: a pair that is missing fails, and so does one the first clip
        // lacks.
        EXPECT_EQ(parts, firstParts) << "this clip does not set the same parts as the others";
      }
      for (const auto& ev : state.clip->events) {
        bool reachable = false;
        // One component that takes the message is enough, whichever it is.
        for (auto& c : animator.gameObject()->components()) reachable |= c->HasMessage(ev.function);
        EXPECT_TRUE(reachable) << ev.function << " reaches no operation";
        // Text without a leading number is read as 0. The value matters only for the two functions
        // below, where it is an index.
        int n = std::atoi(ev.argument.c_str());
        if (ev.function == "SetSE") {
          EXPECT_GE(n, 0);
          // Cast to int because the size is unsigned. With 12 sounds, 11 passes and 12 fails.
          EXPECT_LT(n, static_cast<int>(audio.SE_Clip.size()));
        }
        if (ev.function == "SetPerticle") {
          EXPECT_GE(n, 0);
          EXPECT_LT(n, static_cast<int>(particles.Ps.size()));
        }
        EXPECT_GE(ev.time, 0);
        // Both ends are allowed, so a cue may sit exactly on the clip's last moment.
        EXPECT_LE(ev.time, state.clip->length);
      }
    }
}

TEST(FighterClips, EveryFighterOfEveryStageHasItsMotionsAndItsClipsAreWhole) {
  // Comes first because the scenes are loaded by name below.
  scenes::RegisterAll();
  for (int stage = 0; stage < scenes::kBattleStages; ++stage) {
    SCOPED_TRACE("stage " + std::to_string(stage + 1));
    // A new engine for each stage, gone at the end of the pass, so the searches below find this
    // stage's objects. The pointers they return must not outlive it.
    engine::testing::Harness h;
    // Stages count from 0 but scene names from 1: stage 0 loads GameMainS1.
    h.Load("GameMainS" + std::to_string(stage + 1));
    h.Step(2);
    auto* audio = engine::FindObjectOfType<AudioControllor>();
    auto* particles = engine::FindObjectOfType<ParticlControllor>();
    ASSERT_TRUE(audio && particles);
    auto* heroine = engine::FindObjectOfType<PlayerParamator>();
    auto* rival = engine::FindObjectOfType<EnemyParamator>();
    ASSERT_TRUE(heroine && rival);
    // Brings both fighters, whose parameter types differ, into one form for the shared checks.
    struct Fighter {
      std::string what;
      engine::Animator* animator;
      std::vector<const AnimationBase*> motions;
    } fighters[] = {{"heroine", heroine->gameObject()->GetComponentInChildren<engine::Animator>(), Motions(*heroine)},
                    {"rival", rival->gameObject()->GetComponentInChildren<engine::Animator>(), Motions(*rival)}};
    for (const Fighter& f : fighters) {
      ASSERT_TRUE(f.animator) << f.what;
      for (const AnimationBase* m : f.motions) {
        ASSERT_FALSE(m->StateName().empty()) << f.what << " has a motion without a clip";
        bool found = false;
        // The state may be in whichever layer has it. This goes from motions to states; CheckClips
        // then goes through the controller's states, including those no motion names.
        for (const auto& layer : f.animator->controller->layers) found |= layer.FindState(m->StateName()) != nullptr;
        EXPECT_TRUE(found) << f.what << " has no state " << m->StateName();
      }
      CheckClips(*f.animator, *audio, *particles, f.what);
    }
  }
}

}  // namespace
