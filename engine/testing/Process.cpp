/*
 * Runs shell commands for a test and turns the JSON lines they leave in a file into values that
 * can be filtered by type.
 */
#include "engine/testing/Process.h"

#include <sys/wait.h>

#include <cstdio>
#include <fstream>

namespace engine::testing {

ProcessResult RunCommand(const std::string& commandLine) {
  ProcessResult r;
  // popen reads through a single pipe, so the shell folds standard error into standard output.
  std::string cmd = commandLine + " 2>&1";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (!p) return r;
  char buf[4096];
  while (size_t n = std::fread(buf, 1, sizeof buf, p)) r.output.append(buf, n);
  int status = ::pclose(p);
  // A command ended by a signal has no exit code and gets -1, the same as when the pipe could not
  // be opened.
  r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return r;
}

std::vector<nlohmann::json> ReadJsonLines(const std::string& path) {
  std::vector<nlohmann::json> lines;
  std::ifstream in(path);
  for (std::string line; std::getline(in, line);) {
    // With exceptions off, a malformed or empty line gives a discarded value instead of throwing.
    auto j = nlohmann::json::parse(line, nullptr, false);
    if (!j.is_discarded()) lines.push_back(std::move(j));
  }
  return lines;
}

std::vector<nlohmann::json> EventsOfType(const std::vector<nlohmann::json>& lines, const std::string& type) {
  std::vector<nlohmann::json> out;
  for (auto& l : lines)
    if (l.value("type", "") == type) out.push_back(l);
  return out;
}

}  // namespace engine::testing
