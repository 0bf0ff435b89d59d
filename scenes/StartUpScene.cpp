// The first scene: the start-up component, its logo and its debug window.
#include "core/StartUp.h"
#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/ui/Dropdown.h"
#include "scenes/Build.h"
#include "scenes/Scenes.h"
#include "services/TarvoRec.h"
#include "store/AdsManager.h"
#include "store/PlayFabManager.h"
#include "store/Reviri_Main.h"

using namespace engine;

namespace scenes {
namespace {

const Color kInk = Color::FromBytes(59, 31, 43);
const Color kPaper = Color::FromBytes(255, 240, 232);

Dropdown* MakeLanguageDropdown(Transform* parent) {
  Image* bg = MakeImage(parent, "LanguageDropdown", {0, 780}, {600, 100}, Color::white());
  auto* dd = bg->gameObject()->AddComponent<Dropdown>();
  dd->targetGraphic = bg;
  dd->captionText = MakeLabel(bg->transform(), "Label", "", {0, 0}, {580, 90}, 44, TextAlignment::Center, kInk);
  // An option is known by its position, from 0 for Japanese to 6 for Other, so inserting or
  // reordering entries changes what a selected index means.
  dd->AddOptions({"日本語", "English", "繁體中文", "简体中文", "한국어", "Français", "Other"});
  return dd;
}

// The jump menu: one button per story scene, battle and special scene.
GameObject* MakeDebugWindow(Transform* canvas) {
  GameObject* window = MakeStretched(canvas, "DebugWindow");
  window->AddComponent<Image>()->color = Color{1, 1, 1, 0.92f};
  // Parallel to captions: the suffix goes into the tags, the caption is what the row's label
  // shows.
  const char* rows[] = {"_BD", "_MAIN", "_AD", "_LAD"};
  const char* captions[] = {"Story", "Battle", "After win", "Continue"};
  for (int r = 0; r < 4; ++r) {
    MakeLabel(window->transform(), std::string("Row") + rows[r], captions[r], {-420, 520.0f - r * 170}, {200, 120}, 36,
              TextAlignment::Center, kInk);
    for (int s = 0; s < 5; ++s) {
      // Name and tag are both built from column and row: r = 2, s = 0 gives "S1_AD" with the
      // caption "1" at x -250, y 180. No handler is connected here, so the tag is what tells one
      // button from another.
      std::string tag = "S" + std::to_string(s + 1) + rows[r];
      MakeButton(window->transform(), tag, tag, std::to_string(s + 1), {-250.0f + s * 140, 520.0f - r * 170},
                 {120, 120});
    }
  }
  const char* specials[] = {"StaffRoll", "Teabreak", "Store_BTN", "Title_BTN", "PaymentDemo_BTN"};
  const char* specialCaptions[] = {"Staff roll", "Tea break", "Store", "Title", "Payments"};
  // Two columns again: i = 3 lands at x 280, y -430, and the fifth button stands alone on the left
  // at y -600.
  for (int i = 0; i < 5; ++i)
    MakeButton(window->transform(), specials[i], specials[i], specialCaptions[i],
               {-280.0f + (i % 2) * 560, -260.0f - (i / 2) * 170}, {520, 130});
  return window;
}

// The game's services: kept from the first pass; later passes' copies remove themselves.
void MakeServices() {
  GameObject::Create("AdsManager")->AddComponent<AdsManager>();
  GameObject* cloud = GameObject::Create("PlayFabManager");
  auto* api = cloud->AddComponent<PlayFabAPIs>();
  // Both components share one object, and the manager is handed its API component here.
  cloud->AddComponent<PlayFabManager>()->api = api;
  GameObject::Create("Reviri_Main")->AddComponent<Reviri_Main>();
}

void BuildStartUp() {
  MakeCamera(kPaper);
  MakeServices();
  GameObject* canvas = MakeCanvas("LogoCanvas", 0);
  GameObject* logo = MakeRect(canvas->transform(), "Logo", {0, 80}, {1080, 1080});
  // The mark and the name start with alpha 0, so the logo is invisible at first; the Animator sits
  // on their common parent.
  MakeImage(logo->transform(), "Mark", {0, 60}, {420, 420}, Color{1, 1, 1, 0}, "art/logo_mark.svg");
  MakeLabel(logo->transform(), "Name", "Velmora", {0, -300}, {1000, 200}, 130, TextAlignment::Center,
            Color{kInk.r, kInk.g, kInk.b, 0});
  auto* logoAnim = logo->AddComponent<Animator>();
  logoAnim->controller = AnimationLibrary::Controller("Logo");

  GameObject* debugScreen = MakeCanvas("DebugScreen", 10);
  GameObject* debugWindow = MakeDebugWindow(debugScreen->transform());
  // A child of the debug window, so the dropdown is shown and hidden with it.
  Dropdown* dropdown = MakeLanguageDropdown(debugWindow->transform());
  // Window and screen are switched off separately, so the menu appears only once both are active
  // again.
  debugWindow->SetActive(false);
  debugScreen->SetActive(false);

  GameObject* go = GameObject::Create("StartUp");
  auto* s = go->AddComponent<StartUp>();
  // These fields take names as plain strings, not object pointers, so a misspelt one still
  // compiles and nothing here checks it.
  s->PublicV = "PublicValue";
  s->Fade = "FadeScreen";
  s->AudioC = "AudioC";
  s->PartC = "ParticleControllor";
  s->ScenarioC = "ScenarioControllor";
  s->FontData = "FontData";
  s->SpecialS = "SpecialServices";
  // Copied when the scene is built; changing the static flag afterwards does not affect this
  // component.
  s->DebugMode = StartUp::DebugStartRequested;
  // The component gets direct pointers to the window and screen, which are inactive by now.
  s->DebugWindow = debugWindow;
  s->DebugScreen = debugScreen;
  s->DropD = dropdown;
  s->LogoAnimator = logoAnim;

  // The publisher's services start with the first pass; later copies remove themselves.
  GameObject::Create("TarvoRec")->AddComponent<TarvoRec>();
}

}  // namespace

// Only the builder is stored under the name; nothing is created until the scene is loaded.
void RegisterStartUpScene() { SceneManager::Register("StartUp", BuildStartUp); }

}  // namespace scenes
