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
  };
  /// Adds a switch without a value (replacing one of the same name).
  static void AddFlag(const std::string& name, const std::string& help, std::function<void()> onSet);
  /// The registered switches.
  [[nodiscard]] static const std::vector<Flag>& Flags();
  /// The switch of that name, or null.
  [[nodiscard]] static const Flag* Find(const std::string& name);
};

}  // namespace engine
