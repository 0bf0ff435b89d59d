// The page's share: the browser's share sheet, or a download of the picture (see ShareSheet.h).
#include <emscripten.h>

#include "engine/core/Log.h"
#include "engine/platform/mobile/ShareSheet.h"

// clang-format off
EM_JS(int, velmora_share, (const char* image, const char* message, const char* subject), {
  const path = UTF8ToString(image);
  const text = UTF8ToString(message);
  const title = UTF8ToString(subject);
  let file = null;
  try {
    // readFile throws when the path names no readable file; the catch then leaves file null and
    // the share goes on with text alone. Only the last path part names the file: "a/b.png" gives
    // "b.png".
    if (path) file = new File([FS.readFile(path)], path.split("/").pop(), {type: "image/png"});
  } catch (e) {}
  const share = {text: text};
  if (title) share.title = title;
  if (file) share.files = [file];
  if (navigator.share && (!navigator.canShare || navigator.canShare(share))) {
    // The promise settles after this function has returned, and a rejection, such as the player
    // closing the sheet, is dropped. So 1 means the sheet was asked for, not that anything was
    // shared.
    navigator.share(share).catch(() => {});
    return 1;
  }
  if (!file) return 0;
  const link = document.createElement("a");
  link.href = URL.createObjectURL(file);
  link.download = "velmora.png";
  document.body.appendChild(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  return 2;
});
// clang-format on

namespace engine {

bool ShareSheet::Show(const std::string& imagePath, const std::string& message, const std::string& subject) {
  switch (velmora_share(imagePath.c_str(), message.c_str(), subject.c_str())) {
    case 1: Log::Info("MobileServices: the browser's share sheet is shown"); return true;
    case 2:
      Log::Info("MobileServices: the browser has no share sheet for pictures: the picture is downloaded");
      return true;
    // Result 0, for example an empty path without navigator.share. Still true, since false is kept
    // for platforms without a share of their own.
    default:
      Log::Warning("MobileServices: nothing to share: the browser has no share sheet and there is no picture");
      return true;
  }
}

}  // namespace engine
