/*
 * Fetches the games feed and its pictures over HTTP and reports through callbacks. Both kinds of
 * request set their own time and size limits and pass the response through Answered, which logs a
 * failure and forwards it to onFail. Feed text is trimmed and checked for its outer braces before
 * it is handed on for parsing. Pictures are measured against a shared memory budget before
 * decoding, and the list of weak references behind LivePictures tells how much of it is in use.
 */
#include "services/webview/TarvoAdAdc.h"

#include <memory>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/http/Http.h"
#include "services/webview/TarvoAdMsgParser.h"
#include "store/GameConsts.h"

using engine::http::HttpClient;
using engine::http::Outcome;
using engine::http::Response;

namespace com::zorbel::vornaks {
namespace {

// Logs a request that did not finish with an answer and returns the failure text.
std::string FailureText(const Response& r) {
  // An abort is logged as a warning, the other outcomes as errors. Outcomes without a text of
  // their own leave the switch and get the general message, with "No Exception" where the response
  // names no error.
  switch (r.outcome) {
    case Outcome::Aborted: engine::Log::Warning("Request Aborted!"); return "Request Aborted!";
    case Outcome::ConnectTimeout: engine::Log::Error("Connection Timed Out!"); return "Connection Timed Out!";
    case Outcome::Timeout:
      engine::Log::Error("Processing the request Timed Out!");
      return "Processing the request Timed Out!";
    case Outcome::Error:
    case Outcome::Success: break;
  }
  std::string text = "Request Finished with Error! " + (r.error.empty() ? std::string("No Exception") : r.error);
  engine::Log::Error(text);
  return text;
}

// The failure of an answer whose status is not a success.
std::string StatusText(const Response& r) {
  // A response that carries no status is reported as status 0.
  std::string text = "Request Finished with status " + std::to_string(r.status.value_or(0));
  engine::Log::Error(text);
  return text;
}

// Whether a request ended with an answer of a success status; otherwise the failure is logged
// and handed to onFail.
bool Answered(const Response& r, const TarvoAdAdc::TextAction& onFail) {
  if (r.succeeded()) return true;
  // A request can finish properly and still bring a refusal, such as status 404; that case is
  // described by its status, the others by their outcome.
  std::string text = r.outcome == Outcome::Success ? StatusText(r) : FailureText(r);
  if (onFail) onFail(text);
  return false;
}

// The decoded pictures handed out that are still alive (their buttons hold them).
std::vector<std::weak_ptr<engine::Texture2D>>& LivePictures() {
  // The references are weak so that this list does not keep a picture alive: its share of the
  // budget is free again once its last holder lets go.
  static std::vector<std::weak_ptr<engine::Texture2D>> live;
  return live;
}

// Pixel memory the live pictures take.
size_t LivePictureMemory() {
  auto& live = LivePictures();
  // Expired entries are removed on each count, which keeps the list from growing with every panel
  // shown.
  std::erase_if(live, [](const std::weak_ptr<engine::Texture2D>& p) { return p.expired(); });
  size_t total = 0;
  for (const auto& p : live)
    if (auto picture = p.lock()) total += engine::Texture2D::PixelBytes({picture->width(), picture->height()});
  return total;
}

// Whether a picture of that size may be decoded now, beside the live ones; logged when not.
bool FitsInPictureMemory(const std::optional<engine::Texture2D::Size>& size) {
  if (!size || size->width > TarvoAdAdc::kMaxPictureSide || size->height > TarvoAdAdc::kMaxPictureSide)
    return true;  // refused by the decoder's own checks, with their own log line
  size_t live = LivePictureMemory();
  // Decided from the size alone, before any pixels are allocated. A picture that fills the budget
  // exactly is still accepted.
  if (live + engine::Texture2D::PixelBytes(*size) <= TarvoAdAdc::kMaxPicturesMemory) return true;
  engine::Log::Warning("[TarvoAdAdc] the panel's pictures would take more than " +
                       std::to_string(TarvoAdAdc::kMaxPicturesMemory >> 20) + " MiB: a picture of " +
                       std::to_string(size->width) + "x" + std::to_string(size->height) + " is not decoded (" +
                       std::to_string(live >> 20) + " MiB in use)");
  return false;
}

}  // namespace

// Strips line ends, spaces, semicolons and commas from the end, so that a body such as "{...};"
// followed by a line break ends in the brace HTTPReqJson looks for. Text made of nothing else
// becomes empty.
std::string TarvoAdAdc::TrimTrailing(std::string body) {
  while (!body.empty()) {
    char c = body.back();
    if (c != '\r' && c != '\n' && c != ' ' && c != ';' && c != ',') break;
    body.pop_back();
  }
  return body;
}

bool TarvoAdAdc::ServiceConfigured() {
  if (!GameConsts::settings().serviceHost.empty()) return true;
  // Static, so the notice is logged once per run however often callers ask.
  static bool noted = false;
  if (!noted) {
    noted = true;
    engine::Log::Info(
        "[TarvoAdAdc] no publisher web service is set (\"service_host\" in services/publisher.json, or "
        "--feed-host): the games feed and the remote advert settings are skipped; the built-in advert settings stay");
  }
  return false;
}

std::string TarvoAdAdc::EndpointUrl(const std::vector<std::pair<std::string, std::string>>& query) {
  // Trailing slashes are dropped because the path added next begins with its own.
  std::string host = GameConsts::settings().serviceHost;
  while (!host.empty() && host.back() == '/') host.pop_back();
  std::string url = host + "/ads/";
  char sep = '?';
  for (auto& [k, v] : query) {
    // The first pair follows '?' and later ones '&', as in "/ads/?p=ios&f=json". The value is
    // escaped but the key is not, so keys have to be plain text.
    url += sep + k + "=" + engine::UrlOpener::EscapeDataString(v);
    sep = '&';
  }
  return url;
}

// Requests the feed without the version value v that the panel sends. A failed request and an
// answer that cannot be parsed both end in onFail, so one of the two callbacks is due for each
// answer.
void TarvoAdAdc::FetchTarvoAdcInfo(const std::string& packageName, const std::string& channelName,
                                   std::function<void(const webview::WebAdInfo&)> onSuccess, TextAction onFail) {
  std::string p = engine::Application::platform() == engine::RuntimePlatform::IPhone ? "ios" : "android";
  std::string url = EndpointUrl({{"p", p}, {"b", packageName}, {"f", "json"}, {"c", channelName}});
  HTTPReqJson(
      url,
      [onSuccess, onFail](const std::string& text) {
        std::string error;
        auto info = TarvoAdMsgParser::TryParseJson(text, &error);
        if (!info) {
          if (onFail) onFail(error);
          return;
        }
        if (onSuccess) onSuccess(*info);
      },
      onFail);
}

void TarvoAdAdc::HTTPReqJson(const std::string& uri, TextAction onSuccess, TextAction onFail) {
  engine::http::Request request;
  request.url = uri;
  // Two seconds each for connecting and for the answer: the panel stays invisible while it waits
  // for this.
  request.connectTimeoutMs = 2000;
  request.processingTimeoutMs = 2000;
  request.maxBodyBytes = kMaxJsonBytes;
  HttpClient::Get(std::move(request),
                  [onSuccess = std::move(onSuccess), onFail = std::move(onFail)](const Response& r) {
                    if (!Answered(r, onFail)) return;
                    std::string text = TrimTrailing(r.body);
                    // A quick test of the outer braces, not a parse: "{}" passes, while an array
                    // or an HTML error page is refused. The receiver still has to handle broken
                    // JSON between the braces.
                    if (text.size() >= 2 && text.front() == '{' && text.back() == '}') {
                      if (onSuccess) onSuccess(text);
                    } else if (onFail) {
                      onFail("not a valid json");
                    }
                  });
}

void TarvoAdAdc::HTTPFetchTexture(engine::GameObject* parent, const std::string& url, PictureAction onSuccess,
                                  TextAction onFail) {
  engine::http::Request request;
  request.url = url;
  request.connectTimeoutMs = 10000;
  request.processingTimeoutMs = 10000;
  request.maxBodyBytes = kMaxPictureBytes;
  // A reference instead of the bare pointer, since the object may be destroyed during the
  // download. onSuccess gets what it yields at that time and must test it for null.
  engine::Ref<engine::GameObject> owner(parent);
  HttpClient::Get(std::move(request),
                  [owner, url, onSuccess = std::move(onSuccess), onFail = std::move(onFail)](const Response& r) {
                    if (!Answered(r, onFail)) return;
                    auto picture = std::make_shared<engine::Texture2D>(0, 0);
                    std::vector<uint8_t> bytes(r.body.begin(), r.body.end());
                    // The order matters: the budget is checked on the size read from the encoded
                    // bytes, and only then does LoadImage spend memory on the pixels, within the
                    // side limits.
                    if (!FitsInPictureMemory(engine::Texture2D::DecodedSize(bytes)) ||
                        !picture->LoadImage(bytes, kMaxPictureSide, kMaxPictureSide) || picture->width() <= 0 ||
                        picture->height() <= 0) {
                      // The address is cut to 200 characters to keep a very long one from flooding
                      // the log.
                      std::string text = "The picture could not be decoded: " + url.substr(0, 200);
                      engine::Log::Warning(text);
                      if (onFail) onFail(text);
                      return;
                    }
                    picture->name = url.substr(0, 200);
                    // Entered in the list before it is handed over, because the move below leaves
                    // this pointer empty.
                    LivePictures().push_back(picture);
                    if (onSuccess) onSuccess(owner.get(), std::move(picture));
                  });
}

}  // namespace com::zorbel::vornaks
