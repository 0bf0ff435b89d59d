#include "engine/platform/mobile/MobileServices.h"

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/core/RecentList.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/mobile/ShareSheet.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Texture.h"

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
}  // namespace

std::string MobileServices::SaveScreenshot(const std::string& name) {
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
  int number = ++shareCount();
  nlohmann::ordered_json record = {{"image", imagePath}, {"message", message}, {"subject", subject}};
  Trace::Emit("share", record);
  Log::Info("MobileServices: share " + (imagePath.empty() ? std::string("(no picture)") : imagePath) + " \"" + message +
            "\"");
  std::string path = ShareDir() + "/share-" + std::to_string(number) + ".json";
  if (Application::hasWindow()) ShareSheet::Show(imagePath, message, subject);
  if (!MakeDirectories(ShareDir()) || !WriteFileAtomic(path, record.dump(2) + "\n")) {
    Log::Error("MobileServices: cannot write " + path);
    return false;
  }
  return true;
}

const std::vector<ShareRecord>& MobileServices::Shares() { return shares(); }

void MobileServices::Reset() {
  shares().clear();
  shareCount() = 0;
}

}  // namespace engine
