/*
 * Supplies the publisher's addresses and the store links built from them. The settings are read
 * from publisher.json on first use and then shared by reference, each key laid over a built-in
 * value. The two link functions choose by platform, and platforms other than Android and iPhone
 * get the web site.
 */
#include "store/GameConsts.h"

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"

using engine::Application;
using engine::RuntimePlatform;

namespace {

GameConsts::Settings Load() {
  GameConsts::Settings s;
  std::string path = Application::assetPath() + "/services/publisher.json";
  auto text = engine::ReadFileBounded(path, 64 * 1024);
  // A file that cannot be read within 64 KB leaves the built-in settings, without a log line here.
  if (!text) return s;
  auto j = engine::ParseJson(*text, path);
  if (!j.is_object()) {
    engine::Log::Error("GameConsts: " + path + " is not a JSON object; the built-in settings stay");
    return s;
  }
  auto take = [&](const char* key, std::string& field) {
    // A missing key or a value that is not a string keeps the built-in text; the other keys still
    // apply.
    if (auto it = j.find(key); it != j.end() && it->is_string()) field = it->get<std::string>();
  };
  take("service_host", s.serviceHost);
  take("web_site", s.webSite);
  take("android_store_details", s.androidStoreDetails);
  take("ios_app_link", s.iosAppLink);
  take("ios_review_page", s.iosReviewPage);
  take("ios_app_id", s.iosAppId);
  return s;
}

}  // namespace

GameConsts::Settings& GameConsts::settings() {
  static Settings s = Load();
  return s;
}

// Assigns into the same object, so references from settings() stay valid and show the new values.
// Load starts from fresh defaults, so a key deleted from the file returns to its built-in value.
void GameConsts::ReloadSettings() { settings() = Load(); }

const std::string& GameConsts::BUNDLE_ID() {
  static const std::string id = Application::identifier();
  return id;
}

std::string GameConsts::GAME_INFO_URL() {
  switch (Application::platform()) {
    case RuntimePlatform::Android: return settings().androidStoreDetails + BUNDLE_ID();
    case RuntimePlatform::IPhone: return settings().iosAppLink + IOS_APPSTORE_APP_ID();
    default: return settings().webSite;
  }
}

std::string GameConsts::GAME_REVIEW_URL() {
  switch (Application::platform()) {
    case RuntimePlatform::Android: return settings().androidStoreDetails + BUNDLE_ID();
    case RuntimePlatform::IPhone:
      return settings().iosReviewPage + "?id=" + IOS_APPSTORE_APP_ID() + "&pageNumber=0&sortOrdering=2&mt=8";
    default: return settings().webSite;
  }
}
