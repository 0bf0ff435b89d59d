#pragma once
// Running the velmora program from a test and reading what it wrote.
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine::testing {

/// Exit code and everything a command printed (standard output and error).
struct ProcessResult {
  int code = -1;
  std::string output;
};

/// Runs a shell command line and waits for it.
ProcessResult RunCommand(const std::string& commandLine);
/// Every JSON line of a file (a trace); lines that are not JSON are skipped.
std::vector<nlohmann::json> ReadJsonLines(const std::string& path);
/// The trace events of one type.
std::vector<nlohmann::json> EventsOfType(const std::vector<nlohmann::json>& lines, const std::string& type);

}  // namespace engine::testing
