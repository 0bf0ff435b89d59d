/*
 * Runs a story scene as two nested state machines. Start picks picture, script and music by the
 * demo and stage numbers in the shared global state; Update then steps FadeStatus through fading
 * in, running, fading out and loading. Only while running does it call ScriptStep, where
 * ScriptStatus moves between typing, waiting, hurrying and page end. Once the script has ended,
 * DemoEndStatus lets a press choose the next scene, and the demo and stage numbers left behind
 * tell that scene what to show.
 */
#include "story/DemoScript.h"

#include "core/LoadingScene.h"
#include "core/SaveData.h"
#include "core/StartUp.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/LocalLeaderboard.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/mobile/Analytics.h"
#include "engine/ui/RectTransform.h"
#include "screens/TitleSc.h"
#include "store/AdsManager.h"
#include "store/PlayFabManager.h"
#include "store/Reviri_Main.h"
#include "story/ScriptData.h"
#include "story/StringSet.h"

using namespace engine;

namespace {

// The remote tuning value "reviewStageIndex" (its default until the cloud title data is read).
int RemoteReviewStageIndex() { return PlayFabManager::CurrentTitleData().reviewStageIndex; }

bool Pressed() { return Input::GetMouseButtonDown(0); }

}  // namespace

// Entry reads the global state and the scenario set, so both are found first, and the script table
// is filled before ScriptOnSet searches it. FadeStatus ends at 1, which holds back typing and
// presses until the fade-in is over.
void DemoScript::Start() {
  Pvc = GlobalState();
  if (Pvc && Pvc->ScenarioObject) SnBase = Pvc->ScenarioObject->GetComponent<ScenarioBase>();
  if (!SnBase && StartUp::SnC) {
    // The title screen has not chosen a scenario set in this run: take the controller's first.
    auto* controller = StartUp::SnC->GetComponent<ScenarioControllorSc>();
    if (controller && !controller->Scenario.empty() && controller->Scenario[0])
      SnBase = controller->Scenario[0]->GetComponent<ScenarioBase>();
  }
  if (StartUp::FSc) Fdc = StartUp::FSc->GetComponent<FadeControllor>();
  if (Fdc) Fdc->SetFade(FadeControllor::kFadeIn);
  ScriptDataCV::Init();
  ScriptStatus = kTyping;
  ev = EventSystem::current();
  if (!Pvc || !SnBase) {
    Debug::LogError("DemoScript: the global state or the scenario set is missing");
    return;
  }

  switch (Pvc->DemoNo) {
    case 0:
      Debug::Log("Demo 0 Start StageCount : " + std::to_string(Pvc->StageCount));
      CreatePicture(Entry().BeforeDemoObject);
      ID_Work = Entry().BeforeDemoScriptID;
      PlayMusic(0, true);
      break;
    case 1:
      Debug::Log("Demo 1 Start StageCount : " + std::to_string(Pvc->StageCount));
      if (Pvc->StageCount == 4) {
        CreatePicture(Entry().WinDemoObject);
        ID_Work = Entry().WinDemoScriptID;
        PlayMusic(1, true);
        if (NextBtn) NextBtn->SetActive(false);
        Leaderboard::ReportScore(Pvc->Score, "Score");
      } else {
        // The count is raised before Entry is read: a win on stage 1 shows the scene before stage
        // 2, and DemoNo 0 then leads to that stage's battle.
        Pvc->StageCount += 1;
        CreatePicture(Entry().BeforeDemoObject);
        ID_Work = Entry().BeforeDemoScriptID;
        Pvc->DemoNo = 0;
        PlayMusic(0, true);
        if (NextBtn) NextBtn->SetActive(true);
      }
      break;
    case 2: {
      Leaderboard::ReportScore(Pvc->LossScore, "Score");
      Pvc->Score = 0;
      CreatePicture(Entry().ContinueDemoObject);
      ID_Work = Entry().ContinueDemoScriptID;
      ContinueAnime = 0;
      int pose = Random::Range(0, 3);
      if (ani) ani->Play("Continue" + std::to_string(pose + 1));
      ContinueTime = 0;
      CountDownStatus = 0;
      PlayMusic(1, false);
      if (CautionContinue) CautionContinue->SetActive(false);
      break;
    }
    case 3:
      CreatePicture(SnBase->TeabreakObject);
      ID_Work = SnBase->TeabreakScriptID;
      Debug::Log("Ad Play Start!");
      Reviri_Main::PlayNative(MovieQuad.get());
      break;
    case 4:
      ID_Work = SnBase->TeabreakScriptID;
      PlayMusic(0, true);
      // Starts hurried, so the tea-break text appears a whole page at once instead of character by
      // character.
      ScriptStatus = kHurry;
      break;
    default: break;
  }

  ScriptOnSet(ID_Work);
  ScriptLoop = true;
  DstCount = DstCount2 = 0;
  DemoEndStatus = 0;
  StrWork.clear();
  IndentPer = 0;
  IndentFlg = IndentRFlg = 0;
  FadeStatus = 1;
  TeabreakEnd = 0;
  TextWidthSize = TextBase ? TextBase->rectTransform()->size().x : 0;
}

const ScenarioData& DemoScript::Entry() const {
  int stage = Pvc->StageCount;
  // Stage 99 (and anything else outside the five stages) takes the first entry.
  return SnBase->ScenarioSet[static_cast<size_t>(stage >= 0 && stage < 5 ? stage : 0)];
}

const std::string& DemoScript::Row() const {
  return ScriptDataCV::ScData[static_cast<size_t>(ScriptNo)].ScriptBody[static_cast<size_t>(CurrentLanguageColumn())];
}

void DemoScript::CreatePicture(const std::string& templateName) {
  GameObject* picture = Instantiate(templateName, transform());
  AGo = picture;
  // The picture's sound cues play through the scene's audio object.
  Aev = picture ? picture->GetComponentInChildren<::AnimationEvent>(true) : nullptr;
  if (Aev) Aev->AdcObj = AudioObj;
  ani = picture ? picture->GetComponentInChildren<Animator>(true) : nullptr;
}

void DemoScript::PlayMusic(int n, bool loop) {
  if (auto* audio = AudioObj ? AudioObj->GetComponent<AudioControllor>() : nullptr) audio->SetBGM(n, loop);
}

// From the next frame Update only waits for the fade, so typing and buttons stop; without a fade
// controller the scene loads in that frame.
void DemoScript::FadeOutTo(const std::string& scene) {
  SceneChangeName = scene;
  if (Fdc) Fdc->SetFade(FadeControllor::kFadeOut);
  FadeStatus = 2;
}

// These numbers last only for the fade: with TeabreakEnd at 1, Update replaces them with stage 1
// and demo 1 before loading DemoMain. Start there raises 1 to 2 and switches to demo 0, which
// gives the scene before stage 2.
void DemoScript::TeabreakLeave() {
  Pvc->DemoNo = 0;
  Pvc->StageCount = 2;
  Debug::Log("Teabreak End Click");
  FadeOutTo("DemoMain");
  TeabreakEnd = 1;
}

// FadeStatus 1 is fading in, 0 running, 2 fading out, 4 showing the caution until a press, 5
// leaving without it. Values 3 and 6 have no case, so a requested scene is not loaded twice.
void DemoScript::Update() {
  if (!Pvc || !SnBase) return;
  bool fadeEnded = !Fdc || Fdc->GetFadeEnd();
  switch (FadeStatus) {
    case 1:
      if (fadeEnded) FadeStatus = 0;
      break;
    case 0: {
      bool pressed = Pressed();
      if (Pvc->DemoNo == 2) ContinueButtons(pressed);
      // While the script runs, presses belong to it, so the press that hurries the last page does
      // not also leave the scene.
      if (ScriptOn) {
        ScriptStep();
        break;
      }
      if (DemoEndStatus != 1 || !pressed) break;
      if (!ev) ev = EventSystem::current();
      Go = ev ? ev->currentSelectedGameObject() : nullptr;
      if (Pvc->DemoNo == 3) {
        if (Go && Go->tag == "End_BTN") TeabreakLeave();
      } else if (Pvc->DemoNo == 1) {
        FadeOutTo("StaffRoll");
      } else if (Pvc->DemoNo == 0) {
        FadeOutTo(Entry().BattleSceneName);
      }
      break;
    }
    case 2:
      if (!fadeEnded) break;
      if (TeabreakEnd == 1) {
        TeabreakEnd = 0;
        Reviri_Main::HideNative();
        Reviri_Main::EveryNativeInit();
        Pvc->StageCount = 1;
        Pvc->DemoNo = 1;
        Debug::Log("TeaBreak End  StageCount:" + std::to_string(Pvc->StageCount) +
                   "  DemoNo: " + std::to_string(Pvc->DemoNo));
      }
      FadeStatus = 3;
      if (SceneChangeName.starts_with("GameMainS")) {
        LoadingScene::LoadingSceneName = SceneChangeName;
        SceneManager::LoadScene("Loading");
      } else {
        SceneManager::LoadScene(SceneChangeName);
      }
      break;
    case 4:
      if (Pressed()) {
        SceneManager::LoadScene(SceneChangeName);
        FadeStatus = 6;
        PlayerPrefs::SetInt(SaveData::ContinueMessage, 1);
      }
      break;
    case 5:
      SceneManager::LoadScene(SceneChangeName);
      FadeStatus = 6;
      break;
    default: break;
  }
}

// The time counts only while FadeStatus is 0, so the fade-in does not shorten the offer. At 10
// seconds CountDownStatus ends the count and the button is hidden once; the end button still
// works.
void DemoScript::ContinueButtons(bool pressed) {
  if (CountDownStatus == 0) {
    ContinueTime += Time::deltaTime;
    if (ContinueTime >= kContinueSeconds) {
      CountDownStatus = 1;
      if (ContinueBtn) ContinueBtn->SetActive(false);
    }
  }
  if (!pressed) return;
  if (!ev) ev = EventSystem::current();
  Go = ev ? ev->currentSelectedGameObject() : nullptr;
  if (!Go) return;
  if (Go->tag == "Continue_BTN") {
    Pvc->Score = 0;
    if (Pvc->StageCount == 0 || AdsManager::hasPurchased()) {
      FadeOutTo(Entry().BattleSceneName);
      return;
    }
    Analytics::Send("ad_offer", {{"rewarded", true}, {"placement", "continue"}});
    SceneChangeName = "AdRewordMovie";
    // Only a stored 2 skips the caution; the press in Update stores 1, so seeing it once does not
    // by itself suppress it. Update reaches case 4 on the next frame, so the press on the button
    // does not also dismiss the message.
    if (PlayerPrefs::HasKey(SaveData::ContinueMessage) && PlayerPrefs::GetInt(SaveData::ContinueMessage) == 2) {
      FadeStatus = 5;
    } else {
      if (CautionContinue) CautionContinue->SetActive(true);
      FadeStatus = 4;
    }
  } else if (Go->tag == "End_BTN") {
    FadeOutTo("StartUp");
    // With a tuning value of 3, giving up at stage 3 or 4 sets the review flag and stages 0 to 2
    // do not.
    if (Pvc->StageCount >= RemoteReviewStageIndex()) TitleSc::reviewFlag = true;
    Debug::Log("Set Interstitial Flag On");
    TitleSc::interstitialFlag = true;
  }
}

// Leaves before the script has ended. Start keeps demo 1 only for stage 4, so the count becomes 5
// there and the staff roll loads without a fade. DemoEndStatus 0 keeps a later press from choosing
// another scene.
void DemoScript::ExitScript() {
  switch (Pvc->DemoNo) {
    case 0: FadeOutTo(Entry().BattleSceneName); break;
    case 1:
      Pvc->StageCount += 1;
      if (Pvc->StageCount > 4) {
        SceneManager::LoadScene("StaffRoll");
      } else {
        Pvc->DemoNo = 0;
        FadeOutTo("DemoMain");
      }
      break;
    case 2: FadeOutTo("StartUp"); break;
    case 3: TeabreakLeave(); break;
    default: break;
  }
  DemoEndStatus = 0;
  ScriptOn = false;
}

// ---- typing ----

void DemoScript::ScriptOnSet(const std::string& ID_Name) {
  // The first row with the key wins. Position and speed are reset, but the text typed so far is
  // kept, so the old page can stay on screen.
  for (int i = 0; i < ScriptDataCV::kRows; ++i) {
    if (ScriptDataCV::ScData[static_cast<size_t>(i)].ScriptID_Name != ID_Name) continue;
    ScriptID = ID_Name;
    ScriptNo = i;
    ScriptCount = 0;
    ScriptWait = 6;
    ScriptOn = true;
    return;
  }
  ScriptOn = false;
}

void DemoScript::ScriptStep() {
  if (!ScriptOn || !Pvc) return;
  switch (ScriptStatus) {
    case kTyping: TypeStep(); break;
    case kWaiting: WaitStep(); break;
    case kPageEnd: PageEndStep(); break;
    case kHurry: HurryStep(); break;
    case kExit: ExitScript(); break;
    default: break;
  }
}

// Moves to the row named by the page mark while the old text stays for reading. The page-end state
// then waits for a press, and ScriptChenge 1 keeps the calling step from wrapping the line or
// replacing that state with waiting. A key over 128 bytes stops the script.
void DemoScript::StartPage(std::string_view key) {
  StDummy.fill(0);
  Stc = 0;
  if (key.size() > kKeyBytes) {
    Debug::LogWarning("Script key is longer than 128 bytes; no row has it");
    ScriptOn = false;
  } else {
    for (char c : key) StDummy[static_cast<size_t>(Stc++)] = static_cast<unsigned char>(c);
    std::string name =
        Utf8RoundTrip(std::string(reinterpret_cast<const char*>(StDummy.data()), static_cast<size_t>(Stc)));
    std::erase(name, '\0');
    ScriptOnSet(name);
  }
  ScriptCount = 0;
  ScriptStatus = kPageEnd;
  ScriptChenge = 1;
  ScriptLoop = false;
  IndentFlg = 0;
  IndentRFlg = 0;
}

void DemoScript::IndentBegin() {
  if (IndentFlg != 0) return;
  IndentFlg = 1;
  if (!TextBase2) return;
  TextBase2->text = Utf8RoundTrip(LineString());
  IndentPer = TextBase2->preferredWidth();
}

// Breaks the line once it is too wide: a field of 600 with an indent of 40 allows 600 - 24 - 40 =
// 536.
void DemoScript::WrapCheck() {
  DstTextWk2 = Utf8RoundTrip(LineString());
  if (TextBase2) TextBase2->text = DstTextWk2;
  if (ScriptChenge == 1 || !TextBase2) return;
  if (TextBase2->preferredWidth() > TextWidthSize - 24 - IndentPer) RetAdd();
}

void DemoScript::ShowPage() {
  if (TextBase) TextBase->text = Utf8RoundTrip(TextString());
}

// Both callers run this last, so an exit overrides the typing or hurry state set in the same frame
// and is carried out by the next ScriptStep.
void DemoScript::ExitCheck() {
  if (!ev) ev = EventSystem::current();
  GameObject* selected = ev ? ev->currentSelectedGameObject() : nullptr;
  if (selected && selected->name == "ExitButton") ScriptStatus = kExit;
}

// Adds at most one text element per call; commands before it are carried out in the same frame. At
// speed 6 WaitStep needs six frames to count down to 0, so the next element comes on the seventh.
void DemoScript::TypeStep() {
  using K = ScriptCommandKind;
  bool paused = false;
  int pause = 0;
  ScriptLoop = true;
  while (ScriptLoop && ScriptOn) {
    const std::string& row = Row();
    if (static_cast<size_t>(ScriptCount) >= row.size()) {
      DemoEndStatus = 1;
      ScriptOn = false;
      break;
    }
    ScriptElement e = ReadScriptElement(row, static_cast<size_t>(ScriptCount));
    ScriptCount = static_cast<int>(e.end);
    switch (e.kind) {
      case K::Text:
        AddCharacter(std::string_view(row).substr(e.begin, e.end - e.begin));
        ScriptLoop = false;
        break;
      case K::LineBreak: RetAdd(); break;
      case K::Anime:
        if (ani) ani->Play("Scene" + std::to_string(e.number), 0, 0);
        break;
      case K::AnimeSkip: break;
      case K::Speed: ScriptWait = e.number; break;
      case K::Wait:
        paused = true;
        pause = e.number;
        ScriptLoop = false;
        break;
      case K::IndentBegin: IndentBegin(); break;
      case K::IndentEnd:
        if (IndentRFlg == 0) IndentRFlg = 1;
        break;
      case K::Page: StartPage(e.key); break;
      case K::End:
        ScriptOn = false;
        DemoEndStatus = 1;
        ScriptLoop = false;
        break;
      case K::Break:
        ScriptStatus = kPageEnd;
        ScriptLoop = false;
        break;
      case K::Error:
        Debug::Log("CommandError!");
        ScriptOn = false;
        break;
    }
    if (ScriptOn && static_cast<size_t>(ScriptCount) >= Row().size()) {
      DemoEndStatus = 1;
      ScriptOn = false;
    }
  }
  WrapCheck();
  if (ScriptOn) {
    ShowPage();
    if (ScriptChenge != 1) {
      ScriptStatus = kWaiting;
      WaitCount = ScriptWait;
    }
  }
  // Set after the normal wait so that the script's pause replaces it.
  if (paused) {
    ScriptStatus = kWaiting;
    WaitCount = pause;
  }
  ScriptChenge = 0;
}

// Finishes the page in one frame: text does not end the loop, pauses are dropped and of several
// animation cues at most the last is played.
void DemoScript::HurryStep() {
  using K = ScriptCommandKind;
  std::string anime;
  ScriptLoop = true;
  while (ScriptLoop && ScriptOn) {
    const std::string& row = Row();
    if (static_cast<size_t>(ScriptCount) >= row.size()) {
      DemoEndStatus = 1;
      ScriptOn = false;
      break;
    }
    ScriptElement e = ReadScriptElement(row, static_cast<size_t>(ScriptCount));
    ScriptCount = static_cast<int>(e.end);
    switch (e.kind) {
      case K::Text: AddCharacter(std::string_view(row).substr(e.begin, e.end - e.begin)); break;
      case K::LineBreak: RetAdd(); break;
      case K::Anime: anime = "Scene" + std::to_string(e.number); break;
      case K::AnimeSkip:
      case K::Wait: break;
      case K::Speed: ScriptWait = e.number; break;
      case K::IndentBegin: IndentBegin(); break;
      case K::IndentEnd:
        if (IndentRFlg == 0) IndentRFlg = 1;
        break;
      case K::Page: StartPage(e.key); break;
      case K::End:
        ScriptOn = false;
        DemoEndStatus = 1;
        ScriptLoop = false;
        break;
      case K::Break: ScriptStatus = kPageEnd; break;
      case K::Error:
        Debug::Log("CommandError!");
        ScriptOn = false;
        break;
    }
    // TypeStep checks once at its end, but here a whole page is added in one loop, so each line
    // has to be measured as it grows.
    WrapCheck();
    if (ScriptOn && static_cast<size_t>(ScriptCount) >= Row().size()) {
      DemoEndStatus = 1;
      ScriptOn = false;
    }
  }
  // Only the before-battle and after-win pictures follow the cues of a hurried page; a page
  // without cues leaves the picture as it is.
  if ((Pvc->DemoNo == 0 || Pvc->DemoNo == 1) && ani && !anime.empty()) ani->Play(anime, 0, 0);
  if (ScriptOn) {
    ShowPage();
    if (ScriptChenge != 1) {
      ScriptStatus = kWaiting;
      WaitCount = ScriptWait;
    }
  } else if (DemoEndStatus == 1) {
    ShowPage();
  }
  ScriptChenge = 0;
}

void DemoScript::WaitStep() {
  WaitCount -= 1;
  if (WaitCount == 0) ScriptStatus = kTyping;
  if (Pressed()) ScriptStatus = kHurry;
  ExitCheck();
}

void DemoScript::PageEndStep() {
  if (Pressed()) {
    // StartPage has already chosen the next row, so only the old text has to go before typing
    // continues.
    ClearText();
    ScriptStatus = kTyping;
    if (TextBase) TextBase->text.clear();
    WaitCount = 6;
  }
  ExitCheck();
}
