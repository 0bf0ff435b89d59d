/*
 * Saves screenshots and carries out shares, keeping a record of each share in memory and on disk.
 * ShareImage adds to the recent list, takes the next number, traces and logs, then shows the
 * platform's sheet or the notice, and writes its JSON file last. The notice is an object in the
 * scene that a timer component fades and removes. The list, the counter and the notice handle last
 * for the run and are cleared together by Reset.
 */
#include "engine/platform/mobile/MobileServices.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/RecentList.h"
#include "engine/core/Time.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/mobile/Dialog.h"
#include "engine/platform/mobile/ShareSheet.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {
std::vector<ShareRecord>& shares() {
  static std::vector<ShareRecord> s;
  return s;
}
// Shares of this run, numbering the record files.
int& shareCount() {
  static int n = 0;
  return n;
}
std::string ShareDir() { return Application::persistentDataPath() + "/share"; }

Ref<GameObject>& Notice() {
  static Ref<GameObject> notice;
  return notice;
}

// Takes the notice away when its time is up, fading over its last half second.
class NoticeTimer : public Component {
 public:
  void Update() override {
    // Unscaled time keeps the countdown going while the game's own time is slowed or stopped.
    left_ -= Time::unscaledDeltaTime;
    // Clamping keeps the notice fully opaque until half a second is left; with 0.25 s left the
    // alpha is 0.5.
    if (auto* group = gameObject()->GetComponent<CanvasGroup>()) group->alpha = std::clamp(left_ / 0.5f, 0.0f, 1.0f);
    if (left_ <= 0) Destroy(gameObject());
  }

 private:
  float left_ = MobileServices::kNoticeSeconds;
};

// A place as the player reads it: the home folder as "~".
std::string Shown(const std::string& path) {
  // With HOME as "/home/me/", the path "/home/me/a.png" reads "~/a.png", while "/home/me2/a.png"
  // stays whole because the match includes the slash after the folder name. An unset HOME, or one
  // that is just "/", changes nothing.
  const char* home = std::getenv("HOME");
  std::string h = home ? home : "";
  while (h.size() > 1 && h.back() == '/') h.pop_back();
  if (h.size() > 1 && path.starts_with(h + "/")) return "~" + path.substr(h.size());
  return path;
}

// The notice of a share: where the picture went and a way to its folder.
void ShowNotice(const std::string& imagePath) {
  // Without a running engine there is no scene to put the notice in; ShareImage still keeps its
  // record.
  if (!Engine::Current()) return;
  // A new share replaces the notice of the one before, so the two cards do not lie on top of each
  // other.
  if (GameObject* old = Notice().get()) Destroy(old);
  GameObject* root = GameObject::Create("ShareNotice");
  root->AddComponent<RectTransform>();
  root->AddComponent<Canvas>()->sortingOrder = 960;
  root->AddComponent<CanvasGroup>();
  root->AddComponent<NoticeTimer>();
  Notice() = root;
  std::error_code error;
  std::string picture =
      imagePath.empty() ? "" : std::filesystem::absolute(imagePath, error).lexically_normal().string();
  // An empty path and one that cannot be made absolute are treated alike: the heading says there
  // is no picture, and the place line and folder button are left out.
  const bool saved = !picture.empty() && !error;
  constexpr Vector2 kSize{1000, 340};
  // The card's centre is at 960 - 40 - 170 = 750, which puts its top edge at 920. The last value
  // lowers the heading band from 160 to 100, since the card is only 340 high.
  DialogCard card{"Panel",
                  DialogKind::ShareNotice,
                  {0, 960 - 40 - kSize.y / 2},
                  kSize,
                  "ShareHeading",
                  ServiceDialog::Word(saved ? DialogWord::ShareSaved : DialogWord::ShareNoPicture),
                  nullptr,
                  100};
  Transform* panel = ServiceDialog::Card(root->transform(), card)->transform();
  if (saved) ServiceDialog::Label(panel, "SharePlace", Shown(picture), {0, 20}, {900, 60}, 30, DialogLabelRole::Detail);
  // Copied into the button's click handler, which runs long after this function has returned.
  std::string folder = saved ? std::filesystem::path(picture).parent_path().string() : "";
  if (saved)
    ServiceDialog::Action(panel, "ShareOpenFolder", ServiceDialog::Word(DialogWord::ShareOpenFolder), {-210, -80},
                          {380, 90}, DialogButtonRole::Confirm,
                          [folder] { UrlOpener::Open(UrlOpener::FileLink(folder), {"file"}); });
  // The timer may already have removed the notice, so the close button goes through a handle it
  // can test and not a bare pointer. Without the folder button beside it, the close button moves
  // to the middle.
  Ref<GameObject> handle(root);
  ServiceDialog::Action(panel, "ShareClose", ServiceDialog::Word(DialogWord::Close), {saved ? 210.0f : 0.0f, -80},
                        {380, 90}, DialogButtonRole::Dismiss,
                        [handle] {
                          if (GameObject* n = handle.get()) Destroy(n);
                        })
      ->gameObject()
      ->AddComponent<BackKey>();
}
}  // namespace

std::string MobileServices::SaveScreenshot(const std::string& name) {
  // Null when there is no frame to capture. Each failure below also returns an empty path, which
  // ShareImage accepts as a share without a picture.
  auto picture = ScreenCapture::CaptureScreenshotAsTexture();
  if (!picture) {
    Log::Warning("MobileServices: no picture to save (nothing is drawn)");
    return "";
  }
  if (!MakeDirectories(ShareDir())) {
    Log::Error("MobileServices: cannot create " + ShareDir());
    return "";
  }
  std::string path = ShareDir() + "/" + name + ".png";
  if (!picture->SaveToFile(path)) {
    Log::Error("MobileServices: cannot write " + path);
    return "";
  }
  Log::Info("MobileServices: screenshot saved to " + path);
  return path;
}

bool MobileServices::ShareImage(const std::string& imagePath, const std::string& message, const std::string& subject) {
  KeepRecent(shares(), ShareRecord{imagePath, message, subject}, kKept);
  // Taken before anything can fail, so a share whose file cannot be written still uses up its
  // number. Numbering starts again at 1 in each run and after Reset.
  int number = ++shareCount();
  nlohmann::ordered_json record = {{"image", imagePath}, {"message", message}, {"subject", subject}};
  Trace::Emit("share", record);
  Log::Info("MobileServices: share " + (imagePath.empty() ? std::string("(no picture)") : imagePath) + " \"" + message +
            "\"");
  std::string path = ShareDir() + "/share-" + std::to_string(number) + ".json";
  // The platform's own share sheet where it has one (the page's browser), else the notice.
  if (!Application::hasWindow() || !ShareSheet::Show(imagePath, message, subject)) ShowNotice(imagePath);
  // By now the share has been shown, traced and listed, so a false result speaks only of the
  // record file.
  if (!MakeDirectories(ShareDir()) || !WriteFileAtomic(path, record.dump(2) + "\n")) {
    Log::Error("MobileServices: cannot write " + path);
    return false;
  }
  return true;
}

bool MobileServices::noticeShown() { return static_cast<bool>(Notice()); }

const std::vector<ShareRecord>& MobileServices::Shares() { return shares(); }

// Clears what is in memory; the pictures and records already in the share folder stay.
void MobileServices::Reset() {
  if (GameObject* n = Notice().get()) Destroy(n);
  Notice() = nullptr;
  shares().clear();
  shareCount() = 0;
}

}  // namespace engine
