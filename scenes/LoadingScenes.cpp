// The loading scene ("Loading": progress, the rewarded-video offer and its failure panel), the
// rewarded-movie scene ("AdRewordMovie"), the recommended-games panel's templates and the
// command-line switches of the advert and feed services.
#include <vector>

#include "core/FadeControllor.h"
#include "core/LoadingScene.h"
#include "core/MovieRewordMain.h"
#include "core/StartUp.h"
#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/platform/CommandLine.h"
#include "engine/platform/java/SimulatedAdSdk.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/ui/BackKey.h"
#include "scenes/ArtParts.h"
#include "scenes/Build.h"
#include "scenes/Cards.h"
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
// Also the camera's background in both scenes, and the colour of the loading caption on its plate.
const Color kPaper = Color::FromBytes(255, 240, 232);

// Reveals the scene with the arrival fade (the story fades out before it opens the scene).
class ArrivalFadeSc : public Component {
 public:
  // Without the StartUp object or its FadeControllor no fade is set, and the scene simply opens.
  void Start() override {
    if (StartUp::FSc)
      if (auto* fade = StartUp::FSc->GetComponent<FadeControllor>()) fade->SetFade(FadeControllor::kArrive);
  }
};

// A panel card with a picture above its buttons.
GameObject* Card(Transform* parent, const std::string& name, const std::string& art, Vector2 size,
                 const std::string& picture, Vector2 pictureSize) {
  // The offer and the failure panel both come through here and so share one place below the
  // centre, under the hearts and the percentage.
  Image* card = MakeCard(parent, name, {0, -260}, size, art);
  MakeImage(card->transform(), name + "Picture", {0, 110}, pictureSize, Color::white(), picture)->raycastTarget = false;
  return card->gameObject();
}

// Connects a button's click to an operation of the loading scene.
void OnClick(Button* button, Ref<LoadingScene> sc, void (*operation)(LoadingScene&)) {
  // The Ref is tested at each click, so a click after the loading scene's object is gone does
  // nothing. As the operation is a plain function pointer, the lambdas passed in cannot capture
  // anything.
  button->onClick.Connect(button, [sc, operation] {
    if (sc) operation(*sc);
  });
}

// A button named like its tag with a system text caption on a drawn face.
Button* TextButton(Transform* parent, const std::string& name, const std::string& key, Vector2 position,
                   ButtonFace face) {
  // The size is fixed at 400 x 150, the same as the watch button, so the offer's two buttons
  // match.
  auto* button = KeyButton(parent, name, key, position, {400, 150})->GetComponent<Button>();
  StyleButton(button, face);
  return button;
}

// The load's progress as ten hearts that fill in from the left.
class ProgressHearts : public Component {
 public:
  Ref<LoadingScene> scene;
  // In order from left to right; Update fills by index, not by position.
  std::vector<Ref<Image>> hearts;
  void Update() override {
    LoadingScene* sc = scene.get();
    // Counts as 0 while there is no scene object or its load has not begun, which leaves the
    // hearts empty.
    float done = sc && sc->LoadScene ? sc->LoadScene->progress() : 0;
    // A heart fills only when its whole tenth is done: 0.35 gives 3.501 and so 3 hearts. The small
    // addition makes up for float rounding, so that a product of 6.9995 still counts as 7.
    int full = static_cast<int>(done * static_cast<float>(hearts.size()) + 0.001f);
    for (size_t i = 0; i < hearts.size(); ++i)
      if (Image* heart = hearts[i].get()) heart->sprite = static_cast<int>(i) < full ? full_ : empty_;
  }
  // The two sprites are looked up once and shared by the hearts. Update is called straight away so
  // that the pictures match the progress from the start.
  void Start() override {
    full_ = Sprite::Find("ui/pip_full.svg");
    empty_ = Sprite::Find("ui/pip_empty.svg");
    Update();
  }

 private:
  std::shared_ptr<Sprite> full_, empty_;
};

// The LoadingScene component is made before the buttons because their click handlers need a handle
// to it; it receives its own widgets at the end, when they exist.
void BuildLoading() {
  MakeCamera(kPaper);
  GameObject* kitchen = GameObject::Create("Background");
  auto* picture = kitchen->AddComponent<SpriteRenderer>();
  picture->sprite = Sprite::Find("loading/background.svg");
  // Far below zero, to keep the background under sprites of ordinary sorting orders.
  picture->sortingOrder = -100;
  GameObject* canvas = MakeCanvas("Canvas");
  Transform* ui = canvas->transform();
  MakeImage(ui, "LoadingPlate", {0, 470}, {1000, 110}, Color::white(), "ui/plate.svg")->raycastTarget = false;
  KeyLabel(ui, "LoadingText", "sys28", {0, 470}, {920, 90}, 56, TextAlignment::Center, kPaper)
      ->gameObject()
      ->AddComponent<FitWidth>();
  GameObject* bar = MakeRect(ui, "ProgressHearts", {0, 350}, {900, 90});
  Text* percent = MakeLabel(ui, "PercentText", "", {0, 250}, {600, 90}, 56, TextAlignment::Center, kInk);

  GameObject* root = GameObject::Create("LoadingScene");
  root->AddComponent<ArrivalFadeSc>();
  auto* sc = root->AddComponent<LoadingScene>();
  Ref<LoadingScene> handle(sc);
  auto* hearts = bar->AddComponent<ProgressHearts>();
  hearts->scene = handle;
  for (int i = 0; i < 10; ++i) {
    // Centres run from -405 to 405 in steps of 90, so the row is centred on the bar and hearts 80
    // wide have gaps of 10.
    Image* heart = MakeImage(bar->transform(), "Heart" + std::to_string(i), {-405.0f + i * 90, 0}, {80, 80},
                             Color::white(), "ui/pip_empty.svg");
    heart->raycastTarget = false;
    hearts->hearts.emplace_back(heart);
  }

  // The offer: a video worth 100 more hit points; watch it, or go straight to the duel.
  GameObject* offer = Card(ui, "AdCanvas", "card_offer", {960, 760}, "loading/offer.svg", {720, 300});
  // The figure is fixed text and is not read from the reward itself, so a change of the reward has
  // to be made here as well.
  MakeLabel(offer->transform(), "OfferPoints", "+100", {180, 104}, {220, 90}, 60, TextAlignment::Center,
            Color::white());
  // The caption is empty because the icon below takes its place. At -220 and 220, two buttons 400
  // wide leave 40 between them.
  Button* watch = MakeButton(offer->transform(), "WatchButton", "WatchButton", "", {-220, -190}, {400, 150});
  StyleButton(watch, ButtonFace::Pink);
  MakeImage(watch->transform(), "WatchIcon", {0, 4}, {110, 110}, Color::white(), "loading/watch.svg")->raycastTarget =
      false;
  // Both answers go through WatchAd: true asks for the video, false goes on without it.
  OnClick(watch, handle, [](LoadingScene& s) { s.WatchAd(true); });
  Button* skip = TextButton(offer->transform(), "SkipButton", "sys04", {220, -190}, ButtonFace::Gold);
  OnClick(skip, handle, [](LoadingScene& s) { s.WatchAd(false); });
  // The back key turns the offer down, as its way past does.
  skip->gameObject()->AddComponent<BackKey>();

  // No video could be played: back to the offer.
  GameObject* failed = Card(ui, "NoLoadPanel", "card_noload", {960, 720}, "loading/novideo.svg", {360, 260});
  Button* back = TextButton(failed->transform(), "NoLoadButton", "sys08", {0, -180}, ButtonFace::Gold);
  OnClick(back, handle, [](LoadingScene& s) { s.NoLoadActive(); });
  back->gameObject()->AddComponent<BackKey>();
  // Hidden at first, while the offer is left showing.
  failed->SetActive(false);

  // LoadingScene reaches the percentage and the two panels only through these fields, so a widget
  // that is rebuilt or replaced must be assigned here again.
  sc->percentTextUI = percent;
  sc->AdCanvas = offer;
  sc->noLoad = failed;
}

// The builder supplies only a camera with a plain background and leaves the rest of the scene to
// the MovieRewordMain component.
void BuildAdRewordMovie() {
  MakeCamera(kPaper);
  GameObject::Create("AdRewordMovie")->AddComponent<MovieRewordMain>();
}

// One picture button of the recommended-games panel (hidden until its picture arrives).
GameObject* BuildWebviewItem() {
  GameObject* go = GameObject::Create("WebviewItem");
  auto* rect = go->AddComponent<RectTransform>();
  // The width comes from GViewButton so that the item and the button's own code agree on it; 450
  // is the height it starts with.
  rect->sizeDelta = {static_cast<float>(GViewButton::BaseWidth), 450};
  auto* image = go->AddComponent<Image>();
  image->color = Color::white();
  auto* button = go->AddComponent<GViewButton>();
  // The button is given the Image on its own object, so the picture and the clickable area are the
  // same rectangle.
  button->webTexture = image;
  return go;
}

// The recommended-games panel in a screen of the given size.
GameObject* BuildWebviewPanel(bool landscape) {
  // One builder serves both orientations; only the name, card art, card size and band height
  // differ, and the other positions are worked out from these.
  GameObject* root = GameObject::Create(landscape ? "WebviewPanel_landscape" : "WebviewPanel_portrait");
  root->AddComponent<RectTransform>();
  auto* canvas = root->AddComponent<Canvas>();
  // High enough to lie over canvases with lower orders, as the panel can open on top of another
  // scene's interface.
  canvas->sortingOrder = 900;
  root->AddComponent<CanvasGroup>();
  root->AddComponent<Animator>();
  auto* appear = root->AddComponent<WebviewDialogAnimation>();
  Transform* r = root->transform();
  GameObject* backdrop = MakeStretched(r, "Backdrop");
  // Black at 70 percent dims the screen behind the card.
  backdrop->AddComponent<Image>()->color = Color{0, 0, 0, 0.7f};

  Vector2 size = landscape ? Vector2{1040, 1000} : Vector2{1000, 1700};
  Image* panel =
      MakeCard(r, "WebViewPanel", {0, 0}, size, landscape ? "card_webview_landscape" : "card_webview_portrait");
  Transform* p = panel->transform();
  float top = size.y / 2;
  // The title sits on the card's rose band (two lines in English), the games under it.
  float band = landscape ? 260 : 300;
  // In portrait, top is 850 and the band 300, so the title is centred at 700 in a box of 780 x
  // 230. In landscape, 500 and 260 give 370 and 820 x 190.
  Text* title = MakeLabel(p, "TitleText", "", {-6, top - 4 - band / 2 + 4}, {size.x - 220, band - 70}, 64,
                          TextAlignment::Center, Color::white());
  title->gameObject()->AddComponent<FitWidth>();
  // Its centre is 50 below the band: 500 in portrait, 190 in landscape.
  Text* content =
      MakeLabel(p, "ContentText", "", {0, top - band - 50}, {size.x - 80, 60}, 36, TextAlignment::Center, kInk);
  GameObject* loading = MakeRect(p, "LoadingIndicator", {0, -20}, {150, 150});
  Image* beads = MakeImage(loading->transform(), "Spinner", {0, 0}, {150, 150}, Color::white(), "ui/spinner.svg");
  beads->raycastTarget = false;
  // Leaves 920 x 1140 for the games in portrait and 960 x 440 in landscape.
  GameObject* items = MakeRect(p, "ItemContents", {0, -40}, {size.x - 80, size.y - 560});
  // Set here and not where the spinner is made, because it refers to the item container, which has
  // to exist first.
  beads->gameObject()->AddComponent<Spin>()->hideWhenFilled = items->transform();
  // The countdown sits in the lower left corner and the close button at the same height on the
  // right: x is -370 and 270 in portrait, y is -740 for both.
  Image* plate =
      MakeImage(p, "CountDownPlate", {-size.x / 2 + 130, -top + 110}, {130, 130}, Color::white(), "ui/badge.svg");
  plate->raycastTarget = false;
  Text* countdown = MakeLabel(p, "CountDownText", "", {-size.x / 2 + 130, -top + 114}, {110, 100}, 56,
                              TextAlignment::Center, Color::white());
  Button* close = MakeButton(p, "CloseButton", "Untagged", "", {size.x / 2 - 230, -top + 110}, {340, 130});
  StyleButton(close, ButtonFace::Pink);
  close->gameObject()->AddComponent<BackKey>();
  // Stays null if the button has no "Text" child, and the view then gets a null CloseButtonText.
  Text* closeText = nullptr;
  if (Transform* caption = close->transform()->Find("Text")) closeText = caption->gameObject()->GetComponent<Text>();

  // The animation is given the card and not the root, which also holds the backdrop.
  appear->panel = p;
  // Added once all the widgets exist; the fields below are its links to them.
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
  // Must be the same name under which RegisterAdvertScenes registers BuildWebviewItem, or the
  // items cannot be found.
  view->ItemSample = "VXWebview/WebviewItem";
  return root;
}

}  // namespace

void RegisterAdvertScenes() {
  SceneManager::Register("Loading", BuildLoading);
  SceneManager::Register("AdRewordMovie", BuildAdRewordMovie);
  Engine::RegisterTemplate("VXWebview/WebviewItem", BuildWebviewItem);
  // The panel's two forms share the base name from SimpleWebview and differ in the suffix, so the
  // suffixes here must match those used when the panel is opened.
  Engine::RegisterTemplate(SimpleWebview::kTemplate + "_portrait", [] { return BuildWebviewPanel(false); });
  Engine::RegisterTemplate(SimpleWebview::kTemplate + "_landscape", [] { return BuildWebviewPanel(true); });
  // The switch turns off a static setting of the simulated SDK, so it holds for the whole run and
  // not just for one advert.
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
