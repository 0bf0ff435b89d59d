// The battle's stage machine: creation, stage set-up, the turn changes and the end of the duel.
#include "battle/BattleMain.h"

#include "battle/ShareButtons.h"
#include "core/AudioControllor.h"
#include "core/FadeControllor.h"
#include "core/PublicValeSc.h"
#include "core/SaveData.h"
#include "core/StartUp.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/mobile/Analytics.h"
#include "store/GameAdManager.h"
#include "story/ScriptData.h"

using engine::Animator;
using engine::GameObject;
using engine::Log;
using engine::Ref;
using engine::Transform;
using engine::Vector3;

namespace {
template <class T>
T* ComponentOf(const Ref<GameObject>& go) {
  return go ? go->GetComponent<T>() : nullptr;
}
// A missing animator reads as time 0, so the end tests built on this never report it as finished.
float LayerTime(const Ref<Animator>& a) { return a ? a->GetCurrentAnimatorStateInfo(0).normalizedTime : 0; }
}  // namespace

void BattleMain::Start() {
  // The bonus is used up here: clearing the flag keeps the next battle from getting it again
  // without another ad. InitStage adds AD_HP to the heroine's hit points.
  if (GameAdManager::WatchAd) {
    AD_HP = 100;
    GameAdManager::WatchAd = false;
  }
  StageStatus = STAGE_STATUS::INIT_STAGE;
  Player_Object = engine::Instantiate(PlayerGo, transform()->parent());
  if (Player_Object) {
    PlayerAnimator = Player_Object->GetComponentInChildren<Animator>();
    if (auto* ev = Player_Object->GetComponentInChildren<::AnimationEvent>()) ev->AdcObj = AudioControl;
  }
  Fdc = ComponentOf<FadeControllor>(StartUp::FSc);
  Pvc = ComponentOf<PublicValeSc>(StartUp::PV);
  AdC = ComponentOf<AudioControllor>(AudioControl);
  // The stage methods use these pointers without testing them again, so a null one has to stop the
  // duel here. AdC is not in the list and is tested at each use instead.
  if (!Pvc || !Fdc || !UIc || !UI_ContollorSC || !GageAnime || !PCon || !ECon || !scr || !Player_Object) {
    // A battle scene is built with all of these; without them the duel cannot run.
    Log::Error("BattleMain: the battle scene lacks the global state, the fade, the HUD or the heroine");
    // -1 lies outside the range Update accepts, so the stage machine stays idle from here on.
    StageStatus = static_cast<STAGE_STATUS>(-1);
    return;
  }
  UIc->SetTextP("-------");
  UIc->SetTextE("-------");
  GageAnime->speed = 1;
  llscCount = 0;
  // The score continues from the shared state; a win writes it back in GAME_ENDWAIT_WIN.
  Score = Pvc->Score;
  UIc->SetMesSpeed(0);
  wl = 0;
  UIc->TweetButtonSet(false);
  UIc->LoadSceneButtonSet(false);
  engine::Analytics::LevelStart(Pvc->StageCount);
}

void BattleMain::Update() {
  if (static_cast<int>(StageStatus) < 0 || static_cast<int>(StageStatus) > 13) return;
  UIc->DebugTextSet("TurnCount: " + std::to_string(TurnCount));
  switch (StageStatus) {
    case STAGE_STATUS::INIT_STAGE: InitStage(); break;
    case STAGE_STATUS::FIRSTSTAGE:
      StageStatus = STAGE_STATUS::EARLYSTAGESET;
      // The fade is started once here, and the next stage polls for its end before the HUD
      // entrance begins.
      Fdc->SetFade(0);
      break;
    case STAGE_STATUS::EARLYSTAGESET:
      if (Fdc->GetFadeEnd()) {
        StageStatus = STAGE_STATUS::CHARACTER_IN_WAIT;
        UI_ContollorSC->status = UI_STATUS::STAGE_START;
      }
      break;
    case STAGE_STATUS::CHARACTER_IN_WAIT:
      // The icon rows start filling only after the HUD entrance has ended, in the same frame that
      // hands over to the first player turn.
      if (UI_ContollorSC->GetStatus()) {
        StageStatus = STAGE_STATUS::PLAYER_TURN_INIT;
        PCon->Icon_Init(PlayerIconValue, PlayerHitPoint);
        ECon->Icon_Init(EnemyIconValue, EnemyHitPoint);
      }
      break;
    case STAGE_STATUS::PLAYER_TURN_INIT: PlayerTurnInit(); break;
    case STAGE_STATUS::PLAYER_TURN:
      // While piyo_flg is set, the turn goes on even though the gauge has run out. On the handover
      // frame the break skips PlayerTurnFrame, so no input step runs after the turn has ended.
      if (!piyo_flg && End_PlayerTurn()) {
        StageStatus = STAGE_STATUS::ENEMY_TURN_INIT;
        UIc->SetTextAttackP("------");
        UIc->SetTextAttackE("------");
        UIc->TapButtonESet();
        break;
      }
      // A nonzero value means PlayerTurnInit began the turn with a closing animation of the rival.
      // Once that has played, the rival goes to its wait pose, and the reset makes this happen
      // once.
      if (EnemyAnimeChange != 0 && EnemyAnimeEnd()) {
        EnemyWaitSet();
        EnemyAnimeChange = 0;
      }
      PlayerTurnFrame();
      break;
    case STAGE_STATUS::ENEMY_TURN_INIT: EnemyTurnInit(); break;
    case STAGE_STATUS::ENEMY_TURN:
      if (End_PlayerTurn()) {
        StageStatus = STAGE_STATUS::PLAYER_TURN_INIT;
        UIc->SetTextAttackE("-------");
        // Records how far the rival's move had come when time ran out. PlayerTurnInit reads it on
        // the next update: 2 closes the preset pose, 1 closes the attack, 0 goes straight to
        // waiting.
        EnemyAnimeChange = EnemyMoveStatus == EnemyMove_Status::ENEMY_PRESET        ? 2
                           : EnemyMoveStatus == EnemyMove_Status::ENEMY_ATTACK_WAIT ? 1
                                                                                    : 0;
        break;
      }
      EnemyTurnFrame();
      // EnemyTurnFrame runs first, and the counters advance only if the stage is still the rival's
      // turn afterwards. They stop at 100, so a long turn cannot make them grow further.
      if (StageStatus == STAGE_STATUS::ENEMY_TURN) {
        PlayerAnimeCount = std::min(PlayerAnimeCount + 1, 100);
        EnemyAnimeCount = std::min(EnemyAnimeCount + 1, 100);
      }
      break;
    case STAGE_STATUS::PLAYER_WIN: PlayerWin(); break;
    case STAGE_STATUS::PLAYER_WIN_RUSH: PlayerWinRush(); break;
    case STAGE_STATUS::PLAYER_LOSE: PlayerLose(); break;
    case STAGE_STATUS::GAME_ENDWAIT_WIN:
      // wl is 0 here only after a rush win, where the heroine's current animation must finish
      // before her win pose starts. Setting it to 1 prevents the pose from restarting each frame.
      if (PlayerAnimeEnd() && wl == 0) {
        PlayerWinSet();
        UIc->TweetButtonSet(true);
        wl = 1;
      }
      // The rival's defeat animation decides when the scene button appears and the score is stored
      // for the next battle.
      if (EnemyAnimeEnd()) {
        Pvc->Score = Score;
        StageStatus = STAGE_STATUS::GAME_ENDWAIT;
        UIc->LoadSceneButtonSet(true);
      }
      ShareCheck();
      break;
    case STAGE_STATUS::GAME_ENDWAIT_LOSE:
      if (PlayerAnimeEnd()) {
        StageStatus = STAGE_STATUS::GAME_ENDWAIT;
        // A loss stores the score separately and leaves Pvc->Score at the value this battle
        // started with.
        Pvc->LossScore = Score;
        UIc->LoadSceneButtonSet(true);
      }
      ShareCheck();
      break;
    case STAGE_STATUS::GAME_ENDWAIT: GameEndWait(); break;
  }
}

void BattleMain::LateUpdate() {
  if (FaceChange) EnemyFaceChange();
}

// Runs for one update, since it moves the stage on. It creates the background and the rival, then
// copies both fighters' parameters into battle fields, so the duel changes its own copies of the
// hit points and not those in the parameter components.
void BattleMain::InitStage() {
  StageNo = Pvc->StageCount;
  UI_ContollorSC->status = UI_STATUS::STAGE_IN;
  Transform* parent = transform()->parent();
  GameObject* background = engine::Instantiate(StageBackGround, parent);
  BG_Ani = background ? background->GetComponentInChildren<Animator>() : nullptr;
  PlayerPara = Player_Object->GetComponent<PlayerParamator>();
  EnemyObject = engine::Instantiate(StageCharacter, parent, Vector3{-400, -240, 0});
  if (EnemyObject) {
    EnemyPara = EnemyObject->GetComponent<EnemyParamator>();
    Lsc = EnemyObject->GetComponent<LineCalculateSc>();
    EnemyAnimator = EnemyObject->GetComponentInChildren<Animator>();
    if (auto* ev = EnemyObject->GetComponentInChildren<::AnimationEvent>()) ev->AdcObj = AudioControl;
  }
  StageStatus = STAGE_STATUS::FIRSTSTAGE;
  AttackContinuousCount = CriticalContinuousCount = BintaContinuousCount = TurnCount = 0;
  // This test comes after the stage was set to FIRSTSTAGE, so its -1 is the value that remains and
  // halts Update.
  if (!PlayerPara || !EnemyPara) {
    Log::Error("BattleMain: a fighter lacks its parameters");
    StageStatus = static_cast<STAGE_STATUS>(-1);
    return;
  }
  // The ad bonus raises the maximum as well as the current value: a Player_HP of 300 with the
  // bonus of 100 gives 400 for both.
  PlayerHitPoint = PlayerMaxHitPoint = AD_HP + PlayerPara->Player_HP;
  PlayerIconValue = PlayerPara->HpIconAv;
  PlayerAttackPower = PlayerPara->Player_Power;
  PlayerCriticalAdd = PlayerPara->Player_CriticalAdd;
  PlayerTurnSpeed = PlayerPara->PlayerTurnSpeed;
  LowerAttackDamageLimit = PlayerPara->AttackLowLimit;
  EnemyHitPoint = EnemyPara->Enemy_MAX_HP;
  EnemyIconValue = EnemyPara->HpIconAv;
  EnemyAttackPower = EnemyPara->Enemy_Power;
  EnemyCriticalAdd = EnemyPara->Enemy_CriticalAdd;
  EnemyEscape = EnemyPara->Enemy_Escape;
  EnemyMissReverse = EnemyPara->Enemy_MissReverseValue;
  EnemyFake = EnemyPara->Enemy_Fake;
  EnemyCritical = EnemyPara->Enemy_Critical;
  EnemyDubble = EnemyPara->Enemy_Double;
  EnemyTurnSpeed = EnemyPara->EnemtTurnSpeed;
  UIc->SetTextHpP(PlayerHitPoint);
  UIc->SetTextHpE(EnemyHitPoint);
  UIc->SetTextPowP(0);
  UIc->SetTextPowE(0);
  scr->SetScore(Score);
  if (AdC) AdC->SetBGM(0, true);
  PlayerSetStart();
  EnemySetStart();
  RushEnd_Flg = false;
  EnemyAnimeChange = 0;
  ScriptDataSystemCV::Init();
}

// Swaps the two hints. The other one is hidden even when the hint to show is missing or no longer
// due.
void BattleMain::ShowGuide(Ref<Animator>& show, Ref<Animator>& hide) {
  if (hide) hide->gameObject()->SetActive(false);
  if (!show) return;
  // PlayerTurnInit raises TurnCount before calling this, so hints appear in turns 1 to 3 of stage
  // 0, during both the player's and the rival's half.
  bool hint = TurnCount < 4 && Pvc->StageCount == 0;
  show->gameObject()->SetActive(hint);
  if (hint) show->Play("guide1_start");
}

void BattleMain::PlayerTurnInit() {
  UI_ContollorSC->SetGuideMessage(GUID_MESSAGE::HIPPATAKE);
  StageStatus = STAGE_STATUS::PLAYER_TURN;
  PlayerStatus = P_TURN::PLAYER_NOTOUCH;
  TurnCount += 1;
  ShowGuide(Guide1Animator, Guide2Animator);
  ResultHit = ResultOut = ResultCritical = 0;
  Critical_length = 1;
  // The gauge animation is the turn's clock: End_PlayerTurn reads its time, so playing the state
  // restarts the turn time and the speed sets its length. At speed 2 the turn lasts half as long
  // as at speed 1.
  GageAnime->Play("PlayerTurn");
  GageAnime->speed = PlayerTurnSpeed;
  PlayerSetSet();
  if (EnemyAnimeChange == 2)
    EnemySetEndSet();
  else if (EnemyAnimeChange == 1)
    EnemyAttackEndSet();
  else if (EnemyAnimeChange == 0)
    EnemyWaitSet();
  UIc->SetTextAttackP("------");
  UIc->SetTextAttackE("------");
  // Clearing the flag lets the gauge end this turn again, and zeroing both counters makes the stun
  // in Piyori start from nothing every player turn.
  piyo_flg = false;
  CriticalCount = 0;
  piyo_count = 0;
}

void BattleMain::EnemyTurnInit() {
  UI_ContollorSC->SetGuideMessage(GUID_MESSAGE::SAKERO);
  PlayerWaitSet();
  EnemyPreSetSet();
  StageStatus = STAGE_STATUS::ENEMY_TURN;
  ResultHit = ResultOut = ResultCritical = 0;
  EnemyAttackMode = 0;
  // The same gauge times the rival's turn, with its own state and speed, which is why ENEMY_TURN
  // also uses End_PlayerTurn.
  GageAnime->Play("EnemyTurn");
  GageAnime->speed = EnemyTurnSpeed;
  UIc->SetTextAttackP("------");
  UIc->SetTextAttackE("------");
  PlayerMoveStatus = PlayerMove_Status::PLAYER_INPUT;
  // Each rival turn starts in the preset phase, so a turn that runs out before the phase changes
  // is closed with value 2 in Update.
  EnemyMoveStatus = EnemyMove_Status::ENEMY_PRESET;
  // The rival-turn hint plays the same start state as the first hint.
  ShowGuide(Guide2Animator, Guide1Animator);
}

// Adds one win to the stage's own counter and one to the sum over all stages. A key not yet stored
// reads as 0, so a first win stores 1.
void BattleMain::CountWin(int stage) {
  std::string key = SaveData::WinCount(stage);
  engine::PlayerPrefs::SetInt(key, engine::SaturatingIncrement(engine::PlayerPrefs::GetInt(key, 0)));
  engine::PlayerPrefs::SetInt(SaveData::WinCountSum,
                              engine::SaturatingIncrement(engine::PlayerPrefs::GetInt(SaveData::WinCountSum, 0)));
}

void BattleMain::PlayerWin() {
  GageAnime->speed = 0;
  PlayerWinSet();
  EnemyDeadSet();
  StageStatus = STAGE_STATUS::GAME_ENDWAIT_WIN;
  UIc->SetMesWin();
  if (AdC) AdC->StopBGM();
  Pvc->Win_Character = 0;
  Pvc->DemoNo = 1;
  // The win pose was already started above, so GAME_ENDWAIT_WIN must not start it a second time.
  wl = 1;
  UIc->TweetButtonSet(true);
  CountWin(Pvc->StageCount);
}

void BattleMain::PlayerWinRush() {
  GageAnime->speed = 0;
  EnemyTodomeDeadSet();
  // Leaves the win pose and the share button to GAME_ENDWAIT_WIN, which waits for the heroine's
  // running animation to finish.
  wl = 0;
  StageStatus = STAGE_STATUS::GAME_ENDWAIT_WIN;
  UIc->SetMesWin();
  if (AdC) AdC->StopBGM();
  Pvc->DemoNo = 1;
  CountWin(StageNo);
}

void BattleMain::PlayerLose() {
  GageAnime->speed = 0;
  PlayerDeadSet();
  EnemyWinSet();
  StageStatus = STAGE_STATUS::GAME_ENDWAIT_LOSE;
  if (AdC) AdC->StopBGM();
  UIc->SetMesLose();
  // 2 marks a loss; GameEndWait tests it to choose between the story scenes and the continue
  // scene. No win is counted on this path.
  Pvc->DemoNo = 2;
  UIc->TweetButtonSet(true);
}

// Polled on each update of the end stages. The flag is cleared and the button hidden before
// sharing, so one press leads to one share.
void BattleMain::ShareCheck() {
  if (!UIc->TweetButton || !UIc->TweetButton->isPressed) return;
  UIc->TweetButton->isPressed = false;
  UIc->TweetButtonSet(false);
  if (auto* share = gameObject()->GetComponent<ShareControllor>()) share->Share();
}

void BattleMain::GameEndWait() {
  // Neither button is acted on in this stage until the battle message has played past its end.
  if (!UIc->MS_AnimeLastCheck()) return;
  ShareCheck();
  if (!UIc->LoadSceneButton || !UIc->LoadSceneButton->isPressed) return;
  Log::Info("遷移します");
  if (Pvc->DemoNo != 2) {
    engine::Analytics::LevelComplete(Pvc->StageCount);
    // Winning stage 1 leads to the tea break scene with DemoNo 3; any other win goes to the usual
    // story scene with DemoNo 1.
    if (Pvc->StageCount == 1) {
      Pvc->DemoNo = 3;
      engine::SceneManager::LoadScene("DemoMainTeaBreak");
    } else {
      Pvc->DemoNo = 1;
      engine::SceneManager::LoadScene("DemoMain");
    }
  } else {
    engine::Analytics::LevelFail(Pvc->StageCount);
    engine::SceneManager::LoadScene("DemoMainContinue");
  }
}

// ---- animation-end tests ----

bool BattleMain::End_PlayerTurn() const { return LayerTime(GageAnime) > 1; }
bool BattleMain::PlayerTurnAnimeEndCheck() const { return LayerTime(GageAnime) > 1; }
bool BattleMain::PlayerAnimeEnd() const { return LayerTime(PlayerAnimator) >= 1; }
bool BattleMain::EnemyAnimeEnd() const { return LayerTime(EnemyAnimator) >= 1; }
float BattleMain::EnemyTurnLastTime() const { return LayerTime(GageAnime); }
float BattleMain::PlayerAnimeLastTime() const { return LayerTime(PlayerAnimator); }

// ---- stun ----

bool BattleMain::Piyori() {
  if (piyo_count >= GetPiyoDamage() || CriticalCount >= 3) {
    CriticalCount = 0;
    piyo_count = 0;
    return true;
  }
  return false;
}

float BattleMain::GetPiyoDamage() const {
  if (!EnemyPara) return 0;
  // The threshold depends on the rival's current hit-point level, so it can change during the
  // duel. Enemy_PiyoDamage needs an entry for every level HpLevel can return.
  return EnemyPara->Enemy_PiyoDamage[HpLevel(EnemyHitPoint, EnemyPara->Enemy_MAX_HP, EnemyPara->WaitHp)];
}

// ---- face overlays ----

void BattleMain::EnemyFaceChange() {
  // After the rush has ended the level no longer chooses a face: the named overlays are switched
  // off, and names that are not found are skipped.
  if (RushEnd_Flg) {
    for (const char* name : {"face2_p", "face3_p", "face4_p", "face4_c"})
      if (GameObject* face = GameObject::Find(name)) face->SetActive(false);
    return;
  }
  int shown = EnemyLevel() - 1;  // level 3 shows face 2, level 2 face 1, level 1 face 0, level 0 none
  // Every face is set on each call, so the one from the previous level goes off without being
  // remembered.
  for (int i = 0; i < 3; ++i)
    if (EnemyFace[i]) EnemyFace[i]->SetActive(i == shown);
}
