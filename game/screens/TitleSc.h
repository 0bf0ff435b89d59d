#pragma once
// The title screen: plays the title animation, then runs the main menu (start, store, help,
// ranking, sub-menu with language choice, contact mail and the social-media page). On its first
// idle frame it asks for a store review when the review rules allow, else shows an interstitial
// when the story asked for one.
#include <memory>
#include <string>

#include "core/AudioControllor.h"
#include "core/FadeControllor.h"
#include "core/PublicValeSc.h"
#include "engine/anim/Animation.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Selectable.h"
#include "store/PlayFabTitleData.h"
#include "story/Scenario.h"

/// Screen states of the title.
enum class TitleStatus : int {
  TitleAnimeWait = 0,
  TitleLoop = 1,
  GameStart = 2,
  NotStatus = 3,
  StoreStart = 4,
  HelpStart = 5,
  LaguageStart = 6,
  SubMenuStart = 7
};

/// The title screen's component.
class TitleSc : public engine::Component {
 public:
  /// Intro animation; its name is the state played at creation.
  std::shared_ptr<const engine::AnimationClip> TitleDemo;
  /// Steady title animation; its name is the state played when the intro ends.
  std::shared_ptr<const engine::AnimationClip> TitleFix;
  engine::Ref<engine::GameObject> HelpObj;
  /// The language menu with the buttons "Lang_0" ... "Lang_5".
  engine::Ref<engine::GameObject> LanguageObj;
  engine::Ref<engine::GameObject> SubMenuObj;
  engine::Ref<engine::Animator> TitleAnimator;
  TitleStatus status = TitleStatus::TitleAnimeWait;
  engine::Ref<FadeControllor> Fdc;
  engine::Ref<PublicValeSc> Pvc;
  /// Declared; the scenario controller is read from StartUp::SnC.
  engine::Ref<ScenarioControllorSc> SSc;
  engine::Ref<AudioControllor> Adc;
  engine::Ref<engine::EventSystem> ev;
  /// The contact address of the mail (set on the scene object).
  std::string MailAdress;
  /// The game's social-media page (set on the scene object).
  std::string SocialPageUrl;
  /// False until this visit's review and interstitial check has run.
  bool firstCheck = false;
  /// Set by the story when the player gives up at or beyond the review stage: forces a review.
  static inline bool reviewFlag = false;
  /// Set by the story when the player gives up: an interstitial at the next title visit.
  static inline bool interstitialFlag = false;

  void Start() override;
  void Update() override;

  /// Stores and shows another display language (reloads the title scene).
  void LanguageChenge(int n);
  /// Composes the contact mail and opens it with the system's mail handler.
  void OpenMailer();
  /// Opens the leaderboard screen.
  void RankingCall();
  /// The review rule; true when a review request was made.
  bool ShowRatingRequest();
  /// The interstitial rule; true when an interstitial was shown.
  bool ShowInterstitialAds(bool force);

  /// What the contact mail reports about the device.
  struct MailFacts {
    std::string device, os, version, language, udid, playFabId;
  };
  /// The facts of this device and player.
  [[nodiscard]] static MailFacts CurrentMailFacts();
  /// The contact mail's link: address, escaped subject and escaped body.
  [[nodiscard]] static std::string MailLink(const std::string& address, const MailFacts& facts);

  /// The remote tuning values the title reads. Until the cloud manager answers they are the
  /// defaults; tests may change them.
  [[nodiscard]] static PlayFabTitleData& TitleData();
  /// The player's cloud account id (empty before a login).
  [[nodiscard]] static std::string CloudPlayerId();

 private:
  [[nodiscard]] engine::GameObject* PressedObject() const;
  void PlaySE(int n);
  void SetShown(const engine::Ref<engine::GameObject>& object, bool shown);
};
