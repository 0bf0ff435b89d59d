#pragma once
// Opening links (mail, web pages) with the desktop's URL handler.
//
// A link is opened only when it is safe to hand to another program: its scheme is one the
// caller allows, it does not start with '-' (it would read as an option), it holds no control
// characters and it is at most 2 KB long. The handler program is started with posix_spawn and
// an argument vector (never through a shell); on the page the browser opens it in a new tab
// (UrlOpenerBrowser.cpp; a mail link goes to the browser's mail handler). Runs without a window
// do not start a program:
// they log and trace the link instead, so tests and automated runs never open a browser.
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>

namespace engine {

/// Checks and opens URLs.
class UrlOpener {
 public:
  /// Longest link accepted, in bytes.
  static constexpr size_t kMaxLength = 2048;
  /// Why a link may not be opened with these schemes (lower case, without ':'); empty when it may.
  [[nodiscard]] static std::string Refusal(std::string_view url, std::initializer_list<std::string_view> schemes);
  /// Opens an accepted link: with the handler set by SetHandler, else with the opener program
  /// when the game has a window, else only logged. Logs and returns false when it is refused or
  /// the opener could not be started. Every accepted link is traced ("url").
  static bool Open(const std::string& url, std::initializer_list<std::string_view> schemes);
  /// Starts the opener program with the link as its one argument. With wait, waits for it and
  /// returns its exit status; without, returns 0 once it started (it is reaped in the background).
  /// -1 (logged) when it could not be started. On the page: the browser opens the link (0), or
  /// -1 when it refused to (a blocked pop-up).
  static int Launch(const std::string& url, bool wait = false);
  /// Replaces how accepted links are opened (tests); null restores the default.
  static void SetHandler(std::function<bool(const std::string&)> handler);
  /// The opener program, looked up on PATH unless it holds a '/' (default "xdg-open"; the page
  /// has none).
  static void SetProgram(std::string program);
  /// URI data escaping: every byte except A-Z a-z 0-9 - . _ ~ becomes %XX (upper-case hex).
  [[nodiscard]] static std::string EscapeDataString(std::string_view text);
  /// The file: link of an absolute path ("file:///home/a%20b"): every byte escaped as in
  /// EscapeDataString except the '/' between the path's parts; empty for a relative path.
  [[nodiscard]] static std::string FileLink(std::string_view absolutePath);
};

}  // namespace engine
