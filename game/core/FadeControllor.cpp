/*
 * Holds the animator still until SetFade picks a clip and runs it at speed 4; GetFadeEnd turns
 * true once the normalised time of the current state passes 1.
 */
#include "core/FadeControllor.h"

#include "engine/core/Log.h"

void FadeControllor::Awake() {
  ani = gameObject()->GetComponent<engine::Animator>();
  if (ani) ani->speed = 0;
}

void FadeControllor::SetFade(int s) {
  ani = gameObject()->GetComponent<engine::Animator>();
  if (!ani) return;
  ani->speed = 4;
  if (s < 0 || s >= static_cast<int>(aclip.size()) || !aclip[s]) {
    engine::Log::Warning("FadeControllor: no fade clip " + std::to_string(s));
    return;
  }
  ani->Play(aclip[s]->name);
}

bool FadeControllor::GetFadeEnd() const { return ani && ani->GetCurrentAnimatorStateInfo(0).normalizedTime > 1.0f; }
