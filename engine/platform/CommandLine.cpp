/*
 * Keeps the extra switches in one function-local list, built on first use, so registering works
 * even during static initialisation. AddFlag and AddOption fill it through Add; Flags and Find
 * read it.
 */
#include "engine/platform/CommandLine.h"

namespace engine {
namespace {
std::vector<CommandLine::Flag>& flags() {
  static std::vector<CommandLine::Flag> f;
  return f;
}
}  // namespace

namespace {
void Add(CommandLine::Flag flag) {
  for (auto& f : flags())
    if (f.name == flag.name) {
      // Overwriting in place keeps the switch's position and keeps names unique, so Find can stop
      // at its first match.
      f = std::move(flag);
      return;
    }
  flags().push_back(std::move(flag));
}
}  // namespace

void CommandLine::AddFlag(const std::string& name, const std::string& help, std::function<void()> onSet) {
  Add({name, help, std::move(onSet), "", nullptr});
}

void CommandLine::AddOption(const std::string& name, const std::string& valueName, const std::string& help,
                            std::function<bool(const std::string&)> onValue) {
  Add({name, help, nullptr, valueName, std::move(onValue)});
}

const std::vector<CommandLine::Flag>& CommandLine::Flags() { return flags(); }

const CommandLine::Flag* CommandLine::Find(const std::string& name) {
  for (auto& f : flags())
    if (f.name == name) return &f;
  return nullptr;
}

}  // namespace engine
