/*
 * Shares a screenshot together with a text made of both store links and a hashtag. ShareControllor
 * and SharingTest each start ScreenshotShare as a coroutine, which builds the text through
 * ShareMessage and StoreLinks::Get. The two button classes only set a flag that other code can
 * read, and Awake clears it.
 */
#include "battle/ShareButtons.h"

#include <nlohmann/json.hpp>

#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/mobile/MobileServices.h"
#include "story/ScriptData.h"

using namespace engine;

const StoreLinks& StoreLinks::Get() {
  // The static is initialised on the first call, so the file is read once per run and later edits
  // to it show only after a restart.
  static const StoreLinks links = [] {
    StoreLinks l{"https://play.google.com/store/apps/details?id=" + Application::identifier(),
                 "https://apps.apple.com/app/velmora/id0000000000"};
    std::string path = Application::assetPath() + "/battle/share.json";
    auto text = ReadFileBounded(path, 1u << 16);
    nlohmann::json j = text ? ParseJson(*text, path) : nlohmann::json();
    if (!j.is_object()) {
      Log::Warning("battle/share.json is missing or damaged; using the default store links");
      return l;
    }
    // A key absent from the file keeps its default, so either link can be overridden alone.
    l.android = j.value("androidStorePage", l.android);
    l.ios = j.value("iosStorePage", l.ios);
    return l;
  }();
  return links;
}

std::string ShareMessage() {
  const StoreLinks& links = StoreLinks::Get();
  return links.android + "\n" + links.ios + "\n\n" + ScriptDataSystemCV::Get("hashtag");
}

Routine ScreenshotShare() {
  // The capture waits until the frame has ended, so that it holds the finished picture.
  co_await WaitForEndOfFrame();
  std::string path = MobileServices::SaveScreenshot("image");
  MobileServices::ShareImage(path, ShareMessage(), "");
}

void TweetButton::Awake() { isPressed = false; }

void TweetButton::OnButtonPressed() {
  Log::Info("ShareDebug.tweetButtonPressed");
  isPressed = true;
}

void LoadSceneButton::Awake() { isPressed = false; }

void LoadSceneButton::OnButtonPressed() {
  Log::Info("ShareDebug.tweetButtonPressed");
  isPressed = true;
}

void ShareControllor::Share() { StartCoroutine(_Share()); }

Routine ShareControllor::_Share() { return ScreenshotShare(); }

void SharingTest::ShareScreenShot() { StartCoroutine(DoShareScreenShot()); }

Routine SharingTest::DoShareScreenShot() { return ScreenshotShare(); }
