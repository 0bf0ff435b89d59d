/*
 * Checks links, routes the accepted ones and builds escaped text for them. Open asks Refusal
 * first, and only a link with no reason against it goes on to be traced and then to the
 * replacement handler, the log or Launch, in that order. The replacement handler is shared by the
 * whole process.
 */
#include "engine/platform/UrlOpener.h"

#include <cctype>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"

namespace engine {
namespace {

std::function<bool(const std::string&)>& Handler() {
  // A local static is built at first use, so SetHandler works even during the start-up of other
  // static objects.
  static std::function<bool(const std::string&)> handler;
  return handler;
}

}  // namespace

std::string UrlOpener::Refusal(std::string_view url, std::initializer_list<std::string_view> schemes) {
  if (url.empty()) return "the link is empty";
  if (url.size() > kMaxLength) return "the link is longer than 2 KB";
  if (url.front() == '-') return "the link starts with '-'";
  for (unsigned char c : url)
    if (c < 0x20 || c == 0x7F) return "the link holds a control character";
  // scheme = ALPHA *( ALPHA / DIGIT / "+" / "-" / "." ) ":"
  size_t colon = url.find(':');
  // A colon in first place would mean an empty scheme, so it counts as none.
  if (colon == std::string_view::npos || colon == 0) return "the link has no scheme";
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
    // The first character must be a letter; digits and the signs are accepted from the second on.
    bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return "the link has no scheme";
    scheme += static_cast<char>(std::tolower(c));
  }
  for (std::string_view allowed : schemes)
    if (scheme == allowed) return {};
  return "the scheme \"" + scheme + "\" is not allowed here";
}

bool UrlOpener::Open(const std::string& url, std::initializer_list<std::string_view> schemes) {
  std::string why = Refusal(url, schemes);
  if (!why.empty()) {
    Log::Warning("UrlOpener: refused to open a link: " + why);
    return false;
  }
  Trace::Emit("url", {{"url", url}});
  // The handler comes before the window check, so it also receives links in runs without a window,
  // and its answer becomes the result.
  if (Handler()) return Handler()(url);
  if (!Application::hasWindow()) {
    // The query of a link can carry the device's identifiers (the contact mail's body): the log
    // names the link without it.
    Log::Info("UrlOpener: no window; not opening " + url.substr(0, url.find_first_of("?#")));
    return true;
  }
  return Launch(url) == 0;
}

void UrlOpener::SetHandler(std::function<bool(const std::string&)> handler) { Handler() = std::move(handler); }

std::string UrlOpener::EscapeDataString(std::string_view text) {
  // Text above 32768 bytes (2048 * 16) gives an empty result, the same as empty text.
  if (text.empty() || text.size() > kMaxLength * 16) return {};
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Room for the worst case, in which each byte becomes three characters.
  out.reserve(text.size() * 3);
  for (unsigned char c : text) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // Works byte by byte, so a space (0x20) becomes "%20" and a two-byte UTF-8 letter becomes
      // two escapes.
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

std::string UrlOpener::FileLink(std::string_view absolutePath) {
  if (!absolutePath.starts_with('/')) return {};
  std::string link = "file://";
  size_t start = 0;
  while (start < absolutePath.size()) {
    size_t slash = absolutePath.find('/', start);
    if (slash == std::string_view::npos) slash = absolutePath.size();
    link += EscapeDataString(absolutePath.substr(start, slash - start));
    if (slash < absolutePath.size()) link += '/';
    start = slash + 1;
  }
  return link;
}

}  // namespace engine
