#pragma once
// The run's trace: JSON lines, one per event, each with the frame it happened in.
#include <functional>
#include <nlohmann/json.hpp>
#include <string>

namespace engine {

/// Writes trace events when a trace file is open (and to in-memory listeners in tests).
class Trace {
 public:
  /// Opens (truncates) a trace file and checks that it takes a write; log lines are traced from
  /// now on. False (with the reason in `error`) when it cannot be opened or written.
  static bool Open(const std::string& path, std::string* error = nullptr);
  /// Flushes and closes the trace file.
  static void Close();
  /// Why writing the trace file failed during the run (nothing more is written to it after the
  /// first failure); empty while every line was written.
  [[nodiscard]] static const std::string& WriteError();
  /// Whether a file or a listener receives events.
  [[nodiscard]] static bool enabled();
  /// Writes one event: the fields of `event` with "frame" and "type" first.
  static void Emit(const std::string& type, nlohmann::ordered_json event = nlohmann::ordered_json::object());
  /// A listener that sees every event (tests); returns its id.
  static int AddListener(std::function<void(const nlohmann::ordered_json&)> listener);
  /// Removes a listener.
  static void RemoveListener(int id);
  /// The game's global state for the final line ("state"); empty object when not set.
  static void SetStateProvider(std::function<nlohmann::ordered_json()> provider);
  /// What the state provider reports now.
  [[nodiscard]] static nlohmann::ordered_json State();
};

}  // namespace engine
