/*
 * Turns a feed text into a WebAdInfo by two routes: JSON, read member by member over the struct's
 * defaults, or HTML, searched with three patterns. The JSON route is strict: one member of the
 * wrong kind discards the whole document, and ParseJson then returns the defaults where
 * TryParseJson gives the reason. The HTML route merely skips anchors that lack a link or a
 * picture.
 */
#include "services/webview/TarvoAdMsgParser.h"

#include <nlohmann/json.hpp>

#include "engine/core/Regex.h"
#include "framework/FrameworkUtils.h"
#include "store/GameConsts.h"

namespace com::zorbel::vornaks {
namespace {

using Json = nlohmann::ordered_json;
using webview::WebAdInfo;

// A text member: a string, or a number in its JSON form (both appear in the feed's settings).
bool Text(const Json& j, const char* name, std::string& out, std::string* error) {
  // An absent or null member counts as success and leaves `out` as it was, so the struct's
  // defaults survive. A number such as 30 becomes "30".
  auto it = j.find(name);
  if (it == j.end() || it->is_null()) return true;
  if (it->is_string()) {
    out = it->get<std::string>();
    return true;
  }
  if (it->is_number()) {
    out = it->dump();
    return true;
  }
  if (error) *error = std::string("\"") + name + "\" is not a text";
  return false;
}

}  // namespace

std::optional<WebAdInfo> TarvoAdMsgParser::TryParseJson(const std::string& msg, std::string* error) {
  WebAdInfo info;
  // Even a blank before the brace leads here: the caller gets the default document and no error.
  if (msg.empty() || msg.front() != '{') return info;
  std::string why;
  auto j = FrameworkUtils::JsonDeserialize<Json>(msg, &why);
  if (!j || !j->is_object()) {
    if (error) *error = why.empty() ? "the feed is not a JSON object" : why;
    return std::nullopt;
  }
  if (!Text(*j, "Layout", info.Layout, error) || !Text(*j, "cfg_show_rate", info.cfg_show_rate, error) ||
      !Text(*j, "inst_interval", info.inst_interval, error))
    return std::nullopt;
  auto items = j->find("Items");
  if (items == j->end() || items->is_null()) return info;
  if (!items->is_array()) {
    if (error) *error = "\"Items\" is not a list";
    return std::nullopt;
  }
  for (const Json& item : *items) {
    if (!item.is_object()) {
      if (error) *error = "an item of \"Items\" is not an object";
      return std::nullopt;
    }
    // An item without Link or Image is still added, with that member empty.
    WebAdInfo::AdItem a;
    if (!Text(item, "Link", a.Link, error) || !Text(item, "Image", a.Image, error)) return std::nullopt;
    info.Items.push_back(std::move(a));
  }
  return info;
}

WebAdInfo TarvoAdMsgParser::ParseJson(const std::string& msg) {
  auto info = TryParseJson(msg, nullptr);
  return info ? *info : WebAdInfo{};
}

WebAdInfo TarvoAdMsgParser::ParseHtml(const std::string& msg) {
  static const engine::Regex anchor(partten), link(parttenLink), picture(parttenImgur);
  std::string text;
  text.reserve(msg.size());
  for (char c : msg)
    if (c != '\r' && c != '\n') text.push_back(c);
  WebAdInfo info;
  // The anchor match splits attributes from content, then each part is searched by itself.
  // Attributes href="/g" and content with src="/p.png"> give Link "/g", unchanged, and Image
  // webSite + "/p.png", joined without a separator.
  for (const auto& m : anchor.FindAll(text)) {
    auto attributes = m.Group("link");
    auto content = m.Group("imgur");
    if (!attributes || !content) continue;
    std::string href, src;
    if (auto l = link.Find(*attributes))
      if (auto g = l->Group("link")) href = std::string(*g);
    if (auto p = picture.Find(*content))
      if (auto g = p->Group("imgur")) src = std::string(*g);
    if (href.empty() || src.empty()) continue;
    info.Items.push_back({href, GameConsts::settings().webSite + src});
  }
  return info;
}

}  // namespace com::zorbel::vornaks
