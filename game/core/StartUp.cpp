/*
 * Boots the game and hands over to the title screen or the debug menu. Start sets the resolution,
 * prepares the services, creates or reuses the persistent objects, resets the story position and
 * chooses the language; the later steps need the global state that the object step provides. It
 * ends by setting status, which drives Update: 1 waits for the logo to finish, 0 runs the debug
 * jump menu, and 99 does nothing. Other scenes reach the persistent objects through static members
 * such as PV and FSc.
 */
#include "core/StartUp.h"

#include <cctype>

#include "core/FadeControllor.h"
#include "core/PublicValeSc.h"
#include "core/SaveData.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/mobile/GameServices.h"
#include "store/AdsManager.h"
#include "store/PlayFabManager.h"
#include "story/Scenario.h"
#include "story/ScriptData.h"

using namespace engine;

namespace {
std::string Lower(std::string s) {
  // std::tolower is undefined for negative values, hence the cast to unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// A persistent copy of a template, optionally named after it.
GameObject* MakePersistent(const std::string& templateName, bool takeTemplateName) {
  GameObject* go = Instantiate(templateName);
  if (!go) return nullptr;
  // The name matters for the global state object: a later pass of Start finds it as "PublicValue"
  // and then skips creating the set again.
  go->name = takeTemplateName ? templateName : templateName + "(Clone)";
  DontDestroyOnLoad(go);
  return go;
}
}  // namespace

StartUp::Resolution StartUp::ResolutionFor(int screenWidth, int screenHeight) {
  // Capped at 1 so that small screens are never enlarged; a height of 0 also gives 1 and avoids
  // the division. For 2560 x 1440 the scale is 0.75, giving 1920 x 1080. For 1440 x 2560 it is
  // 0.421875, and the width of 607.5 is cut to 607.
  float scale = screenHeight > 0 ? std::min(1080.0f / static_cast<float>(screenHeight), 1.0f) : 1.0f;
  return {static_cast<int>(static_cast<float>(screenWidth) * scale),
          static_cast<int>(static_cast<float>(screenHeight) * scale)};
}

LanguageNo StartUp::LanguageFromSystemTag(const std::string& tag) {
  std::string t = Lower(tag);
  // Both tag styles end up alike: "zh_TW" becomes "zh-tw", with "zh" as the primary part and "tw"
  // as the region.
  for (char& c : t)
    if (c == '_') c = '-';
  std::string primary = t.substr(0, t.find('-'));
  if (primary == "ja") return LanguageNo::Japanese;
  if (primary == "en") return LanguageNo::English;
  if (primary == "fr") return LanguageNo::French;
  if (primary == "ko") return LanguageNo::Korean;
  if (primary == "zh") {
    // The script decides; failing that, the regions that write each script.
    if (t.find("-hans") != std::string::npos) return LanguageNo::Chinese_S;
    // Scripts are tested before regions, so "zh-Hans-HK" gives simplified Chinese although its
    // region alone would give traditional.
    if (t.find("-hant") != std::string::npos) return LanguageNo::Chinese_T;
    // Takes everything after "zh-", so the region matches only when nothing follows it. The size
    // test leaves a bare "zh" with an empty region, which ends as English.
    std::string region = t.size() > 3 ? t.substr(3) : "";
    if (region == "cn" || region == "sg") return LanguageNo::Chinese_S;
    if (region == "tw" || region == "hk" || region == "mo") return LanguageNo::Chinese_T;
    return LanguageNo::English;  // Chinese without a script variant
  }
  return LanguageNo::English;
}

void StartUp::Start() {
  // 1. Screens taller than 1080 pixels are asked for at a height of 1080, same aspect.
  Resolution r = ResolutionFor(Screen::width, Screen::height);
  Screen::SetResolution(r.width, r.height, true, 60);

  // 2. The advert facade and the cloud data manager (both act on their first call only).
  if (AdsManager* ads = AdsManager::Instance()) ads->Setup();
  if (PlayFabManager* cloud = PlayFabManager::Instance()) cloud->Setup();

  // 3. The persistent objects exist once per run.
  if (GameObject* existing = GameObject::Find("PublicValue")) {
    PV = existing;
  } else {
    CreatePersistentObjects();
  }

  // 4. Every pass restarts the story position.
  Pvc = PV ? PV->GetComponent<PublicValeSc>() : nullptr;
  if (!Pvc) {
    Log::Error("StartUp: the global state object is missing");
    // Update has no case for 99, so the component stays idle.
    status = 99;
    return;
  }
  Pvc->DebugOn = false;
  Pvc->StageCount = 0;
  Pvc->DemoNo = 0;
  // The provider looks the state up through the static PV at each call and captures nothing, so it
  // does not depend on this component staying alive. With no state it returns an empty object.
  Trace::SetStateProvider([] {
    PublicValeSc* state = PV ? PV->GetComponent<PublicValeSc>() : nullptr;
    return state ? state->ToJson() : nlohmann::ordered_json::object();
  });

  // 5. The arrival fade.
  Fdc = FSc ? FSc->GetComponent<FadeControllor>() : nullptr;
  if (Fdc) Fdc->SetFade(FadeControllor::kArrive);

  // 6.
  Pvc->DebugTextOn = DebugTextMode;

  // 7. The language: the stored choice, else the device's.
  LanguageNo language;
  if (PlayerPrefs::HasKey(SaveData::LanguageData)) {
    Pvc->AppLanguage = PlayerPrefs::GetInt(SaveData::LanguageData);
    Log::Info("SaveData Found! : " + std::to_string(Pvc->AppLanguage));
    // A stored 9, for example, stays 9 in AppLanguage while language becomes English (1).
    language = static_cast<LanguageNo>(Pvc->LanguageColumn());
  } else {
    Log::Info("SaveData Not Found");
    language = LanguageFromSystemTag(Application::systemLanguageTag());
    Pvc->AppLanguage = static_cast<int>(language);
  }

  // 8. The debug drop-down follows the language (its handler writes the same value back). A
  // stored value outside the six languages reads as English and stays in the global state as it
  // was stored: the drop-down shows English without its handler running.
  LangNo = language;
  if (DropD) {
    // Connected before the value is set below, so that the handler can already respond to that
    // change.
    DropD->onValueChanged.Connect(this, [this](int) { OnValueChanged(DropD.get()); });
    if (Pvc->AppLanguage == static_cast<int>(language))
      DropD->value(Pvc->AppLanguage);
    else
      DropD->SetValueWithoutNotify(static_cast<int>(language));
  }

  // 9. Logo, or the debug window.
  if (!DebugMode) {
    status = 1;
    Pvc->DebugOn = false;
    return;
  }
  if (DebugScreen) DebugScreen->SetActive(true);
  if (DebugWindow) DebugWindow->SetActive(true);
  ev = EventSystem::current();
  auto* controller = SnC ? SnC->GetComponent<ScenarioControllorSc>() : nullptr;
  if (controller && !controller->Scenario.empty()) {
    Pvc->ScenarioObject = controller->Scenario[0];
    // The jump menu takes its battle scene names from here; without SnBase its "_MAIN" entries set
    // the stage but load nothing.
    SnBase = controller->Scenario[0] ? controller->Scenario[0]->GetComponent<ScenarioBase>() : nullptr;
  }
  Pvc->DebugOn = true;
  status = 0;
  // The debug menu can jump straight into story scenes, so the script data is prepared here.
  ScriptDataSystemCV::Init();
}

void StartUp::CreatePersistentObjects() {
  PV = MakePersistent(PublicV, true);
  FSc = MakePersistent(Fade, true);
  PtC = MakePersistent(PartC, true);
  SnC = MakePersistent(ScenarioC, true);
  FtC = MakePersistent(FontData, true);
  // This is the one copy that keeps the "(Clone)" suffix, so a lookup by its bare template name
  // would not match.
  Sps = MakePersistent(SpecialS, false);
  // Once per run: the cloud login and the game services.
  if (PlayFabManager* cloud = PlayFabManager::Instance()) cloud->Login();
  if (!GameServices::IsInitialized()) GameServices::Initialize();
}

void StartUp::OnEnable() {
  // Dropping old connections first keeps a repeated enable from leaving two handlers for the same
  // event.
  OnDisable();
  loginSucceededConnection_ = GameServices::UserLoginSucceeded().Connect(this, [this] { OnUserLoginSucceeded(); });
  loginFailedConnection_ = GameServices::UserLoginFailed().Connect(this, [this] { OnUserLoginFailed(); });
}

void StartUp::OnDisable() {
  if (loginSucceededConnection_) GameServices::UserLoginSucceeded().Disconnect(loginSucceededConnection_);
  if (loginFailedConnection_) GameServices::UserLoginFailed().Disconnect(loginFailedConnection_);
  // Zero stands for "not connected", which makes another OnDisable harmless.
  loginSucceededConnection_ = loginFailedConnection_ = 0;
}

void StartUp::OnUserLoginSucceeded() { Log::Info("User logged in successfully."); }

void StartUp::OnUserLoginFailed() { Log::Info("User login failed."); }

void StartUp::Update() {
  switch (status) {
    case 1: {
      if (!LogoAnimator) return;
      // A normalised time above 1 means the logo has played through once.
      if (LogoAnimator->GetCurrentAnimatorStateInfo(0).normalizedTime > 1.0f) {
        LogoAnimator->speed = 0;
        SceneManager::LoadScene("TitleScene");
        // Stops later frames from asking for the title scene again while it loads.
        status = 99;
      }
      return;
    }
    case 0: DebugJumpMenu(); return;
    default: return;
  }
}

void StartUp::DebugJumpMenu() {
  if (!Input::GetMouseButton(0) || !ev) return;
  GameObject* selected = ev->currentSelectedGameObject();
  if (!selected || !Pvc) return;
  const std::string& tag = selected->tag;
  // Turns a tag into a stage index, or -1 when none fits: "S3_BD" with the suffix "_BD" gives 2.
  // The whole tag is compared, so "S2_LAD" is not mistaken for an "_AD" entry.
  auto stageOf = [&](const char* suffix) -> int {
    for (int i = 0; i < 5; ++i)
      if (tag == "S" + std::to_string(i + 1) + suffix) return i;
    return -1;
  };
  int stage;
  if ((stage = stageOf("_BD")) >= 0) {
    // DemoNo goes with the suffix: 0 for "_BD", 1 for "_AD" and 2 for "_LAD". It is set before the
    // load so that the opened scene can read it.
    Pvc->StageCount = stage, Pvc->DemoNo = 0;
    SceneManager::LoadScene("DemoMain");
  } else if ((stage = stageOf("_MAIN")) >= 0) {
    Pvc->StageCount = stage;
    if (SnBase) SceneManager::LoadScene(SnBase->ScenarioSet[stage].BattleSceneName);
  } else if ((stage = stageOf("_AD")) >= 0) {
    Pvc->StageCount = stage, Pvc->DemoNo = 1;
    SceneManager::LoadScene("DemoMain");
  } else if ((stage = stageOf("_LAD")) >= 0) {
    Pvc->StageCount = stage, Pvc->DemoNo = 2;
    SceneManager::LoadScene("DemoMainContinue");
  } else if (tag == "StaffRoll") {
    Pvc->StageCount = 4, Pvc->DemoNo = 2;
    SceneManager::LoadScene("StaffRoll");
  } else if (tag == "Teabreak") {
    Pvc->StageCount = 2, Pvc->DemoNo = 3;
    SceneManager::LoadScene("DemoMainTeaBreak");
  } else if (tag == "Store_BTN") {
    Pvc->StageCount = 0, Pvc->DemoNo = 4;
    SceneManager::LoadScene("Store");
  } else if (tag == "PaymentDemo_BTN") {
    SceneManager::LoadScene("PaymentDemo");
  } else if (tag == "Title_BTN") {
    SceneManager::LoadScene("TitleScene");
    if (LogoAnimator) LogoAnimator->speed = 0;
    // Leaves the menu state, so further clicks are ignored while the title loads.
    status = 99;
  }
}

void StartUp::OnValueChanged(Dropdown* Dp) {
  if (!Dp || !Pvc) return;
  int v = Dp->value();
  LangNo = static_cast<LanguageNo>(v);
  static const char* kLabels[] = {
      "日本語:", "英語:", "中国語:", "中国語:", "韓国語:", "フランス語:", "言語その他→英語:"};
  // Entries 0 to 5 map to themselves and the seventh, for other languages, maps to English, so
  // AppLanguage never receives 6 from here.
  static const int kLanguage[] = {0, 1, 2, 3, 4, 5, 1};
  // Both tables have seven entries, so this check must come before either is indexed.
  if (v < 0 || v > 6) return;
  Log::Info(std::string(kLabels[v]) + Application::systemLanguageTag());
  Pvc->AppLanguage = kLanguage[v];
}
