#include "engine/platform/CommandLine.h"

namespace engine {
namespace {
std::vector<CommandLine::Flag>& flags() {
  static std::vector<CommandLine::Flag> f;
  return f;
}
}  // namespace

void CommandLine::AddFlag(const std::string& name, const std::string& help, std::function<void()> onSet) {
  for (auto& f : flags())
    if (f.name == name) {
      f = {name, help, std::move(onSet)};
      return;
    }
  flags().push_back({name, help, std::move(onSet)});
}

const std::vector<CommandLine::Flag>& CommandLine::Flags() { return flags(); }

const CommandLine::Flag* CommandLine::Find(const std::string& name) {
  for (auto& f : flags())
    if (f.name == name) return &f;
  return nullptr;
}

}  // namespace engine
