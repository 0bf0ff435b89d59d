/*
 * Holds the fighters' shared helpers and the receiver that turns animation messages into sound and
 * particles. Awake binds each message name to a handler, and Start looks up the services; the
 * audio handlers fetch theirs again on each call, while particles rely on the lookup in Start.
 */
#include "battle/Fighters.h"

#include <charconv>

#include "core/AudioControllor.h"
#include "core/ParticlControllor.h"
#include "engine/core/Log.h"

// Tests the lowest threshold first, so the worst matching level wins. With max 500 and W = {100,
// 75, 50, 25}, 125 gives 3, 126 gives 2 and 376 gives 0.
int HpLevel(float hp, float max, const HpLevels& W) {
  if (hp <= max * W[3] / 100) return 3;
  if (hp <= max * W[2] / 100) return 2;
  if (hp <= max * W[1] / 100) return 1;
  return 0;
}

std::string FormatFloat(float v) {
  char buf[32];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

namespace {
// Text that does not start with a number gives 0.
int ParseInt(const std::string& text) {
  int v = 0;
  std::from_chars(text.data(), text.data() + text.size(), v);
  return v;
}
}  // namespace

void AnimationEvent::Awake() {
  RegisterMessage("SetBGMLoop", [this](const std::string& a) { SetBGMLoop(ParseInt(a)); });
  RegisterMessage("SetBGMNoLoop", [this](const std::string& a) { SetBGMNoLoop(ParseInt(a)); });
  RegisterMessage("SetSE", [this](const std::string& a) { SetSE(ParseInt(a)); });
  RegisterMessage("SetPerticle", [this](const std::string& a) { SetPerticle(ParseInt(a)); });
}

void AnimationEvent::Start() {
  if (!AdcObj) {
    engine::Log::Info("AudioContollor\u3000Missing");
    // Returning here also leaves PtC unset, so particles stay off too.
    return;
  }
  AdC = AdcObj->GetComponent<AudioControllor>();
  engine::GameObject* particles = engine::GameObject::Find("ParticleControllor");
  PtC = particles ? particles->GetComponent<ParticlControllor>() : nullptr;
}

AudioControllor* AnimationEvent::FetchAudio() {
  AdC = AdcObj ? AdcObj->GetComponent<AudioControllor>() : nullptr;
  return AdC.get();
}

void AnimationEvent::SetBGMLoop(int bgm_no) {
  if (AudioControllor* a = FetchAudio()) a->SetBGM(bgm_no, true);
}

void AnimationEvent::SetBGMNoLoop(int bgm_no) {
  if (AudioControllor* a = FetchAudio()) a->SetBGM(bgm_no, false);
}

void AnimationEvent::SetSE(int se_no) {
  if (AudioControllor* a = FetchAudio()) a->SetSE(se_no);
}

void AnimationEvent::SetPerticle(int n) {
  if (PtC) PtC->SetParticle(n);
}

// Both objects move 3 units per unit of tm and stay 150 apart: tm 90 puts them at 0 and 150.
void MatorMaskSc::SetMask(float tm) {
  if (MaskObj) MaskObj->transform()->localPosition = {3 * tm - 270, 5, 0};
  if (MirelObj) MirelObj->transform()->localPosition = {3 * tm - 120, 5, 0};
}
