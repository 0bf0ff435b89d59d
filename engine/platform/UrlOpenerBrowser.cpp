// Links on the page: the browser opens them, a web page in a new tab without access back to the
// game's page, a mail link with the browser's mail handler (see UrlOpener.h).
#include <emscripten.h>

#include "engine/core/Log.h"
#include "engine/platform/UrlOpener.h"

// clang-format off
EM_JS(int, velmora_open_link, (const char* url), {
  const address = UTF8ToString(url);
  try {
    if (/^mailto:/i.test(address)) {
      window.location.href = address;
      return 1;
    }
    // With noopener the browser answers null even when it opened the tab: only an exception
    // counts as not opened.
    window.open(address, "_blank", "noopener,noreferrer");
    return 1;
  } catch (e) {
    return 0;
  }
});
// clang-format on

namespace engine {

int UrlOpener::Launch(const std::string& url, bool) {
  if (velmora_open_link(url.c_str())) return 0;
  Log::Error("UrlOpener: the browser did not open the link");
  return -1;
}

void UrlOpener::SetProgram(std::string) {}

}  // namespace engine
