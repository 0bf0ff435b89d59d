/*
 * Fills a button with a downloaded picture and opens its link on a tap. HttpFetch starts the
 * download, and its callback activates the object and calls SetWebData, which sets size, sprite
 * and link. Taps open nothing until the owning panel sets IsClickable.
 */
#include "services/webview/GViewButton.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/ui/RectTransform.h"
#include "services/webview/SimpleWebview.h"
#include "services/webview/TarvoAdAdc.h"

namespace com::zorbel::vornaks::webview {

void GViewButton::Awake() {
  engine::Selectable::Awake();
  transition = Transition::None;
  if (!webTexture) webTexture = gameObject()->GetComponent<engine::Image>();
}

void GViewButton::SetWebData(std::shared_ptr<engine::Texture2D> tex, const std::string& clickUrl) {
  // The width is a divisor below, so an empty picture is refused here; the earlier picture and
  // link then stay.
  if (!tex || tex->width() <= 0) return;
  int width = tex->width(), height = tex->height();
  // The product is formed in 64 bits so that a tall picture cannot overflow it. A 1024x500 picture
  // gives 500 * 800 / 1024 = 390 units, the fraction dropped.
  int shownHeight = static_cast<int>(static_cast<int64_t>(height) * BaseWidth / width);
  if (auto* rect = gameObject()->GetComponent<engine::RectTransform>())
    rect->sizeDelta = {static_cast<float>(BaseWidth), static_cast<float>(shownHeight)};
  if (webTexture) {
    webTexture->sprite =
        engine::Sprite::Create(tex, engine::Rect{0, 0, static_cast<float>(width), static_cast<float>(height)});
    webTexture->color = engine::Color::white();
    webTexture->SetEnabled(true);
  }
  pUrl = clickUrl;
}

void GViewButton::HttpFetch(const WebAdInfo::AdItem& item) {
  engine::Ref<GViewButton> self(this);
  // The link is copied because the item belongs to the parsed feed, which may be gone when the
  // download ends.
  std::string link = item.Link;
  TarvoAdAdc::HTTPFetchTexture(
      gameObject(), item.Image,
      [self, link](engine::GameObject* owner, std::shared_ptr<engine::Texture2D> texture) {
        if (!owner || !self) return;
        owner->SetActive(true);
        self->SetWebData(std::move(texture), link);
      },
      [](const std::string&) {});
}

bool GViewButton::IsOpenableLink(const std::string& url) {
  std::string lower = url;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* scheme : {"http://", "https://", "market://", "itms-apps://", "itms://", "weixin://"})
    if (lower.starts_with(scheme)) return true;
  return false;
}

void GViewButton::OnPointerClick() {
  float now = static_cast<float>(engine::Time::time);
  // With 0.5 s between taps, taps at 10.0, 10.3 and 10.6 count as the first and the third: an
  // ignored tap does not move lastTime.
  if (now - lastTime < invertTime) return;
  lastTime = now;
  if (!pUrl.empty() && IsClickable) {
    if (IsOpenableLink(pUrl)) SimpleWebview::openHPLink(pUrl);
    return;
  }
  engine::Log::Info("Open http Url OnPointerClick, args:pUrl->" + pUrl + ", IsClickable->" +
                    (IsClickable ? "True" : "False"));
}

}  // namespace com::zorbel::vornaks::webview
