#pragma once
// The client of the publisher's web service: its address, JSON and picture requests, and the
// fetch of the remote advert settings.
//
// Requests are bounded (see engine/platform/http): JSON answers within 2 s to connect and 2 s
// to arrive and at most 256 KB; pictures within 10 s and 10 s and at most 8 MB, PNG or JPEG only,
// decoded only when their header declares at most 4096 x 4096 pixels and when the pictures alive
// together stay within kMaxPicturesMemory. Every request ends in exactly one of its callbacks;
// the log says which failure it was.
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/render/Texture.h"
#include "services/webview/WebAdInfo.h"

namespace com::zorbel::vornaks {

/// The web service client (static members only).
class TarvoAdAdc {
 public:
  using TextAction = std::function<void(const std::string&)>;
  using PictureAction = std::function<void(engine::GameObject*, std::shared_ptr<engine::Texture2D>)>;

  static constexpr size_t kMaxJsonBytes = 256 * 1024;
  static constexpr size_t kMaxPictureBytes = 8u << 20;
  static constexpr int kMaxPictureSide = 4096;
  /// Pixel memory the decoded pictures may take together while they are alive: sixteen (as many
  /// as a panel shows) of a full-HD portrait screen, 1080 x 1920. A picture that would go beyond
  /// it is a failed download.
  static constexpr size_t kMaxPicturesMemory = size_t(16) * 1080 * 1920 * 4;

  /// Whether the publisher's web service is set (publisher.json's "service_host" or
  /// --feed-host). None is a choice: the feed and the remote advert settings are then not asked
  /// for, and the first query that finds none says so in one info line.
  [[nodiscard]] static bool ServiceConfigured();
  /// The service's address: the host setting, "/ads/?" and the query pairs in order, each value
  /// escaped.
  [[nodiscard]] static std::string EndpointUrl(const std::vector<std::pair<std::string, std::string>>& query);
  /// The remote advert settings (query p, b, f, c).
  static void FetchTarvoAdcInfo(const std::string& packageName, const std::string& channelName,
                                std::function<void(const webview::WebAdInfo&)> onSuccess, TextAction onFail);
  /// A GET whose answer must be a JSON object (trailing line breaks, blanks, ";" and ","
  /// trimmed); any other answer, a failure status included, is a failure.
  static void HTTPReqJson(const std::string& uri, TextAction onSuccess, TextAction onFail);
  /// A GET of a picture, handed over with the scene object it is for (null once that is gone);
  /// a body that does not decode, or would not fit in kMaxPicturesMemory, is a failure.
  static void HTTPFetchTexture(engine::GameObject* parent, const std::string& url, PictureAction onSuccess,
                               TextAction onFail);
  /// Does nothing.
  static void FetchIDFA() {}
  /// The body without trailing "\r", "\n", " ", ";" and ",".
  [[nodiscard]] static std::string TrimTrailing(std::string body);
};

}  // namespace com::zorbel::vornaks
