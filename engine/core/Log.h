#pragma once
// Logging: three levels, plain strings, fanned out to sinks (console, tests, the trace) and to
// the run's log file.
//
// The console (standard error) shows warnings and errors unless told to show every line; the
// sinks and the log file see every line whatever the console shows.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace engine {

/// Severity of a log line.
enum class LogLevel { Info, Warning, Error };

/// How the run's log file is kept.
struct LogFileOptions {
  /// Largest size of one run's file; past it a single "log truncated" line ends the file.
  size_t maxBytes = 4u << 20;
  /// How many runs' files are kept: the current one and keep - 1 earlier ones (NAME.1, NAME.2, ...).
  int keep = 3;
};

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
  /// Whether lines are echoed to standard error at all (on by default).
  static void SetConsole(bool on);
  /// The lowest level echoed to standard error (Warning by default; Info shows every line).
  static void SetConsoleLevel(LogLevel lowest);
  /// Starts this run's log file at `path`: the files of earlier runs move up one number
  /// (path.1, path.2, ...; the oldest beyond `keep` is dropped) and a new file is created, never
  /// through a link planted at its name. False (and no file) when it cannot be created.
  static bool OpenFile(const std::string& path, LogFileOptions options = {});
  /// Closes the log file.
  static void CloseFile();
  /// The open log file's path; empty when none.
  [[nodiscard]] static std::string filePath();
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
