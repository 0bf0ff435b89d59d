#pragma once
// Parsers of the publisher's feed: its JSON document and an HTML form with links around
// pictures. Both take outside input and never fail on it: text that does not fit gives the
// default document (or, through TryParseJson, the reason).
#include <optional>
#include <string>

#include "services/webview/WebAdInfo.h"

namespace com::zorbel::vornaks {

/// The feed's parsers (static members only).
class TarvoAdMsgParser {
 public:
  /// Anchor elements: the attributes and the content of each "<a ...>...</a>".
  static inline const std::string partten = "<a (?<link>.*?)>(?<imgur>.*?)</a>";
  /// The link of an anchor's attributes.
  static inline const std::string parttenLink = "href=\"(?<link>.*?)\"";
  /// The picture of an anchor's content.
  static inline const std::string parttenImgur = "src=\"(?<imgur>.*?)\">";

  /// The document; the default one when the text does not start with "{" or is not a document.
  [[nodiscard]] static webview::WebAdInfo ParseJson(const std::string& msg);
  /// The document of a text that starts with "{"; the default one for any other text; none (and
  /// the reason in `error`) when the text starts with "{" but is not such a document.
  [[nodiscard]] static std::optional<webview::WebAdInfo> TryParseJson(const std::string& msg, std::string* error);
  /// The items of anchors around pictures; picture addresses are made absolute with the
  /// publisher's web site root.
  [[nodiscard]] static webview::WebAdInfo ParseHtml(const std::string& msg);
};

}  // namespace com::zorbel::vornaks
