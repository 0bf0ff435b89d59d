/*
 * Runs the title screen as a state machine: Start caches the shared controllers and begins the
 * intro, and Update then handles one state per call. In the menu loop the tag of the pressed
 * object picks the next state, and the two states that change the scene wait for the fade to end
 * before they load. NotStatus follows every load request, so a later Update cannot ask for the
 * same load again. The controllers may be null, so they are tested before use. The review and
 * interstitial flags are static and therefore outlive this component when the scene is reloaded.
 */
#include "screens/TitleSc.h"

#include "core/SaveData.h"
#include "core/StartUp.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/platform/Application.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/SystemInfo.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/mobile/Leaderboard.h"
#include "engine/platform/mobile/Review.h"
#include "store/AdsManager.h"
#include "store/PlayFabManager.h"
#include "story/ScriptData.h"
#include "story/StringSet.h"

using namespace engine;

PlayFabTitleData& TitleSc::TitleData() { return PlayFabManager::CurrentTitleData(); }

std::string TitleSc::CloudPlayerId() { return PlayFabManager::CurrentPlayFabId(); }

void TitleSc::Start() {
  TitleAnimator = gameObject()->GetComponent<Animator>();
  // The clip's name doubles as the animator state's name, so renaming a clip without its state
  // breaks the playback.
  if (TitleAnimator && TitleDemo) TitleAnimator->Play(TitleDemo->name);
  status = TitleStatus::TitleAnimeWait;
  Fdc = StartUp::FSc ? StartUp::FSc->GetComponent<FadeControllor>() : nullptr;
  Pvc = GlobalState();
  auto* controller = StartUp::SnC ? StartUp::SnC->GetComponent<ScenarioControllorSc>() : nullptr;
  // Hands the first scenario to the global state; with an empty list the previous ScenarioObject
  // stays in place.
  if (Pvc && controller && !controller->Scenario.empty()) Pvc->ScenarioObject = controller->Scenario[0];
  ev = EventSystem::current();
  Adc = StartUp::Sps ? StartUp::Sps->GetComponent<AudioControllor>() : nullptr;
  if (Fdc) Fdc->SetFade(FadeControllor::kArrive);
  firstCheck = false;
}

// Null means that nothing is selected or that there is no event system; the open menus read it as
// a press outside their buttons and close.
GameObject* TitleSc::PressedObject() const { return ev ? ev->currentSelectedGameObject() : nullptr; }

void TitleSc::PlaySE(int n) {
  if (Adc) Adc->SetSE(n);
}

void TitleSc::SetShown(const Ref<GameObject>& object, bool shown) {
  if (object) object->SetActive(shown);
}

void TitleSc::Update() {
  bool press = Input::GetMouseButtonDown(0);
  switch (status) {
    case TitleStatus::TitleAnimeWait: {
      // Normalized time 1 is one full pass of the clip, so 0.99 is just short of its end. Without
      // an animator only a press leaves this state.
      bool introDone = TitleAnimator && TitleAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime >= 0.99f;
      if (introDone || press) {
        if (TitleAnimator && TitleFix) TitleAnimator->Play(TitleFix->name);
        status = TitleStatus::TitleLoop;
      }
      // Returning here uses up the press that skipped the intro, so it cannot also hit a menu
      // button in the same frame.
      return;
    }
    case TitleStatus::TitleLoop: {
      if (!firstCheck) {
        // The review goes first: when it is requested, the interstitial is not tried and
        // interstitialFlag stays set for a later visit.
        if (!ShowRatingRequest() && interstitialFlag) ShowInterstitialAds(false);
        firstCheck = true;
      }
      GameObject* selected = press ? PressedObject() : nullptr;
      // No press, or a press on nothing, leaves the loop as it is; an object with an unlisted tag
      // has no effect either.
      if (!selected) return;
      const std::string& tag = selected->tag;
      if (tag == "Start_BTN") {
        PlaySE(0);
        if (Fdc) Fdc->SetFade(FadeControllor::kFadeOut);
        status = TitleStatus::GameStart;
      } else if (tag == "Buy_BTN") {
        if (Fdc) Fdc->SetFade(FadeControllor::kFadeOut);
        status = TitleStatus::StoreStart;
      } else if (tag == "Help_BTN") {
        SetShown(HelpObj, true);
        status = TitleStatus::HelpStart;
      } else if (tag == "Trophy_BTN") {
        RankingCall();
      } else if (tag == "SubMenu") {
        SetShown(SubMenuObj, true);
        status = TitleStatus::SubMenuStart;
      }
      return;
    }
    case TitleStatus::GameStart:
      // Polled on each update until the fade has ended. The counters are cleared before the load,
      // so the next scene finds them at zero.
      if (Fdc && Fdc->GetFadeEnd() && Pvc) {
        Pvc->DemoNo = 0;
        Pvc->StageCount = 0;
        Pvc->Score = 0;
        SceneManager::LoadScene("DemoMain");
        status = TitleStatus::NotStatus;
      }
      return;
    case TitleStatus::StoreStart:
      if (Fdc && Fdc->GetFadeEnd() && Pvc) {
        // Unlike a game start, this path leaves Score untouched.
        Pvc->StageCount = 0;
        Pvc->DemoNo = 4;
        SceneManager::LoadScene("Store");
        status = TitleStatus::NotStatus;
      }
      return;
    case TitleStatus::HelpStart:
      // Any press closes the help, wherever it lands.
      if (press) {
        SetShown(HelpObj, false);
        status = TitleStatus::TitleLoop;
      }
      return;
    case TitleStatus::LaguageStart: {
      if (!press) return;
      GameObject* selected = PressedObject();
      if (!selected) {
        SetShown(LanguageObj, false);
        status = TitleStatus::TitleLoop;
        return;
      }
      // The button's name carries the language number: "Lang_3" matches at n = 3 and calls
      // LanguageChenge(3). An object with another name keeps the menu open.
      for (int n = 0; n <= 5; ++n)
        if (selected->name == "Lang_" + std::to_string(n)) {
          LanguageChenge(n);
          return;
        }
      return;
    }
    case TitleStatus::SubMenuStart: {
      if (!press) return;
      GameObject* selected = PressedObject();
      if (!selected) {
        SetShown(SubMenuObj, false);
        status = TitleStatus::TitleLoop;
      } else if (selected->tag == "Language_BTN") {
        SetShown(SubMenuObj, false);
        SetShown(LanguageObj, true);
        status = TitleStatus::LaguageStart;
      } else if (selected->tag == "Qes_BTN") {
        OpenMailer();
        SetShown(SubMenuObj, false);
        status = TitleStatus::TitleLoop;
      } else if (selected->tag == "Tweet_BTN") {
        UrlOpener::Open(SocialPageUrl, {"https"});
        SetShown(SubMenuObj, false);
        status = TitleStatus::TitleLoop;
      }
      return;
    }
    case TitleStatus::NotStatus: return;
  }
}

// Writes the choice to the live state and to the preferences before reloading, so the reloaded
// title can read the new value from either. The number is not range-checked here; the language
// menu passes 0 to 5.
void TitleSc::LanguageChenge(int n) {
  PlaySE(0);
  if (Pvc) Pvc->AppLanguage = n;
  PlayerPrefs::SetInt(SaveData::LanguageData, n);
  SceneManager::LoadScene("TitleScene");
  status = TitleStatus::NotStatus;
}

void TitleSc::RankingCall() { LeaderboardScreen::Show("Score"); }

// Three gates must open in turn: the review service allows a request, more than six hours have
// passed since the last one, and either the story has set reviewFlag or the player has enough
// wins.
bool TitleSc::ShowRatingRequest() {
  if (!Review::CanRequestRating()) {
    Log::Info(std::string("CanRequestRatingではじかれました IsDisabled:") + (Review::IsDisabled() ? "True" : "False"));
    return false;
  }
  // The comparison is strict: after a request at 09:00:00, a check at exactly 15:00:00 is still
  // too early.
  if (DateTime::Now() > Review::LastRequestTime().AddHours(6)) {
    // The win total must exceed the remote value: with reviewWinCount at 10, ten wins are not
    // enough and eleven are. A missing total counts as 0.
    if (reviewFlag || TitleData().reviewWinCount < PlayerPrefs::GetInt(SaveData::WinCountSum, 0)) {
      Log::Info("Request rating");
      ReviewDialogContent content;
      content.title = ScriptDataSystemCV::Get("sys39");
      content.message = ScriptDataSystemCV::Get("sys40");
      content.lowRatingMessage = ScriptDataSystemCV::Get("sys41");
      content.highRatingMessage = ScriptDataSystemCV::Get("sys42");
      content.postponeButtonText = ScriptDataSystemCV::Get("sys43");
      content.refuseButtonText = ScriptDataSystemCV::Get("sys44");
      content.rateButtonText = ScriptDataSystemCV::Get("sys45");
      content.cancelButtonText = ScriptDataSystemCV::Get("sys46");
      content.feedbackButtonText = ScriptDataSystemCV::Get("sys45");
      content.font = Font::ForLanguage(Pvc ? Pvc->LanguageColumn() : 1);
      Review::RequestRating(content);
      // Cleared only once a request goes out; if a gate above blocks it, the flag waits for the
      // next visit.
      reviewFlag = false;
      return true;
    }
    Log::Info("表示条件にあてはまりません");
  } else {
    Log::Info("時間が経過していません");
  }
  Log::Info("レビュー促進できずに終了");
  return false;
}

// Passing force skips both the purchase check and the waiting time. Either early return leaves
// interstitialFlag set, so a later visit tries again.
bool TitleSc::ShowInterstitialAds(bool force) {
  if (AdsManager::hasPurchased() && !force) {
    Log::Info("TitleSc.ShowInterstitialAds: has purchased");
    return false;
  }
  // Saturates at the ends of the calendar, so a negative remote interval cannot overflow.
  DateTime next = AdsManager::latestInterstitialTime.AddSeconds(TitleData().interstitialAdsInterval);
  DateTime now = DateTime::Now();
  Log::Info("TitleSc.ShowInterstitialAds: " + now.ToString() + " > " + next.ToString());
  // With the last advert at 12:00:00 and an interval of 180 seconds, next is 12:03:00; a visit at
  // exactly that time is refused, a later one passes.
  if (!(now > next) && !force) return false;
  // Cleared before the advert is tried, so a failed show is not repeated at the next visit.
  interstitialFlag = false;
  return AdsManager::ShowInterstitialAds();
}

TitleSc::MailFacts TitleSc::CurrentMailFacts() {
  // The values are matched to the MailFacts members by position; all are strings, so a swapped
  // pair would still compile.
  return {SystemInfo::deviceModel(),    SystemInfo::operatingSystem(),        Application::version(),
          SystemInfo::systemLanguage(), SystemInfo::deviceUniqueIdentifier(), CloudPlayerId()};
}

std::string TitleSc::MailLink(const std::string& address, const MailFacts& facts) {
  // The leading blank lines leave room for the player's own text above the marker, which asks that
  // the details below it stay unchanged.
  std::string body = "\n\n---------以下の内容はそのままで---------\n\n";
  body += "Device   : " + facts.device + "\n";
  body += "OS       : " + facts.os + "\n";
  body += "Ver      : " + facts.version + "\n";
  body += "Language : " + facts.language + "\n";
  body += "UDID     : " + facts.udid + "\n";
  body += "PlayFabID: " + facts.playFabId + "\n";
  std::string subject = Application::productName() + "\u3000お問い合わせ";
  // Subject and body are escaped separately, so that spaces, line breaks or an "&" in a device
  // name cannot break up the link. The address is inserted as it is.
  return "mailto:" + address + "?subject=" + UrlOpener::EscapeDataString(subject) +
         "&body=" + UrlOpener::EscapeDataString(body);
}

void TitleSc::OpenMailer() { UrlOpener::Open(MailLink(MailAdress, CurrentMailFacts()), {"mailto"}); }
