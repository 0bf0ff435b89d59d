// Runs the velmora binary the way automated checks do and reads its trace.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

#include "engine/testing/Harness.h"
#include "engine/testing/Process.h"

namespace {

using engine::testing::ReadJsonLines;

engine::testing::ProcessResult RunVelmora(const std::string& args) {
  return engine::testing::RunCommand(std::string(VELMORA_BINARY) + " " + args);
}

struct RunnerTest : ::testing::Test {
  engine::testing::TempDir dir;
  std::string trace() const { return dir.path() + "/t.jsonl"; }
  std::string common() const { return "--headless --data-dir " + dir.path() + "/data --trace " + trace(); }
  std::string Script(const std::string& text) const {
    std::string path = dir.path() + "/in.txt";
    std::ofstream(path) << text;
    return path;
  }
};

TEST_F(RunnerTest, FramesRunAndTheTraceEndsWithFinal) {
  auto r = RunVelmora(common() + " --frames 120 --seed 7");
  ASSERT_EQ(r.code, 0) << r.output;
  auto lines = ReadJsonLines(trace());
  ASSERT_FALSE(lines.empty());
  for (auto& l : lines) {
    EXPECT_TRUE(l["frame"].is_number_integer()) << l;
    EXPECT_TRUE(l["type"].is_string()) << l;
  }
  EXPECT_EQ(lines.front()["type"], "scene");
  EXPECT_EQ(lines.front()["name"], "StartUp");
  const auto& final = lines.back();
  EXPECT_EQ(final["type"], "final");
  EXPECT_EQ(final["frame"], 120);
  EXPECT_EQ(final["scene"], "StartUp");
  EXPECT_TRUE(final["settings"]["int"].is_object());
  EXPECT_TRUE(final["state"].is_object());
}

TEST_F(RunnerTest, BadCommandLinesExitTwoNamingTheProblem) {
  struct Case {
    std::string args, mentions;
  } cases[] = {
      {"--headless --bogus", "--bogus"},
      {"--headless --frames", "--frames needs a value"},
      {"--headless --frames ten", "'ten'"},
      {"--headless --platform ios", "'ios'"},
      {"--headless --autoplay-skill 140", "--autoplay-skill"},
      {"--headless --autoplay-skill", "needs a value"},
  };
  for (auto& c : cases) {
    auto r = RunVelmora(c.args);
    EXPECT_EQ(r.code, 2) << c.args;
    EXPECT_NE(r.output.find(c.mentions), std::string::npos) << c.args << " -> " << r.output;
  }
}

TEST_F(RunnerTest, HelpListsEveryOption) {
  auto r = RunVelmora("--help");
  EXPECT_EQ(r.code, 0);
  for (const char* opt : {"--headless", "--frames", "--until-scene", "--seed", "--data-dir", "--platform",
                          "--system-language", "--input", "--trace", "--verbose", "--summary"})
    EXPECT_NE(r.output.find(opt), std::string::npos) << opt;
}

TEST_F(RunnerTest, MalformedScriptNamesItsLineAndExitsTwo) {
  auto r = RunVelmora(common() + " --input " + Script("wait 2\n# fine\nswipe 1 2 3\n"));
  EXPECT_EQ(r.code, 2);
  EXPECT_NE(r.output.find("line 3"), std::string::npos) << r.output;
}

TEST_F(RunnerTest, StepStillWaitingAtTheFrameLimitExitsThree) {
  auto r = RunVelmora(common() + " --frames 30 --input " + Script("wait 5\nwait-object NeverThere\n"));
  EXPECT_EQ(r.code, 3) << r.output;
  auto lines = ReadJsonLines(trace());
  bool found = false;
  for (auto& l : lines)
    if (l["type"] == "input_error") {
      found = true;
      EXPECT_EQ(l["line"], 2);
      EXPECT_EQ(l["text"], "wait-object NeverThere");
    }
  EXPECT_TRUE(found);
  EXPECT_EQ(lines.back()["type"], "final");
}

// Ended by SIGTERM or SIGINT, a headless run finishes its frame, runs the quit path (the components'
// OnApplicationQuit, the settings and preference saves), writes its final trace line and exits
// with 128 + the signal's number, as a shell reports a run ended by that signal.
TEST_F(RunnerTest, ARunEndedBySigtermOrSigintSavesAsAQuitDoes) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    std::string data = dir.path() + "/data" + std::to_string(sig), t = dir.path() + "/t" + std::to_string(sig);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      int quiet = open("/dev/null", O_WRONLY);
      dup2(quiet, 1), dup2(quiet, 2);
      execl(VELMORA_BINARY, VELMORA_BINARY, "--headless", "--frames", "100000000", "--data-dir", data.c_str(),
            "--trace", t.c_str(), static_cast<char*>(nullptr));
      _exit(127);
    }
    // The run is under way once the title has been loaded and the start counted.
    auto titleLoaded = [&] {
      for (auto& l : ReadJsonLines(t))
        if (l["type"] == "scene" && l["name"] == "TitleScene") return true;
      return false;
    };
    for (int i = 0; i < 600 && !titleLoaded(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(titleLoaded());
    ASSERT_EQ(kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the signal was handled, not fatal";
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    auto lines = ReadJsonLines(t);
    ASSERT_GE(lines.size(), 2u);
    const auto& final = lines.back();
    ASSERT_EQ(final["type"], "final");
    const auto& quitSave = lines[lines.size() - 2];
    EXPECT_EQ(quitSave["type"], "settings_saved") << "the quit path saved the settings";
    EXPECT_EQ(quitSave["frame"], final["frame"]);
    // What was saved is the store as the run ended, the preference image included.
    std::ifstream in(data + "/settings.json");
    nlohmann::json saved = nlohmann::json::parse(in, nullptr, false);
    EXPECT_EQ(saved, final["settings"]);
    EXPECT_TRUE(final["settings"]["string"].contains("xplayerprefs.sav_bkdata"));
    std::ifstream prefs(data + "/xplayerprefs.sav", std::ios::binary);
    std::string image((std::istreambuf_iterator<char>(prefs)), std::istreambuf_iterator<char>());
    EXPECT_NE(image.find("\"APPSTART_TIMES\",\"Value\":1"), std::string::npos) << image;
  }
}

// A trace that cannot be written ends the run at its start with exit code 2, before the game
// writes anything; one that fails later is reported, and the run exits with 2 at its end.
TEST_F(RunnerTest, ATraceThatCannotBeWrittenIsAFailure) {
  int run = 0;
  // No room on the device, and a file size limit of nothing (its signal ignored, as a shell can).
  const std::pair<std::string, std::string> atStart[] = {
      {"", "/dev/full"},
      {"trap '' XFSZ; ulimit -f 0; exec ", trace()},
  };
  for (const auto& [prefix, file] : atStart) {
    SCOPED_TRACE(file);
    std::string data = dir.path() + "/data" + std::to_string(++run);
    auto r = engine::testing::RunCommand("sh -c \"" + prefix + VELMORA_BINARY + " --headless --frames 30 --data-dir " +
                                         data + " --trace " + file + "\"");
    EXPECT_EQ(r.code, 2) << r.output;
    EXPECT_NE(r.output.find("velmora: cannot write trace " + file + ": "), std::string::npos) << r.output;
    EXPECT_FALSE(std::filesystem::exists(data)) << "the game did not start";
  }
  // Room for a few lines only: the trace fills up during the run.
  auto r = engine::testing::RunCommand("sh -c \"trap '' XFSZ; ulimit -f 8; exec " + std::string(VELMORA_BINARY) +
                                       " --headless --frames 120 --data-dir " + dir.path() + "/data --trace " +
                                       trace() + "\"");
  EXPECT_EQ(r.code, 2) << r.output;
  EXPECT_NE(r.output.find("velmora: the trace " + trace() + " is incomplete: "), std::string::npos) << r.output;
}

TEST_F(RunnerTest, UntilSceneStopsOnceTheSceneIsActive) {
  auto r = RunVelmora(common() + " --until-scene StartUp");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(ReadJsonLines(trace()).back()["scene"], "StartUp");
}

// One game at a time on a data directory: while another process holds it (here the test, as a
// running game would), a start in a window or headless says so and stops before writing anything.
TEST_F(RunnerTest, ASecondGameOnTheSameDataDirectoryStopsWithoutWriting) {
  const std::string data = dir.path() + "/data";
  std::filesystem::create_directories(data);
  int fd = ::open((data + "/velmora.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
  for (const std::string mode : {"--headless", ""}) {
    auto r = RunVelmora(mode + " --data-dir " + data + " --lang en --frames 30");
    EXPECT_NE(r.code, 0) << mode << ": " << r.output;
    EXPECT_NE(r.output.find("velmora: the game is already running on " + data), std::string::npos)
        << mode << ": " << r.output;
    EXPECT_FALSE(std::filesystem::exists(data + "/settings.json")) << mode << ": the other game's stores are untouched";
  }
  ::close(fd);  // that game has ended: the next start plays
  auto r = RunVelmora("--headless --data-dir " + data + " --lang en --frames 30");
  EXPECT_EQ(r.code, 0) << r.output;
  EXPECT_TRUE(std::filesystem::exists(data + "/settings.json"));
}

}  // namespace

// The same seed and the same input give the same run: an autoplayed stretch from launch into the
// first duel, played twice in fresh data directories, ends in the same final trace line, and
// drawing frames on the way (pictures taken) changes nothing of it. The one value a fresh install draws from outside
// the seed is its new player id, which is set aside before comparing.
TEST_F(RunnerTest, SameSeedAndInputEndInTheSameFinalLine) {
  std::string script = Script("wait-scene GameMainS1\nwait 300\n");
  auto finalLine = [&](const std::string& name, const std::string& extra) {
    std::string t = dir.path() + "/" + name + ".jsonl";
    auto r = RunVelmora("--headless --autoplay --seed 11 --input " + script + " --data-dir " + dir.path() + "/" + name +
                        " --trace " + t + extra);
    EXPECT_EQ(r.code, 0) << r.output;
    auto lines = ReadJsonLines(t);
    if (lines.empty()) return nlohmann::json();
    nlohmann::json last = lines.back();
    auto& strings = last["settings"]["string"];
    EXPECT_TRUE(strings.value("player-uuid", "").starts_with("player")) << last.dump();
    strings.erase("player-uuid");
    return last;
  };
  auto first = finalLine("a", "");
  auto second = finalLine("b", "");
  std::string shots;
  for (int frame : {60, 300, 560, 700, 800})
    shots += " --screenshot " + std::to_string(frame) + ":" + dir.path() + "/" + std::to_string(frame) + ".png";
  auto drawn = finalLine("c", shots);
  ASSERT_EQ(first["type"], "final");
  EXPECT_EQ(first["scene"], "GameMainS1") << "the run reached the duel";
  EXPECT_EQ(first.dump(), second.dump());
  EXPECT_EQ(first.dump(), drawn.dump()) << "drawing frames changes nothing of the game";
}
