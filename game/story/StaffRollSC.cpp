/*
 * Moves the roll's plane each frame under two nested states. FadeStatus comes first: 1 waits for
 * the fade-in, 0 lets the roll run, 2 waits for the fade-out and 3 means the next scene has been
 * requested. Only in 0 does Status choose between scrolling and dragging. Both work on Pos, which
 * Start reads from the plane and Update writes back.
 */
#include "story/StaffRollSC.h"

#include <algorithm>

#include "core/StartUp.h"
#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "story/ScriptText.h"

using namespace engine;

void StaffRollSC::Start() {
  if (BasePlane) Pos = BasePlane->transform()->localPosition;
  if (StartUp::FSc) Fdc = StartUp::FSc->GetComponent<FadeControllor>();
  if (Fdc) Fdc->SetFade(FadeControllor::kFadeIn);
  FadeStatus = 1;
  screen_y = static_cast<float>(Screen::height);
  // A marker at local y -3000 gives an end position of 1500.
  EndLine = EndObject ? -0.5f * EndObject->transform()->localPosition.y : 0;
  if (AudioObj) AudioObj->SetBGM(0, true);
  tmm = 0;
}

Vector3 StaffRollSC::PointerWorld() {
  Vector3 p = Input::mousePosition();
  mPos = {p.x, p.y, 10};
  Camera* cam = Camera::main();
  return cam ? cam->ScreenToWorldPoint(mPos) : Camera::DefaultScreenToWorld(mPos);
}

void StaffRollSC::Update() {
  // A missing fade controller counts as a finished fade, so states 1 and 2 cannot hang.
  bool fadeEnded = !Fdc || Fdc->GetFadeEnd();
  switch (FadeStatus) {
    case 1:
      if (fadeEnded) FadeStatus = 0;
      return;
    case 2:
      if (fadeEnded) {
        SceneManager::LoadScene("StartUp");
        // State 3 ends in the default branch, so the scene is requested only once.
        FadeStatus = 3;
      }
      return;
    case 0: break;
    default: return;
  }
  if (Status == 0) {
    // The step is per frame, not per second. At rest the roll is pushed 2 beyond the end and set
    // back each frame, which keeps tmm counting.
    Pos.y += 2;
    if (Pos.y > EndLine) {
      Pos.y = EndLine;
      tmm += Time::deltaTime;
    }
    if (BasePlane) BasePlane->transform()->localPosition = Pos;
    if (Input::GetMouseButtonDown(0)) {
      Debug::Log("Time>>>" + ShortestFloat(tmm));
      if (tmm > 2.0f) {
        if (Fdc) Fdc->SetFade(FadeControllor::kFadeOut);
        FadeStatus = 2;
      } else {
        Status = 1;
        Dpos = PointerWorld();
      }
    }
  } else {
    Npos = PointerWorld();
    if (Npos.y != Dpos.y) {
      // std::clamp needs ordered bounds; the inner maximum provides them even when EndLine lies
      // below -800.
      Pos.y = std::clamp(Pos.y + (Npos.y - Dpos.y), kLowestY, std::max(kLowestY, EndLine));
      Dpos = Npos;
    }
    if (!Input::GetMouseButton(0)) Status = 0;
    if (BasePlane) BasePlane->transform()->localPosition = Pos;
  }
}
