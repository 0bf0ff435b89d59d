#pragma once
// Logging: three levels, plain strings, fanned out to sinks (console, tests, the trace).
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Severity of a log line.
enum class LogLevel { Info, Warning, Error };

/// The engine's log. Every line reaches every registered sink in order of registration.
class Log {
 public:
  using Sink = std::function<void(LogLevel, const std::string&)>;
  /// Logs an informational line.
  static void Info(std::string_view text);
  /// Logs a warning.
  static void Warning(std::string_view text);
  /// Logs an error.
  static void Error(std::string_view text);
  /// Logs a line at the given level.
  static void Write(LogLevel level, std::string_view text);
  /// Adds a sink; returns its id for RemoveSink.
  static int AddSink(Sink sink);
  /// Removes a sink added before.
  static void RemoveSink(int id);
  /// Whether lines are echoed to standard error (on by default).
  static void SetConsole(bool on);
  /// "info", "warning" or "error".
  [[nodiscard]] static const char* LevelName(LogLevel level);
};

/// The names game code knows the log by.
struct Debug {
  static void Log(std::string_view text) { engine::Log::Info(text); }
  static void LogWarning(std::string_view text) { engine::Log::Warning(text); }
  static void LogError(std::string_view text) { engine::Log::Error(text); }
};

}  // namespace engine
