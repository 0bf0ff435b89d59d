#pragma once
// A fixture for journeys played by the velmora program itself (headless runner): a temporary
// data directory, the run's trace read back as JSON lines, and what the journeys ask of it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/testing/Harness.h"
#include "engine/testing/Process.h"

struct StoryJourney : ::testing::Test {
  engine::testing::TempDir dir;
  std::vector<nlohmann::json> lines;
  std::string data() const { return dir.path() + "/data"; }
  // Runs velmora headless with the arguments; the trace is read into `lines`.
  engine::testing::ProcessResult Run(const std::string& args) {
    std::string trace = dir.path() + "/t.jsonl";
    auto r = engine::testing::RunCommand(std::string(VELMORA_BINARY) + " --headless --data-dir " + data() +
                                         " --trace " + trace + " " + args);
    lines = engine::testing::ReadJsonLines(trace);
    return r;
  }
  // Runs the game with an input script.
  engine::testing::ProcessResult Play(const std::string& script, const std::string& args = "--debug-start") {
    std::string in = dir.path() + "/in.txt";
    std::ofstream(in) << script;
    return Run("--input " + in + " " + args);
  }
  std::vector<nlohmann::json> Events(const std::string& type) const {
    return engine::testing::EventsOfType(lines, type);
  }
  bool Logged(const std::string& text) const {
    for (auto& l : Events("log"))
      if (l["text"] == text) return true;
    return false;
  }
  std::vector<std::string> Scenes() const {
    std::vector<std::string> names;
    for (auto& e : Events("scene")) names.push_back(e["name"]);
    return names;
  }
  const nlohmann::json& Final() const { return lines.back(); }
};
