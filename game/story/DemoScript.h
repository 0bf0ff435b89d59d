#pragma once
// The story driver of "DemoMain", "DemoMainContinue" and "DemoMainTeaBreak": places the scene's
// picture from the scenario set, starts the music and types the script with its markup (speed,
// animation cues, pauses, hanging indents, wrapping, pages), handles the continue scene's buttons,
// and when the script has ended waits for the player and fades out to the next scene.
#include <array>
#include <string>

#include "battle/Fighters.h"
#include "core/AudioControllor.h"
#include "core/FadeControllor.h"
#include "core/PublicValeSc.h"
#include "engine/anim/Animation.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Text.h"
#include "story/Scenario.h"
#include "story/ScriptText.h"

/// The story scene component.
class DemoScript : public engine::Component, public ScriptTextBuffers {
 public:
  static constexpr size_t kKeyBytes = 128;
  /// Typing states.
  static constexpr int kTyping = 0, kWaiting = 1, kPageEnd = 2, kHurry = 3, kExit = 9;
  /// Seconds the continue scene offers its continue button.
  static constexpr float kContinueSeconds = 10.0f;

  // Scene flow.
  engine::Ref<PublicValeSc> Pvc;
  engine::Ref<FadeControllor> Fdc;
  engine::Ref<engine::Animator> FdcAnime;
  engine::Ref<ScenarioBase> SnBase;
  /// Carries the scene's AudioControllor.
  engine::Ref<engine::GameObject> AudioObj;
  engine::Ref<engine::GameObject> NextBtn;
  engine::Ref<engine::GameObject> CautionContinue;
  engine::Ref<engine::EventSystem> ev;
  engine::Ref<engine::GameObject> Go;
  engine::Ref<engine::GameObject> ContinueBtn;
  engine::Ref<engine::GameObject> MovieQuad;
  /// The picture object made for this scene.
  engine::Ref<engine::GameObject> AGo;
  std::string ID_Work;
  /// The picture's animation-event receiver (its sound cues go to AudioObj).
  engine::Ref<::AnimationEvent> Aev;
  float ContinueTime = 0;
  int CountDownStatus = 0;
  int ContinueAnime = 0;
  float IndentSpace = 0;
  std::string StrWork;
  std::string DstTextWk2;
  int FadeStatus = 0;
  std::string SceneChangeName;
  int TeabreakEnd = 0;

  // Typing.
  std::string ScriptID;
  int ScriptNo = 0;
  int ScriptCount = 0;
  int ScriptWait = 6;
  bool ScriptOn = false;
  int WaitCount = 0;
  bool ScriptLoop = false;
  int ScriptStatus = 0;
  int ScriptChenge = 0;
  int DemoEndStatus = 0;
  std::array<unsigned char, kKeyBytes> StDummy{};
  int Stc = 0;
  /// The page's text and the current line (for measuring only).
  engine::Ref<engine::Text> TextBase;
  engine::Ref<engine::Text> TextBase2;
  float TextWidthSize = 0;
  /// The picture's animator (the scripts' animation cues).
  engine::Ref<engine::Animator> ani;

  void Start() override;
  void Update() override;

  /// Selects the story row with that key and starts typing it; stops typing when there is none.
  void ScriptOnSet(const std::string& ID_Name);
  /// One step of the typing machine (once per frame while ScriptOn).
  void ScriptStep();

 private:
  [[nodiscard]] const ScenarioData& Entry() const;
  [[nodiscard]] const std::string& Row() const;
  void CreatePicture(const std::string& templateName);
  void PlayMusic(int n, bool loop);
  void FadeOutTo(const std::string& scene);
  void TeabreakLeave();
  void ContinueButtons(bool pressed);
  void ExitScript();
  void TypeStep();
  void HurryStep();
  void PageEndStep();
  void WaitStep();
  // Shared by typing and hurrying: the effect of one element; true when it ends the loop.
  void StartPage(std::string_view key);
  void IndentBegin();
  void WrapCheck();
  void ShowPage();
  void ExitCheck();
};
