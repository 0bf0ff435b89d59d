// The loading scene ("Loading": progress, the rewarded-video offer and its failure panel), the
// rewarded-movie scene ("AdRewordMovie"), the recommended-games panel's templates and the
// command-line switches of the advert and feed services.
#include "core/FadeControllor.h"
#include "core/LoadingScene.h"
#include "core/MovieRewordMain.h"
#include "core/StartUp.h"
#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/java/SimulatedAdSdk.h"
#include "scenes/Build.h"
#include "scenes/Scenes.h"
#include "scenes/StoryParts.h"
#include "services/webview/GViewButton.h"
#include "services/webview/SimpleWebview.h"
#include "store/GameConsts.h"

using namespace engine;
using com::zorbel::vornaks::webview::GViewButton;
using com::zorbel::vornaks::webview::SimpleWebview;
using com::zorbel::vornaks::webview::WebviewDialogAnimation;

namespace scenes {
namespace {

const Color kInk = Color::FromBytes(59, 31, 43);
const Color kPaper = Color::FromBytes(255, 240, 232);
const Color kCard = Color::FromBytes(255, 250, 246);
const Color kRose = Color::FromBytes(255, 150, 182);
const Color kGold = Color::FromBytes(250, 214, 120);

// Reveals the scene with the arrival fade (the story fades out before it opens the scene).
class ArrivalFadeSc : public Component {
 public:
  void Start() override {
    if (StartUp::FSc)
      if (auto* fade = StartUp::FSc->GetComponent<FadeControllor>()) fade->SetFade(FadeControllor::kArrive);
  }
};

// A panel card with a picture above its buttons.
GameObject* Card(Transform* parent, const std::string& name, const std::string& picture, Vector2 pictureSize) {
  Image* card = MakeImage(parent, name, {0, -260}, {960, 720}, kCard);
  MakeImage(card->transform(), name + "Picture", {0, 110}, pictureSize, Color::white(), picture)->raycastTarget = false;
  return card->gameObject();
}

// Connects a button's click to an operation of the loading scene.
void OnClick(Button* button, Ref<LoadingScene> sc, void (*operation)(LoadingScene&)) {
  button->onClick.Connect(button, [sc, operation] {
    if (sc) operation(*sc);
  });
}

// A button named like its tag with a system text caption.
Button* TextButton(Transform* parent, const std::string& name, const std::string& key, Vector2 position, Color color) {
  auto* button = KeyButton(parent, name, key, position, {400, 150})->GetComponent<Button>();
  if (auto* image = button->gameObject()->GetComponent<Image>()) image->color = color;
  return button;
}

void BuildLoading() {
  MakeCamera(kPaper);
  GameObject* canvas = MakeCanvas("Canvas");
  Transform* ui = canvas->transform();
  KeyLabel(ui, "LoadingText", "sys28", {0, 420}, {1000, 160}, 64, TextAlignment::Center, kInk);
  Text* percent = MakeLabel(ui, "PercentText", "", {0, 300}, {600, 100}, 56, TextAlignment::Center, kInk);

  GameObject* root = GameObject::Create("LoadingScene");
  root->AddComponent<ArrivalFadeSc>();
  auto* sc = root->AddComponent<LoadingScene>();
  Ref<LoadingScene> handle(sc);

  // The offer: a video worth 100 more hit points; watch it, or go straight to the duel.
  GameObject* offer = Card(ui, "AdCanvas", "loading/offer.svg", {720, 300});
  Button* watch = MakeButton(offer->transform(), "WatchButton", "WatchButton", "", {-220, -180}, {400, 150}, kRose);
  MakeImage(watch->transform(), "WatchIcon", {0, 0}, {120, 120}, Color::white(), "loading/watch.svg")->raycastTarget =
      false;
  OnClick(watch, handle, [](LoadingScene& s) { s.WatchAd(true); });
  OnClick(TextButton(offer->transform(), "SkipButton", "sys04", {220, -180}, kGold), handle,
          [](LoadingScene& s) { s.WatchAd(false); });

  // No video could be played: back to the offer.
  GameObject* failed = Card(ui, "NoLoadPanel", "loading/novideo.svg", {320, 240});
  OnClick(TextButton(failed->transform(), "NoLoadButton", "sys08", {0, -180}, kGold), handle,
          [](LoadingScene& s) { s.NoLoadActive(); });
  failed->SetActive(false);

  sc->percentTextUI = percent;
  sc->AdCanvas = offer;
  sc->noLoad = failed;
}

void BuildAdRewordMovie() {
  MakeCamera(kPaper);
  GameObject::Create("AdRewordMovie")->AddComponent<MovieRewordMain>();
}

// One picture button of the recommended-games panel (hidden until its picture arrives).
GameObject* BuildWebviewItem() {
  GameObject* go = GameObject::Create("WebviewItem");
  auto* rect = go->AddComponent<RectTransform>();
  rect->sizeDelta = {static_cast<float>(GViewButton::BaseWidth), 450};
  auto* image = go->AddComponent<Image>();
  image->color = Color::white();
  auto* button = go->AddComponent<GViewButton>();
  button->webTexture = image;
  return go;
}

// The recommended-games panel in a screen of the given size.
GameObject* BuildWebviewPanel(bool landscape) {
  GameObject* root = GameObject::Create(landscape ? "WebviewPanel_landscape" : "WebviewPanel_portrait");
  root->AddComponent<RectTransform>();
  auto* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = 900;
  root->AddComponent<CanvasGroup>();
  root->AddComponent<Animator>();
  auto* appear = root->AddComponent<WebviewDialogAnimation>();
  Transform* r = root->transform();
  GameObject* backdrop = MakeStretched(r, "Backdrop");
  backdrop->AddComponent<Image>()->color = Color{0, 0, 0, 0.7f};

  Vector2 size = landscape ? Vector2{1040, 1000} : Vector2{1000, 1700};
  Image* panel = MakeImage(r, "WebViewPanel", {0, 0}, size, kCard);
  Transform* p = panel->transform();
  float top = size.y / 2;
  Text* title = MakeLabel(p, "TitleText", "", {0, top - 110}, {size.x - 80, 170}, 60, TextAlignment::Center, kInk);
  Text* content = MakeLabel(p, "ContentText", "", {0, top - 230}, {size.x - 80, 60}, 36, TextAlignment::Center, kInk);
  GameObject* loading = MakeRect(p, "LoadingIndicator", {0, 0}, {120, 120});
  GameObject* items = MakeRect(p, "ItemContents", {0, -40}, {size.x - 80, size.y - 560});
  Text* countdown =
      MakeLabel(p, "CountDownText", "", {-size.x / 2 + 120, -top + 110}, {160, 120}, 64, TextAlignment::Center, kInk);
  Button* close = MakeButton(p, "CloseButton", "Untagged", "", {size.x / 2 - 220, -top + 110}, {340, 130}, kRose, 44);
  Text* closeText = nullptr;
  if (Transform* caption = close->transform()->Find("Text")) closeText = caption->gameObject()->GetComponent<Text>();

  appear->panel = p;
  auto* view = root->AddComponent<SimpleWebview>();
  view->TitleText = title;
  view->ContentText = content;
  view->CountDownText = countdown;
  view->CloseButton = close;
  view->CloseButtonText = closeText;
  view->WebViewPanel = p;
  view->LoadingIndicator = loading->transform();
  view->ItemContents = items->transform();
  view->WebviewCanvas = canvas;
  view->ItemSample = "VXWebview/WebviewItem";
  return root;
}

}  // namespace

void RegisterAdvertScenes() {
  SceneManager::Register("Loading", BuildLoading);
  SceneManager::Register("AdRewordMovie", BuildAdRewordMovie);
  Engine::RegisterTemplate("VXWebview/WebviewItem", BuildWebviewItem);
  Engine::RegisterTemplate(SimpleWebview::kTemplate + "_portrait", [] { return BuildWebviewPanel(false); });
  Engine::RegisterTemplate(SimpleWebview::kTemplate + "_landscape", [] { return BuildWebviewPanel(true); });
  CommandLine::AddFlag("--ad-no-fill", "the simulated advert SDK has no advert to show (failure paths)",
                       [] { java::SimulatedAdSdk::fill = false; });
  CommandLine::AddOption("--feed-host", "URL", "base address of the publisher's web service (the games feed)",
                         [](const std::string& url) {
                           if (!url.starts_with("http://") && !url.starts_with("https://")) return false;
                           GameConsts::settings().serviceHost = url;
                           return true;
                         });
}

}  // namespace scenes
