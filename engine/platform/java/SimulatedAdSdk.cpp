/*
 * Simulates an advert SDK and a link opener as Java plug-ins whose methods the game calls through
 * the bridge. Show either answers a failure or builds an overlay with ShowAdvert; AdvertView then
 * counts the time frame by frame and ends the advert through Finish. A show request returns an
 * empty value either way, and its outcome reaches the game as a message from Answer. Requests,
 * overlay and Reset share the one SdkState behind S(). The banner's gravity has to be set before
 * the first banner is shown, as the strip keeps the place it was built at.
 */
#include "engine/platform/java/SimulatedAdSdk.h"

#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/mobile/Dialog.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"

namespace engine::java {
namespace {

enum class AdvertKind { Video, Interstitial };

struct SdkState {
  bool initialized = false;
  int gravity = 87;
  JavaObject instance;
  Ref<GameObject> advert;
  Ref<GameObject> banner;
  // Minus infinity makes the gap before the first paced interstitial infinite, so it passes the
  // pacing test whatever the clock shows.
  double lastPaced = -std::numeric_limits<double>::infinity();
};

SdkState& S() {
  static SdkState s;
  return s;
}

void Answer(const std::string& method, const std::string& text) { SendMessageToGame(kAdSdkHostObject, method, text); }

// The advert on screen: it counts its time, offers the close button after the minimum time and
// completes at its end.
class AdvertView : public Component {
 public:
  AdvertKind kind = AdvertKind::Video;
  float duration = 5, closeAfter = 2;
  Ref<Text> countdown;
  Ref<Image> progress;
  Ref<GameObject> closeButton;

  void Update() override {
    // Unscaled time keeps the advert running when the game sets its time scale to zero.
    elapsed_ += Time::unscaledDeltaTime;
    // The lower bound of 0.01 keeps a duration of zero from dividing by zero. With a duration of
    // 5, 2 elapsed seconds fill 0.4 of the bar.
    if (progress) progress->fillAmount = std::min(1.0f, elapsed_ / std::max(duration, 0.01f));
    // Rounding up shows the whole seconds still to go: at 3.2 of 5 seconds the remaining 1.8 reads
    // 2, and 0 appears once the time is up.
    if (countdown) countdown->text = std::to_string(static_cast<int>(std::ceil(std::max(0.0f, duration - elapsed_))));
    if (closeButton && !closeButton->activeSelf() && elapsed_ >= closeAfter) closeButton->SetActive(true);
    if (elapsed_ >= duration) Finish(true);
  }
  // Reached from Update at the end of the time and from the close button before it. Completion is
  // sent ahead of closing; an early close sends closing alone, which is how the game can tell the
  // two apart.
  void Finish(bool completed) {
    // The first call decides the outcome; a later one, such as a click just as the time runs out,
    // must not answer twice.
    if (done_) return;
    done_ = true;
    std::string what = kind == AdvertKind::Video ? "video" : "interstitial";
    Log::Info(std::string("[HostBridge] the ") + what + (completed ? " played to its end" : " was closed early"));
    if (completed) Answer("onADCompleteCallback", what);
    Answer("onADCloseCallback", what);
    Destroy(gameObject());
  }

 private:
  float elapsed_ = 0;
  bool done_ = false;
};

void ShowAdvert(AdvertKind kind) {
  using Dialog = ServiceDialog;
  bool video = kind == AdvertKind::Video;
  GameObject* root = Dialog::MakeOverlay("SimulatedAdvert", 1000);
  // A scene change could otherwise remove the advert with no onADCloseCallback, leaving the game
  // waiting for it.
  DontDestroyOnLoad(root);
  if (auto* backdrop = root->transform()->Find("Backdrop"))
    if (auto* image = backdrop->gameObject()->GetComponent<Image>()) image->color = Color{0.05f, 0.04f, 0.08f, 0.96f};
  GameObject* frame = Dialog::MakePanel(root->transform(), "AdvertFrame", {0, 80}, {960, 1300});
  if (auto* image = frame->GetComponent<Image>()) image->color = Color::FromBytes(255, 226, 160);
  Transform* f = frame->transform();
  Dialog::MakeLabel(f, "AdvertTitle", video ? "Rewarded video" : "Advert", {0, 520}, {900, 120}, 64, nullptr);
  Dialog::MakeLabel(f, "AdvertText", "An advert of the publisher's network", {0, 300}, {900, 100}, 40, nullptr);
  Text* countdown = Dialog::MakeLabel(f, "AdvertCountdown", "", {0, 0}, {400, 200}, 140, nullptr);
  GameObject* track = Dialog::MakePanel(f, "AdvertTrack", {0, -300}, {800, 40});
  if (auto* image = track->GetComponent<Image>()) image->color = Color::FromBytes(120, 90, 60);
  GameObject* bar = Dialog::MakePanel(track->transform(), "AdvertProgress", {0, 0}, {800, 40});
  auto* progress = bar->GetComponent<Image>();
  progress->color = Color::FromBytes(255, 107, 156);
  progress->type = Image::Type::Filled;
  progress->fillAmount = 0;
  auto* view = root->AddComponent<AdvertView>();
  // The button's handler holds a Ref and tests it, so a click after the view is gone does nothing.
  Ref<AdvertView> handle(view);
  Button* close =
      Dialog::MakeButton(root->transform(), "AdCloseButton", "Close", {0, -760}, {420, 140}, nullptr, [handle] {
        if (handle) handle->Finish(false);
      });
  // The back key closes the advert once its close button shows.
  close->gameObject()->AddComponent<BackKey>();
  // Hidden at first; AdvertView::Update turns it on when the elapsed time reaches closeAfter.
  close->gameObject()->SetActive(false);
  view->kind = kind;
  view->duration = video ? SimulatedAdSdk::videoSeconds : SimulatedAdSdk::interstitialSeconds;
  view->closeAfter = video ? SimulatedAdSdk::videoCloseAfter : SimulatedAdSdk::interstitialCloseAfter;
  view->countdown = countdown;
  view->progress = progress;
  view->closeButton = close->gameObject();
  // From here showing() is true and Show refuses another advert until the root object is
  // destroyed.
  S().advert = root;
}

// A show request: an advert on screen, or a failure answer.
Result<Value> Show(AdvertKind kind, bool paced) {
  SdkState& s = S();
  if (!s.initialized) {
    s.initialized = true;
    Log::Info("[HostBridge] started on the first request");
  }
  const char* what = kind == AdvertKind::Video ? "video" : "interstitial";
  if (!SimulatedAdSdk::fill) {
    Log::Info(std::string("[HostBridge] no ") + what + " to show (no fill)");
    Answer("onShowFailedCallback", "no fill");
  } else if (s.advert) {
    Answer("onShowFailedCallback", "an advert is already on screen");
  } else if (paced && Time::unscaledTime - s.lastPaced < SimulatedAdSdk::pacingSeconds) {
    Answer("onShowFailedCallback", "too soon after the last interstitial");
  } else {
    // A paced interstitial moves the clock when it is shown, not when it is refused. With a gap of
    // 30 and one shown at 100 seconds, a request at 129 is refused and one at 130 goes through.
    // Plain interstitials neither check nor set the clock.
    if (paced) s.lastPaced = Time::unscaledTime;
    ShowAdvert(kind);
    Answer("onShowSuccessCallback", what);
  }
  return Value();
}

// Builds the strip on the first filled request and reuses it later, so onBannerLoadedCallback goes
// out once per strip while onBannerShowCallback follows each filled request, even for a banner
// already visible.
void ShowBanner() {
  SdkState& s = S();
  if (!SimulatedAdSdk::fill) {
    Answer("onBannerErrorCallback", "no fill");
    return;
  }
  if (!s.banner) {
    GameObject* root = GameObject::Create("SimulatedBanner");
    root->AddComponent<RectTransform>();
    root->AddComponent<Canvas>()->sortingOrder = 999;
    DontDestroyOnLoad(root);
    // Half the strip's height of 160 is taken off the edge at 960: gravity 48 gives y = 880, and
    // the default 87 gives -880.
    float y = s.gravity == 48 ? 960 - 80 : -960 + 80;
    GameObject* strip = ServiceDialog::MakePanel(root->transform(), "BannerStrip", {0, y}, {1080, 160});
    if (auto* image = strip->GetComponent<Image>()) image->color = Color::FromBytes(255, 226, 160);
    ServiceDialog::MakeLabel(strip->transform(), "BannerText", "Advert banner", {0, 0}, {1000, 120}, 44, nullptr);
    s.banner = root;
    Answer("onBannerLoadedCallback", "banner");
  }
  s.banner->SetActive(true);
  Answer("onBannerShowCallback", "banner");
}

}  // namespace

bool SimulatedAdSdk::showing() { return static_cast<bool>(S().advert); }

void SimulatedAdSdk::Reset() {
  fill = true;
  videoSeconds = 5, videoCloseAfter = 2;
  interstitialSeconds = 3, interstitialCloseAfter = 1;
  pacingSeconds = 30;
  S() = SdkState{};
}

std::shared_ptr<Plugin> SimulatedAdSdkPlugin() {
  auto p = std::make_shared<Plugin>(kAdSdkClassName);
  // Looks the object up through S() at each call instead of capturing it, so GetInstance returns
  // one object until Reset and a new one after it.
  auto instance = [] {
    SdkState& s = S();
    if (s.instance.isNull()) s.instance = JavaObject::Make(kAdSdkClassName);
    return s.instance;
  };
  // A constructed object is separate from the GetInstance one, but the methods ignore which object
  // they are called on and work on S(), so both drive the same SDK.
  p->Constructor([](const Call&) -> Result<Value> { return Value(JavaObject::Make(kAdSdkClassName)); })
      .Static("GetInstance", [instance](const Call&) -> Result<Value> { return Value(instance()); })
      .Instance("initialize",
                [](const Call&) -> Result<Value> {
                  S().initialized = true;
                  Log::Info("[HostBridge] initialised");
                  return Value();
                })
      .Instance("enableDebugOutput", [](const Call&) -> Result<Value> { return Value(); })
      .Instance("showTestPanel",
                [](const Call&) -> Result<Value> {
                  Log::Info("[HostBridge] the test panel has nothing to show in this build");
                  return Value();
                })
      .Instance("showVideoAd", [](const Call&) { return Show(AdvertKind::Video, false); })
      .Instance("showInterstitialAd", [](const Call&) { return Show(AdvertKind::Interstitial, false); })
      .Instance("showInterstitialAdWithTimeInterval", [](const Call&) { return Show(AdvertKind::Interstitial, true); })
      .Instance("setBannerLayoutGravity",
                [](const Call& c) -> Result<Value> {
                  auto* g = std::get_if<int32_t>(&c.arg(0));
                  if (!g || (*g != 48 && *g != 87)) return c.BadArgument("expects (int 48 or 87)");
                  S().gravity = *g;
                  return Value();
                })
      .Instance("showBannerAd",
                [](const Call&) -> Result<Value> {
                  ShowBanner();
                  return Value();
                })
      .Instance("hideBannerAd", [](const Call&) -> Result<Value> {
        SdkState& s = S();
        // Hiding a banner that is absent or already hidden sends no message. The strip is kept, so
        // the next show just turns it on.
        if (s.banner && s.banner->activeSelf()) {
          s.banner->SetActive(false);
          Answer("onBannerCloseCallback", "banner");
        }
        return Value();
      });
  return p;
}

std::shared_ptr<Plugin> SimulatedLinkOpenerPlugin() {
  auto p = std::make_shared<Plugin>(kLinkOpenerClassName);
  p->Static("OpenHpLink", [](const Call& c) -> Result<Value> {
    auto url = c.StringArg(0);
    if (!url || c.arg(0).isNull()) return c.BadArgument("expects (String)");
    // The list holds the accepted schemes. On failure the message quotes at most 200 bytes of the
    // link, which bounds its length.
    if (!UrlOpener::Open(*url, {"http", "https", "market", "itms-apps", "itms", "weixin"}))
      return Failure{"android.content.ActivityNotFoundException: no activity opens " + url->substr(0, 200)};
    return Value();
  });
  return p;
}

}  // namespace engine::java
