#pragma once
// The battle's screen furniture: the HUD controller, the hit-point icon rows, the rolling score,
// the battle messages and two small helpers.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "battle/BattleTypes.h"
#include "engine/anim/Animation.h"
#include "engine/core/GameObject.h"
#include "engine/render/Mesh.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

class PublicValeSc;
class TweetButton;
class LoadSceneButton;

/// The battle message: start, win, lose, rush start and rush finish animations.
class MessageContollor : public engine::Component {
 public:
  engine::Ref<engine::Animator> anim;
  void Start() override;
  void SetMesStart();
  void SetMesWin();
  void SetMesLose();
  void SetMesRushStart();
  void SetMesRushFinish();
  /// Takes the animation controller again and sets its playback speed.
  void SetMesSpeed(float s);

 private:
  void Play(const char* state);
};

/// The HUD controller the battle talks to.
class UI_Contollor : public engine::Component {
 public:
  engine::Ref<engine::GameObject> PlayerConsole, EnemyConsole, ScoreConsole, MatorBase, GuideConsole;
  engine::Ref<engine::Animator> PlayerConsoleAnime, EnemyConsoleAnime, ScoreConsoleAnime, MatorBaseAnime,
      GuideConsoleAnime;
  UI_STATUS status = UI_STATUS::INITIALIZE;
  engine::Ref<MessageContollor> MS_controllor;
  engine::Ref<::TweetButton> TweetButton;
  engine::Ref<::LoadSceneButton> LoadSceneButton;
  /// The rush tap target.
  engine::Ref<engine::RectTransform> TapButton;
  engine::Ref<engine::Text> P_Anime, E_Anime, P_HP, E_HP, P_Pow, E_Pow, P_str, E_str;
  engine::Ref<engine::GameObject> DebugListP, DebugListE;
  /// The turn counter line.
  engine::Ref<engine::Text> tObj;
  engine::Ref<PublicValeSc> Pvc;
  // Layout values carried from the scene; no behaviour.
  engine::Vector3 PlayerConsolePosition, PlayerConsoleStartPosition, EnemyConsolePosition, EnemyConsoleStartPosition;
  float tc = 0;

  void Start() override;
  void Update() override;

  void SetStatus(UI_STATUS st) { status = st; }
  /// True once the HUD entrance has ended.
  [[nodiscard]] bool GetStatus() const { return status == UI_STATUS::END; }
  void SetGuideMessage(GUID_MESSAGE st);
  void SetTextP(const std::string& s);
  void SetTextE(const std::string& s);
  void SetTextPowP(float n);
  void SetTextPowE(float n);
  void SetTextHpP(float n);
  void SetTextHpE(float n);
  void SetTextAttackP(const std::string& s);
  void SetTextAttackE(const std::string& s);
  void SetMesStart();
  void SetMesWin();
  void SetMesLose();
  void SetMesRushStart();
  void SetMesRushFinish();
  void SetMesSpeed(float s);
  /// The battle message has played past its end.
  [[nodiscard]] bool MS_AnimeLastCheck() const;
  /// The battle message has played past a quarter.
  [[nodiscard]] bool MS_AnimeLastCheck2() const;
  void TweetButtonSet(bool t);
  void LoadSceneButtonSet(bool t);
  /// Places the rush tap target at half the position (its parent doubles it back) and returns
  /// its world position.
  engine::Vector3 TapButtonSet(engine::Vector3 Pos);
  /// Moves the rush tap target off screen.
  void TapButtonESet();
  void DebugTextSet(const std::string& s);
};

/// One fighter's row of flower icons, one icon per `av` hit points.
class ConsoleSc : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> HpIcon;
  /// The icons' appear and wilt clips (their names are the states played on each icon).
  std::shared_ptr<const engine::AnimationClip> FlowerStart, FlowerEnd;
  int IconLength = 0;
  int IconCount = 0;
  int status = 0;
  std::array<int, 10> Wait{};
  float av = 1;

  void Start() override;
  void Update() override;
  /// Starts showing one icon per a hit points of n, one every 4 frames.
  void Icon_Init(float a, float n);
  /// Wilts the icons above the count for n hit points (all of them for 0).
  void Icon_Change(float n);

 private:
  void PlayOn(int i, const std::shared_ptr<const engine::AnimationClip>& clip);
};

/// One digit column of the score: a strip of the ten digits that rolls to the digit shown.
class ScoreDraw : public engine::Component {
 public:
  engine::Ref<engine::RectTransform> RectT;
  engine::Vector3 pos;
  int x = 10;
  int status = 0;
  int count = 1;
  float py = 0;
  int flg = 0;
  std::vector<float> FontSize{16};

  void Start() override;
  void Update() override;
  /// Shows digit n (10: blank) in column `digit`; a changed digit rolls before it settles.
  void SetNumPosition(int digit, int n);

 private:
  void Apply();
};

/// The score display: eight digit columns, most significant first.
class ScoreControllor : public engine::Component {
 public:
  std::array<engine::Ref<ScoreDraw>, 8> ScoreD;
  void SetScore(int sc);
};

/// Fills a digit column's label with the ten digit glyphs of the current language, one a line.
class ScoreStringSet : public engine::Component {
 public:
  engine::Ref<PublicValeSc> Pvc;
  engine::Ref<engine::Text> tm;
  std::string tt;
  std::array<unsigned char, 1> rt{};
  std::array<std::string, 10> stt{"num0", "num1", "num2", "num3", "num4", "num5", "num6", "num7", "num8", "num9"};

  void Awake() override;
  /// The system text of a key in the current language; empty when no key matches.
  [[nodiscard]] std::string ScriptNum(const std::string& ID_Name) const;
};

/// Shows a label only inside a window rectangle (the digit window of a score column): glyphs
/// outside are dropped, glyphs across its edge are cut; clipped again whenever the label moves.
class ScoreWindowMask : public engine::BaseMeshEffect {
 public:
  /// The window.
  engine::Ref<engine::RectTransform> Window;
  void ModifyMesh(engine::VertexHelper& vh) override;
  void LateUpdate() override;

 private:
  engine::Vector3 lastPosition_;
  bool placed_ = false;
};

/// A band mesh between two points; removes itself 0.2 seconds after it was made.
class CreateMesh : public engine::Component {
 public:
  void Start() override;
  void CreateMashBar(float px0, float py0, float px1, float py1);
};

/// Removes its own object when it is created.
class GuideSc : public engine::Component {
 public:
  void Start() override;
};
