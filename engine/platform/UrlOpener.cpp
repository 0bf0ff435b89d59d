#include "engine/platform/UrlOpener.h"

#include <curl/curl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"

extern char** environ;

namespace engine {
namespace {

std::function<bool(const std::string&)>& Handler() {
  static std::function<bool(const std::string&)> handler;
  return handler;
}

std::string& Program() {
  static std::string program = "xdg-open";
  return program;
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
  if (colon == std::string_view::npos || colon == 0) return "the link has no scheme";
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    unsigned char c = static_cast<unsigned char>(url[i]);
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
  if (Handler()) return Handler()(url);
  if (!Application::hasWindow()) {
    // The query of a link can carry the device's identifiers (the contact mail's body): the log
    // names the link without it.
    Log::Info("UrlOpener: no window; not opening " + url.substr(0, url.find_first_of("?#")));
    return true;
  }
  return Launch(url) == 0;
}

int UrlOpener::Launch(const std::string& url, bool wait) {
  std::string program = Program();
  std::vector<char*> argv = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  pid_t pid = 0;
  bool onPath = program.find('/') == std::string::npos;
  int rc = onPath ? posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ)
                  : posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
  if (rc != 0) {
    Log::Error("UrlOpener: cannot start " + program + ": " + std::strerror(rc));
    return -1;
  }
  auto reap = [pid] {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  };
  if (!wait) {
    std::thread([reap] { reap(); }).detach();
    return 0;
  }
  int status = reap();
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void UrlOpener::SetHandler(std::function<bool(const std::string&)> handler) { Handler() = std::move(handler); }

void UrlOpener::SetProgram(std::string program) { Program() = std::move(program); }

std::string UrlOpener::EscapeDataString(std::string_view text) {
  if (text.empty() || text.size() > kMaxLength * 16) return {};
  char* escaped = curl_easy_escape(nullptr, text.data(), static_cast<int>(text.size()));
  if (!escaped) return {};
  std::string out(escaped);
  curl_free(escaped);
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
