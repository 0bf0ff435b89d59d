#pragma once
// Switches that game modules add to the runner's command line (e.g. a debug start).
#include <functional>
#include <string>
#include <vector>

namespace engine {

/// Registry of extra command-line switches.
class CommandLine {
 public:
  struct Flag {
    std::string name;  // "--debug-start"
    std::string help;
    std::function<void()> onSet;
    /// For a switch that takes a value: its placeholder ("N") and the handler, which refuses a
    /// bad value by returning false.
    std::string valueName;
    std::function<bool(const std::string&)> onValue;
    [[nodiscard]] bool takesValue() const { return static_cast<bool>(onValue); }
  };
  /// Adds a switch without a value (replacing one of the same name).
  static void AddFlag(const std::string& name, const std::string& help, std::function<void()> onSet);
  /// Adds a switch followed by a value (replacing one of the same name).
  static void AddOption(const std::string& name, const std::string& valueName, const std::string& help,
                        std::function<bool(const std::string&)> onValue);
  /// The registered switches.
  [[nodiscard]] static const std::vector<Flag>& Flags();
  /// The switch of that name, or null.
  [[nodiscard]] static const Flag* Find(const std::string& name);
};

}  // namespace engine
