/*
 * Runs the recommended-games panel from request to close. The static ShowWebviewInformation
 * creates the panel from a template and hands over to ShowWebview, which requests the feed;
 * tryParseData then makes the buttons and ends in Shown or Failed. Shown starts the fade and the
 * countdown, while Failed closes the panel at once. Closing goes through OnCloseButton_Clicked,
 * which isClickable and isClicked guard, so code that closes the panel itself has to set
 * isClickable first. LateUpdate lays out the pictures as they arrive.
 */
#include "services/webview/SimpleWebview.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "engine/anim/Animation.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/core/Time.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/java/Java.h"
#include "engine/ui/RectTransform.h"
#include "framework/FrameworkUtils.h"
#include "framework/VXCoreUtils.h"
#include "services/webview/TarvoAdAdc.h"
#include "services/webview/TarvoAdMsgParser.h"

using engine::Application;
using engine::RuntimePlatform;

namespace com::zorbel::vornaks::webview {
namespace {

constexpr const char* kLinkOpenerClass = "com.zorbel.vornaks_payment_java.Devevor";
constexpr float kItemSpacing = 24;

// "tarvo_game_ad.json": the panel is showable unless the file says otherwise.
bool Showable() {
  // A missing or empty file, text that is not a JSON object and a value that is not a boolean all
  // count as showable; it takes an explicit false to suppress the panel.
  std::string text = VXCoreUtils::ReadTextFileFromAssets("tarvo_game_ad.json");
  if (text.empty()) return true;
  auto j = FrameworkUtils::JsonDeserialize<nlohmann::ordered_json>(text);
  if (!j || !j->is_object()) return true;
  auto it = j->find("IsShowable");
  return it == j->end() || !it->is_boolean() || it->get<bool>();
}

enum class PanelLanguage { Simplified, Traditional, Japanese, Other };

// Maps a language tag to one of the label sets, ignoring case and treating '_' as '-'. "zh_TW"
// becomes "zh-tw", has the primary part "zh" and no script part, and its region makes it
// Traditional; a plain "zh" is Simplified.
PanelLanguage LanguageOf(std::string tag) {
  for (char& c : tag) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c == '_') c = '-';
  }
  std::string primary = tag.substr(0, tag.find('-'));
  if (primary == "ja") return PanelLanguage::Japanese;
  if (primary != "zh") return PanelLanguage::Other;
  // The script is tested before the region because it is the more exact statement: "zh-Hans-HK" is
  // Simplified although its region alone would mean Traditional.
  if (tag.find("-hant") != std::string::npos) return PanelLanguage::Traditional;
  if (tag.find("-hans") != std::string::npos) return PanelLanguage::Simplified;
  for (const char* region : {"-tw", "-hk", "-mo"})
    if (tag.ends_with(region)) return PanelLanguage::Traditional;
  return PanelLanguage::Simplified;
}

}  // namespace

// ---- opening the panel ----

std::string SimpleWebview::PanelUrl(const std::string& packageName, const std::string& channelName,
                                    RuntimePlatform platform) {
  // Every platform other than iPhone is asked for as "android".
  std::string p = platform == RuntimePlatform::IPhone ? "ios" : "android";
  return TarvoAdAdc::EndpointUrl(
      {{"p", p}, {"b", packageName}, {"f", "json"}, {"v", std::to_string(CurrentVersionCode)}, {"c", channelName}});
}

void SimpleWebview::ShowWebviewInformation(const std::string& packageName, const std::string& channelName,
                                           RuntimePlatform platform, Action onClose) {
  // Without the publisher's service there is nothing to show.
  if (!TarvoAdAdc::ServiceConfigured()) {
    // The close action still runs, so a caller that continues from it is not left waiting.
    if (onClose) onClose();
    return;
  }
  ShowWebviewInformation(PanelUrl(packageName, channelName, platform), std::move(onClose));
}

void SimpleWebview::ShowWebviewInformation(const std::string& url, Action onClose) {
  if (!Showable()) {
    if (onClose) onClose();
    return;
  }
  engine::GameObject* root = engine::GameObject::Create("VXWebviewInformation");
  // The root outlives a scene change, so the panel under it and its pending close action are not
  // lost when a scene loads.
  engine::DontDestroyOnLoad(root);
  bool landscape = IsLandscape();
  engine::GameObject* panel =
      engine::Instantiate(kTemplate + (landscape ? "_landscape" : "_portrait"), root->transform(), engine::Vector3{});
  // A template that lacks this component is handled like a missing one, since nothing else could
  // run the panel or call its close action.
  SimpleWebview* view = panel ? panel->GetComponent<SimpleWebview>() : nullptr;
  if (!view) {
    engine::Log::Error("[SimpleWebview] the panel template is missing");
    if (panel) engine::Destroy(panel);
    if (onClose) onClose();
    return;
  }
  // Must be set before ShowWebview, which closes the panel within the same call when there is no
  // network.
  view->onCloseEvent = std::move(onClose);
  view->ShowWebview(url, landscape);
}

void SimpleWebview::TestWebviewInformation() {
  ShowWebviewInformation(TarvoAdAdc::EndpointUrl({{"p", "ios"},
                                                  {"b", "com.android.test"},
                                                  {"f", "json"},
                                                  {"v", std::to_string(CurrentVersionCode)},
                                                  {"c", "tarvo8"}}),
                         [] {});
}

void SimpleWebview::openHPLink(const std::string& url) {
  if (Application::isEditor()) {
    // The scheme list applies to the editor's opener; GViewButton tests a link with IsOpenableLink
    // before it calls here.
    engine::UrlOpener::Open(url, {"http", "https", "market", "itms-apps", "itms", "weixin"});
    return;
  }
  auto done = engine::java::JavaClass(kLinkOpenerClass).CallStatic("OpenHpLink", url);
  if (!done) {
    engine::Log::Error("[SimpleWebview] openHPLink: call method error.");
    engine::Log::Error(done.error());
  }
}

std::string SimpleWebview::GetRuntimePlatform() {
  return Application::platform() == RuntimePlatform::Android ? "android" : "ios";
}

// A square screen counts as portrait.
bool SimpleWebview::IsLandscape() { return engine::Screen::height < engine::Screen::width; }

// ---- the panel ----

engine::CanvasGroup* SimpleWebview::FadeGroup() const {
  return WebviewCanvas ? WebviewCanvas->gameObject()->GetComponent<engine::CanvasGroup>() : nullptr;
}

void SimpleWebview::Awake() {
  if (CloseButton) CloseButton->onClick.Connect(this, [this] { OnCloseButton_Clicked(); });
  // The panel starts invisible and stays so while the feed loads; WebviewDialogAnimation raises
  // the alpha after Shown.
  if (auto* group = FadeGroup()) group->alpha = 0;
  OnLocalize();
}

void SimpleWebview::OnLocalize() {
  const char* title = "Recommended\nGames";
  const char* close = "Close";
  switch (LanguageOf(Application::systemLanguageTag())) {
    case PanelLanguage::Simplified: title = "游戏推荐", close = "关闭"; break;
    case PanelLanguage::Traditional: title = "遊戲推荐", close = "關閉"; break;
    case PanelLanguage::Japanese: title = "おすすめ人気ゲーム", close = "閉じる"; break;
    case PanelLanguage::Other: break;
  }
  if (TitleText) TitleText->text = title;
  if (CloseButtonText) CloseButtonText->text = close;
}

void SimpleWebview::RemoveChildren() {
  // The references are dropped along with the objects, so ShowRoutine does not go on to enable
  // buttons of an earlier answer.
  viewButtons.clear();
  if (!ItemContents) return;
  for (engine::Transform* child : ItemContents->children()) engine::Destroy(child->gameObject());
}

void SimpleWebview::ShowWebview(const std::string& pUrl, bool /*isLandScape*/) {
  RemoveChildren();
  if (!Application::internetReachable()) {
    engine::Log::Error("Application NetworkReachability.NotReachable " + pUrl + " skip loading");
    // OnCloseButton_Clicked ignores calls while the panel is not clickable, so without this the
    // panel would stay and its close action would not run.
    isClickable = true;
    OnCloseButton_Clicked();
    return;
  }
  // The answer can arrive after the panel was destroyed; the callbacks test this reference before
  // they touch the panel.
  engine::Ref<SimpleWebview> self(this);
  TryReachUrl(
      pUrl,
      [self, pUrl](const std::string& msg) {
        if (!self) return;
        self->tryParseData(
            msg, [self, pUrl] { self->Shown(pUrl); }, [self, pUrl] { self->Failed(pUrl); });
      },
      [self, pUrl](const std::string& message) {
        engine::Log::Warning("[SimpleWebview] the feed failed: " + message);
        if (self) self->Failed(pUrl);
      });
}

void SimpleWebview::TryReachUrl(const std::string& url, std::function<void(const std::string&)> onSuccess,
                                std::function<void(const std::string&)> onFail) {
  TarvoAdAdc::HTTPReqJson(url, std::move(onSuccess), std::move(onFail));
}

void SimpleWebview::tryParseData(const std::string& msg, Action onSuccess, Action onFail) {
  std::string error;
  auto info = TarvoAdMsgParser::TryParseJson(msg, &error);
  if (!info) {
    engine::Log::Error("[SimpleWebview] the feed could not be read: " + error);
    if (onFail) onFail();
    return;
  }
  // A readable feed without games is treated as a failure, so an empty panel is not shown for it.
  if (info->Items.empty()) {
    if (onFail) onFail();
    return;
  }
  if (info->Items.size() > kMaxItems)
    engine::Log::Warning("[SimpleWebview] the feed lists " + std::to_string(info->Items.size()) + " games; the first " +
                         std::to_string(kMaxItems) + " are shown");
  // A feed of 20 games gives 16 buttons, the first ones in feed order.
  size_t shown = std::min(info->Items.size(), kMaxItems);
  for (size_t i = 0; i < shown; ++i) {
    const WebAdInfo::AdItem& item = info->Items[i];
    engine::GameObject* clone = engine::Instantiate(ItemSample, ItemContents.get());
    GViewButton* button = clone ? clone->GetComponent<GViewButton>() : nullptr;
    if (!button) {
      // A clone without the button component could never show a picture, so it is removed and the
      // remaining items go on.
      if (clone) engine::Destroy(clone);
      continue;
    }
    clone->name = "[WebBtn]" + item.Link;
    // Hidden before the download starts, because the arriving picture is what activates the
    // object. A button whose download fails stays inactive, and LateUpdate leaves no gap for it.
    clone->SetActive(false);
    button->HttpFetch(item);
    viewButtons.emplace_back(button);
  }
  if (onSuccess) onSuccess();
}

void SimpleWebview::Shown(const std::string& pUrl) {
  isClickable = false;
  Url = pUrl;
  if (auto* group = FadeGroup()) group->alpha = 0;
  if (WebviewCanvas)
    if (auto* animator = WebviewCanvas->gameObject()->GetComponent<engine::Animator>())
      animator->SetBool("createDialog", true);
  if (ContentText) ContentText->text.clear();
  StartCoroutine(ShowRoutine());
}

void SimpleWebview::Failed(const std::string& pUrl) {
  engine::Log::Error("Url is not reachable " + pUrl + " skip loading");
  isClickable = true;
  OnCloseButton_Clicked();
}

// Enables taps after 0.2 s, then shows 5, 4, 3, 2, 1 and 0 for one second each, so an untouched
// panel closes itself after about 6.2 s.
engine::Routine SimpleWebview::ShowRoutine() {
  co_await engine::WaitForSeconds(0.2f);
  isClickable = true;
  for (auto& b : viewButtons)
    if (b) b->IsClickable = true;
  for (int n = 5; n >= 0; --n) {
    if (CountDownText) CountDownText->text = std::to_string(n);
    co_await engine::WaitForSeconds(1);
  }
  if (CountDownText) CountDownText->text = "0";
  if (isClickable) OnCloseButton_Clicked();
}

void SimpleWebview::OnCloseButton_Clicked() {
  if (!isClickable || isClicked) return;
  // Set before the close action is called, so that an action which leads back here returns at once
  // instead of closing twice.
  isClicked = true;
  if (onCloseEvent) {
    // The action is moved out and the member cleared before the call, so it cannot be run a second
    // time.
    Action close = std::move(onCloseEvent);
    onCloseEvent = nullptr;
    close();
  }
  isClickable = false;
  engine::Destroy(gameObject());
}

// Stacks the shown pictures from the top of the item area, shrinking the column to fit.
void SimpleWebview::LateUpdate() {
  if (!ItemContents) return;
  auto* area = ItemContents->gameObject()->GetComponent<engine::RectTransform>();
  if (!area) return;
  float total = 0;
  // Inactive children are left out, so the column is worked out anew as each picture arrives.
  std::vector<engine::RectTransform*> shown;
  for (engine::Transform* child : ItemContents->children())
    if (child->gameObject()->activeSelf())
      if (auto* r = child->gameObject()->GetComponent<engine::RectTransform>()) {
        shown.push_back(r);
        total += r->sizeDelta.y + (shown.size() > 1 ? kItemSpacing : 0);
      }
  engine::Vector2 room = area->size();
  float widest = 0;
  for (auto* r : shown) widest = std::max(widest, r->sizeDelta.x);
  float scale = 1;
  if (total > room.y && total > 0) scale = room.y / total;
  // The width can only lower the scale further, so the height still fits afterwards.
  if (widest * scale > room.x && widest > 0) scale = room.x / widest;
  ItemContents->localScale = {scale, scale, 1};
  // Positions lie inside the scaled parent, so the top edge is half the room divided by the scale.
  // Three 800x400 pictures need 3 * 400 + 2 * 24 = 1248 units; in a room of 800x624 the scale is
  // 0.5, the top is 624 and the centres are 424, 0 and -424.
  float y = room.y / (2 * scale);
  for (auto* r : shown) {
    r->anchoredPosition = {0, y - r->sizeDelta.y / 2};
    y -= r->sizeDelta.y + kItemSpacing;
  }
}

void WebviewDialogAnimation::Update() {
  auto* animator = gameObject()->GetComponent<engine::Animator>();
  // Once t_ has reached 1 the alpha and the scale are no longer written.
  if (!animator || !animator->GetBool("createDialog") || t_ >= 1) return;
  // Unscaled time keeps the animation running while game time is slowed or stopped. After 0.125 s
  // t_ is 0.5, which gives an alpha of 0.5 and a scale of 0.95; the cap makes the last step end at
  // exactly 1.
  t_ = std::min(1.0f, t_ + engine::Time::unscaledDeltaTime / kSeconds);
  if (auto* group = gameObject()->GetComponent<engine::CanvasGroup>()) group->alpha = t_;
  if (panel) {
    float s = 0.9f + 0.1f * t_;
    panel->localScale = {s, s, 1};
  }
}

}  // namespace com::zorbel::vornaks::webview
