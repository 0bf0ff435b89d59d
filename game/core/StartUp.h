#pragma once
// The start-up scene's component: creates the persistent objects once per run, decides the
// language, resets the story position, plays the logo and opens the title scene. With
// DebugMode on it shows a debug window with a language drop-down and a jump menu instead.
#include <string>

#include "core/PublicValeSc.h"
#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"

class FadeControllor;
class ScenarioBase;

/// The start-up component and the registry of persistent objects.
class StartUp : public engine::Component {
 public:
  LanguageNo LangNo = LanguageNo::Japanese;
  bool DebugMode = false;
  bool DebugTextMode = false;
  bool LanguageJapanese = false;
  engine::Ref<engine::Text> LangCheck;
  /// Templates of the persistent objects (template names).
  std::string PublicV, Fade, AudioC, PartC, ScenarioC, FontData;
  engine::Ref<engine::GameObject> DebugWindow;
  engine::Ref<engine::GameObject> DebugScreen;
  engine::Ref<engine::Dropdown> DropD;
  /// The persistent objects, set on the first pass and kept for the whole run.
  static inline engine::Ref<engine::GameObject> PV, FSc, AdC, PtC, SnC, FtC, Sps;
  engine::Ref<PublicValeSc> Pvc;
  engine::Ref<engine::EventSystem> ev;
  engine::Ref<ScenarioBase> SnBase;
  int status = 0;
  engine::Ref<FadeControllor> Fdc;
  engine::Ref<engine::Animator> LogoAnimator;
  std::string SpecialS;

  /// Set by the --debug-start switch: start-up scenes are built with DebugMode on.
  static inline bool DebugStartRequested = false;

  void Start() override;
  void Update() override;
  /// Subscribes the game-services login handlers.
  void OnEnable() override;
  /// Ends the subscriptions of OnEnable.
  void OnDisable() override;
  /// The game-services login succeeded (logged).
  void OnUserLoginSucceeded();
  /// The game-services login failed (logged).
  void OnUserLoginFailed();
  /// The debug language drop-down's change handler.
  void OnValueChanged(engine::Dropdown* Dp);

  static engine::GameObject* GetPublicValueObject() { return PV.get(); }
  static engine::GameObject* GetFadeScObject() { return FSc.get(); }
  /// The audio object is never created; always null.
  static engine::GameObject* GetAudioScObject() { return nullptr; }
  static engine::GameObject* GetParticlScObject() { return PtC.get(); }
  static engine::GameObject* GetScenarioObject() { return SnC.get(); }
  static engine::GameObject* GetFontObject() { return FtC.get(); }
  static engine::GameObject* GetSpsObject() { return Sps.get(); }

  /// The resolution requested for a screen: heights above 1080 are scaled down to 1080.
  struct Resolution {
    int width, height;
  };
  [[nodiscard]] static Resolution ResolutionFor(int screenWidth, int screenHeight);
  /// The language of a device language tag (BCP 47): unlisted languages are English.
  [[nodiscard]] static LanguageNo LanguageFromSystemTag(const std::string& tag);

 private:
  void CreatePersistentObjects();
  void DebugJumpMenu();
  int loginSucceededConnection_ = 0;
  int loginFailedConnection_ = 0;
};
