/*
 * Drives the ending scenes with plain per-frame steps. The sliding layers and the petals keep
 * their own position fields, advance them in Update and copy them to the scene objects. The result
 * screen shows the winner named in the global state, then steps its status through fade-in,
 * waiting for a press, and fade-out.
 */
#include "story/Ending.h"

#include <cmath>
#include <numbers>

#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"

using namespace engine;

void MirelEndDemo::Start() {
  BgPos = {-500, -200, 0};
  FtPos = {-100, -200, 0};
  if (MirelEndBg) MirelEndBg->transform()->SetPosition(BgPos);
  if (MirelEndFt) MirelEndFt->transform()->SetPosition(FtPos);
}

void MirelEndDemo::Update() {
  FtPos.x += 2;
  // The foreground goes from -100 to 100 in 100 frames and jumps back on the next, at 102.
  if (FtPos.x > 100) FtPos.x = -100;
  BgPos.x += 30;
  if (BgPos.x > 500) BgPos.x = -500;
  if (MirelEndBg) MirelEndBg->transform()->SetPosition(BgPos);
  if (MirelEndFt) MirelEndFt->transform()->SetPosition(FtPos);
}

void PetalDrift::Start() {
  pos = transform()->position();
  AddVec = {Random::Range(minX_, maxX_), Random::Range(-6.0f, 6.0f), 0};
  angle = Random::Range(0.0f, 2 * std::numbers::pi_v<float>);
  if (!ani) ani = gameObject()->GetComponent<Animator>();
  if (ani) ani->SetInteger("AnimeStyle", Random::Range(0.0f, 1.0f) < 0.5f ? 0 : 1);
  Destroy(gameObject(), 3.0f);
}

void PetalDrift::Update() {
  pos += AddVec;
  // pos holds only the drifting centre; adding the circle to it would make the offsets pile up.
  transform()->SetPosition({pos.x + 6 * std::cos(angle), pos.y + 6 * std::sin(angle), 0});
  angle += 0.021f;
}

void Result_sc::Start() {
  if (GameObject* fade = GameObject::Find("FadeScreen")) Fdc = fade->GetComponent<FadeControllor>();
  if (GameObject* pv = GameObject::Find("PublicValue")) Pvc = pv->GetComponent<PublicValeSc>();
  // Winner 0 is the player, and winner 3 uses entry 2 of both rival lists; a number beyond either
  // list leaves pose and caption unchanged.
  int winner = Pvc ? Pvc->Win_Character : 0;
  if (winner == 0) {
    if (ani) ani->Play(P_Win);
    if (txt) txt->text = P_str;
  } else if (winner > 0 && winner - 1 < static_cast<int>(E_Win.size()) && winner - 1 < static_cast<int>(E_str.size())) {
    if (ani) ani->Play(E_Win[static_cast<size_t>(winner - 1)]);
    if (txt) txt->text = E_str[static_cast<size_t>(winner - 1)];
  } else {
    Debug::LogWarning("Result_sc: no pose for winner " + std::to_string(winner));
  }
  status = 0;
}

void Result_sc::Update() {
  bool fadeEnded = !Fdc || Fdc->GetFadeEnd();
  switch (status) {
    case 0:
      if (fadeEnded) status = 1;
      break;
    case 1:
      if (Input::GetMouseButtonDown(0)) {
        if (Fdc) Fdc->SetFade(FadeControllor::kFadeOut);
        status = 2;
      }
      break;
    case 2:
      if (fadeEnded) SceneManager::LoadScene("LogoScene");
      break;
    default: break;
  }
}
