/*
 * Polls the logo animation every frame and loads the title scene once it has played through;
 * status turns 1 with the load, so later frames do not request it again.
 */
#include "screens/LogoSc.h"

#include "core/StartUp.h"
#include "engine/core/Scene.h"

using namespace engine;

namespace {
// The animator among the object's children (the object itself first).
Animator* ChildAnimator(const GameObject* go) { return go->GetComponentInChildren<Animator>(true); }

// A normalizedTime of 1.0 is one full pass, so 0.98 still waits and 1.02 counts as ended. Without
// an animator the answer stays false.
bool AnimationEnded(const Ref<Animator>& animator) {
  return animator && animator->GetCurrentAnimatorStateInfo(0).normalizedTime > 1.0f;
}
}  // namespace

void LogoSc::Start() {
  LogoAnimator = ChildAnimator(gameObject());
  status = 0;
  Fdc = StartUp::FSc ? StartUp::FSc->GetComponent<FadeControllor>() : nullptr;
  if (Fdc) Fdc->SetFade(FadeControllor::kArrive);
}

void LogoSc::Update() {
  if (status != 0 || !AnimationEnded(LogoAnimator)) return;
  LogoAnimator->speed = 0;
  SceneManager::LoadScene("TitleScene");
  status = 1;
}

void LogoQ7Sc::Start() {
  LogoAnimator = ChildAnimator(gameObject());
  status = 0;
}

void LogoQ7Sc::Update() {
  if (status != 0 || !AnimationEnded(LogoAnimator)) return;
  SceneManager::LoadScene("TitleScene");
  status = 1;
}
