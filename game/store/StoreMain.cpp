/*
 * Runs the store screen as a small state machine in StoreStatus: 0 is browsing, 1 the policy page,
 * 2 the TokuSho page and 3 the thank-you message. Update moves between the states on mouse clicks,
 * and Purchased records a purchase before asking for the message. Rstatus separately follows the
 * Helka animation after the message closes.
 */
#include "store/StoreMain.h"

#include "core/SaveData.h"
#include "core/StartUp.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/PlayerPrefs.h"
#include "store/PlayFabManager.h"

using namespace engine;

void StoreMain::Start() {
  Pvc = StartUp::PV ? StartUp::PV->GetComponent<PublicValeSc>() : nullptr;
  if (PlayFabManager* manager = PlayFabManager::Instance()) playfab = manager->api;
  if (ItemsBtn.size() > 6 && ItemsBtn[6]) ItemsBtn[6]->gameObject()->SetActive(false);
  // Item numbers start at 1 and labels at 0, so the count of item 1 goes to ItemCount[0]. The size
  // check allows a scene with fewer labels.
  for (int n = 1; n <= 3; ++n)
    if (ItemCount.size() >= static_cast<size_t>(n) && ItemCount[static_cast<size_t>(n - 1)])
      ItemCount[static_cast<size_t>(n - 1)]->text = std::to_string(PlayerPrefs::GetInt(ItemKey(n), 0));
  if (Pvc && Pvc->AppLanguage != 0 && ItemsBtn.size() > 4 && ItemsBtn[4]) ItemsBtn[4]->gameObject()->SetActive(false);
  StoreStatus = 0;
  PlayHelka("Wait");
}

void StoreMain::SetButtonsInteractable(bool on) {
  for (auto& b : ItemsBtn)
    if (b) b->interactable = on;
}

void StoreMain::SetShown(const Ref<GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

void StoreMain::PlayHelka(const std::string& state) {
  if (HelkaAnime) HelkaAnime->Play(state, 0, 0);
}

void StoreMain::Update() {
  if (Input::GetMouseButtonDown(0)) {
    ev = EventSystem::current();
    Go = ev ? ev->currentSelectedGameObject() : nullptr;
    // With nothing selected the tag is empty and matches no button, yet the click still counts in
    // states 2 and 3, which do not look at the tag.
    const std::string tag = Go ? Go->tag : std::string();
    switch (StoreStatus) {
      case 0:
        if (tag == "Policy_BTN") {
          SetShown(PolicyObject, true);
          // The buttons stay off while a page or message is open, so each way back to state 0 has
          // to turn them on again.
          SetButtonsInteractable(false);
          StoreStatus = 1;
        } else if (tag == "TokuSho_BTN") {
          SetShown(TokuShoObject, true);
          SetButtonsInteractable(false);
          StoreStatus = 2;
        } else if (tag == "End_BTN") {
          SceneManager::LoadScene("TitleScene");
        }
        break;
      case 1:
        if (tag == "Policy_BTN") {
          SetShown(PolicyObject, false);
          SetShown(TokuShoObject, false);
          SetButtonsInteractable(true);
          StoreStatus = 0;
        }
        break;
      case 2:
        SetShown(PolicyObject, false);
        SetShown(TokuShoObject, false);
        SetButtonsInteractable(true);
        StoreStatus = 0;
        break;
      case 3:
        // A click in the frame in which the message appeared must not close it before the player
        // has seen it.
        if (ThanksShownFrame == Time::frameCount) break;
        SetShown(ThanksMessage, false);
        SetButtonsInteractable(true);
        PlayHelka("Good");
        Rstatus = HelkaStatus::GOODFIRST;
        StoreStatus = 0;
        break;
      default: break;
    }
  }
  // Comes after the click handling, so a waiting message appears in the same frame in which the
  // page closes.
  if (StoreStatus == 0 && ThanksPending) {
    ThanksPending = false;
    ThansMessagePut();
  }

  switch (Rstatus) {
    // Delays the end check by one frame, since right after Play the animator may still report the
    // time of the previous state.
    case HelkaStatus::GOODFIRST: Rstatus = HelkaStatus::GOOD; break;
    case HelkaStatus::GOOD:
      if (HelkaAnime && HelkaAnime->GetCurrentAnimatorStateInfo(0).normalizedTime > 1.0f) {
        PlayHelka("Wait");
        Rstatus = HelkaStatus::WAIT;
      }
      break;
    case HelkaStatus::WAIT: break;
  }
}

void StoreMain::Purchased(int n) {
  const std::string key = ItemKey(n);
  // The new total is used everywhere below: a stored 2 is saved, sent and shown as 3.
  AdsFalse = engine::SaturatingIncrement(PlayerPrefs::GetInt(key, 0));
  PlayerPrefs::SetInt(key, AdsFalse);
  PlayerPrefs::SetInt(SaveData::AdsRemoveRecord, 1);
  Debug::Log("Item" + std::to_string(n) + "を購入");
  // Saved before the cloud request, so the purchase is on the device whatever the answer.
  PlayerPrefs::Save();
  if (playfab)
    playfab->UpdateUserDataOnPurchase(key, AdsFalse);
  else
    Debug::LogError("StoreMain: no cloud request component; " + key + " is kept on the device only");
  if (ItemCount.size() >= static_cast<size_t>(n) && ItemCount[static_cast<size_t>(n - 1)])
    ItemCount[static_cast<size_t>(n - 1)]->text = std::to_string(AdsFalse);
  if (StoreStatus == 0)
    ThansMessagePut();
  else
    ThanksPending = true;
}

void StoreMain::ThansMessagePut() {
  ThanksShownFrame = Time::frameCount;
  SetShown(ThanksMessage, true);
  SetButtonsInteractable(false);
  StoreStatus = 3;
}
