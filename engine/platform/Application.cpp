/*
 * Derives the language tag and data directory from environment variables, treating an empty
 * variable as unset.
 */
#include "engine/platform/Application.h"

#include <cstdlib>
#include <string_view>

namespace engine {

std::string Application::LanguageTagFromLocale() {
  const char* vars[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
  for (const char* v : vars) {
    const char* val = std::getenv(v);
    if (!val || !*val) continue;
    std::string_view s(val);
    if (s == "C" || s == "POSIX" || s.starts_with("C.")) return "en";
    // Drops encoding and modifier, then splits at the underscore: "pt_BR.UTF-8" gives "pt" and
    // "BR", and "pt" is returned.
    s = s.substr(0, s.find_first_of(".@"));
    std::string lang(s.substr(0, s.find('_')));
    std::string region(s.find('_') == std::string_view::npos ? "" : s.substr(s.find('_') + 1));
    // Only Chinese uses the region: "zh_TW" gives "zh-Hant", plain "zh" gives "zh-Hans".
    if (lang == "zh") return (region == "TW" || region == "HK" || region == "MO") ? "zh-Hant" : "zh-Hans";
    return lang.empty() ? "en" : lang;
  }
  return "en";
}

std::string Application::DefaultDataPath() {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/velmora";
  const char* home = std::getenv("HOME");
  // Without HOME the path is relative to the working directory.
  return std::string(home && *home ? home : ".") + "/.local/share/velmora";
}

}  // namespace engine
