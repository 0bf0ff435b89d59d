/*
 * Writes a picture to one fixed file and passes its path to the share sheet. Both public entry
 * points start the same coroutine, and a null texture tells it to capture the screen. The steps
 * depend on each other: the folder must exist before the save, and Share runs only after a save
 * that succeeded.
 */
#include "services/share/VornaksNativeShare.h"

#include <filesystem>

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/RenderSystem.h"
#include "framework/VXCoreUtils.h"

using engine::Log;

namespace com::zorbel::vornaks {

std::string VornaksNativeShare::Folder() { return engine::Application::persistentDataPath() + "/" + kFolder; }

void VornaksNativeShare::ShareScreenShot(const std::string& title, const std::string& desc, const std::string& url) {
  StartCoroutine(ShareRoutine(title, desc, url, nullptr));
}

void VornaksNativeShare::ShareTexture(const std::string& title, const std::string& desc, const std::string& url,
                                      std::shared_ptr<engine::Texture2D> texture) {
  StartCoroutine(ShareRoutine(title, desc, url, std::move(texture)));
}

// Texts and texture are taken by value because the coroutine goes on after the caller has
// returned.
engine::Routine VornaksNativeShare::ShareRoutine(std::string title, std::string desc, std::string url,
                                                 std::shared_ptr<engine::Texture2D> texture) {
  std::string folder = Folder();
  std::error_code ec;
  // The error_code overload does not throw on a file system error; such an error counts as a
  // missing folder.
  if (!std::filesystem::is_directory(folder, ec)) {
    Log::Info("create temp screenshot directory");
    // A failed creation is logged but does not end the routine; the result of SaveToFile decides
    // that.
    if (!engine::MakeDirectories(folder)) Log::Error("[VornaksNativeShare] cannot create " + folder);
  }
  // Waiting for the end of the frame makes the screenshot show a finished frame. A given texture
  // waits as well.
  co_await engine::WaitForEndOfFrame();
  std::shared_ptr<engine::Texture2D> picture = texture ? texture : engine::ScreenCapture::CaptureScreenshotAsTexture();
  std::string path = folder + "/" + kFileName;
  // The null check comes first, so a failed capture never reaches SaveToFile.
  if (!picture || !picture->SaveToFile(path)) {
    Log::Error("[VornaksNativeShare] the picture could not be written to " + path + "; nothing is shared");
    co_return;
  }
  co_await engine::WaitForEndOfFrame();
  co_await engine::WaitForSeconds(0.2f);
  Share(title, desc, url, path);
}

void VornaksNativeShare::Share(const std::string& title, const std::string& desc, const std::string& url,
                               const std::string& imagePath) {
  if (engine::Application::isEditor()) {
    Log::Info("[VornaksNativeShare] no share sheet in the editor; the picture is " + imagePath);
    return;
  }
  auto shared = VXCoreUtils::SocialShare(title, desc, url, imagePath);
  if (!shared) Log::Error("[VornaksNativeShare] share failed: " + shared.error());
}

}  // namespace com::zorbel::vornaks
