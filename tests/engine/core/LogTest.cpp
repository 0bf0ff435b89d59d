// The log: what the console shows, and the run's log file (every line, the last runs kept, a
// size limit, no link followed).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/core/Log.h"
#include "engine/testing/Harness.h"

namespace {

using engine::Log;
using engine::LogLevel;
namespace fs = std::filesystem;

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// What the log wrote to standard error while `body` ran.
template <class F>
std::string Console(const std::string& scratch, F body) {
  // Whatever is already buffered goes to the real standard error first, or it would end up in the
  // capture.
  std::fflush(stderr);
  // The duplicate keeps the old standard error open while descriptor 2 points at the scratch file,
  // so it can be put back afterwards.
  int saved = ::dup(2);
  std::FILE* capture = std::fopen(scratch.c_str(), "w+");
  ::dup2(::fileno(capture), 2);
  Log::SetConsole(true);
  body();
  // Buffered output must reach the scratch file before descriptor 2 is restored, or it would be
  // missing from the returned text.
  std::fflush(stderr);
  ::dup2(saved, 2);
  ::close(saved);
  std::fclose(capture);
  return Read(scratch);
}

struct LogTest : ::testing::Test {
  engine::testing::TempDir dir;
  std::string Path(const std::string& name = "velmora.log") const { return dir.path() + "/" + name; }
  // The log is shared by the whole process, so the file and the console level are reset even after
  // a failed assertion. This runs before the temporary folder is destroyed.
  void TearDown() override {
    Log::CloseFile();
    Log::SetConsoleLevel(LogLevel::Warning);
  }
};

TEST_F(LogTest, TheConsoleShowsWarningsAndErrorsUnlessToldToShowEveryLine) {
  auto three = [] {
    Log::Info("a note");
    Log::Warning("a warning");
    Log::Error("an error");
  };
  EXPECT_EQ(Console(Path("err"), three), "[warning] a warning\n[error] an error\n");
  Log::SetConsoleLevel(LogLevel::Info);
  EXPECT_EQ(Console(Path("err"), three), "[info] a note\n[warning] a warning\n[error] an error\n");
}

TEST_F(LogTest, TheFileHoldsEveryLineAndTheLastRunsAreKept) {
  for (int run = 0; run < 5; ++run) {
    ASSERT_TRUE(Log::OpenFile(Path())) << run;
    EXPECT_EQ(Log::filePath(), Path());
    Log::Info("run " + std::to_string(run));
    Log::Warning("warned in run " + std::to_string(run));
    Log::CloseFile();
  }
  EXPECT_TRUE(Log::filePath().empty());
  Log::Info("after closing");
  for (int back = 0; back < 3; ++back) {
    std::string file = Read(Path(back == 0 ? "velmora.log" : "velmora.log." + std::to_string(back)));
    // Each open moves the older files up by one: the plain name holds run 4, .1 run 3 and .2 run
    // 2, while runs 0 and 1 are gone.
    int run = 4 - back;
    EXPECT_TRUE(file.starts_with("velmora ")) << file;
    EXPECT_NE(file.find("[info] run " + std::to_string(run) + "\n"), std::string::npos) << file;
    EXPECT_NE(file.find("[warning] warned in run " + std::to_string(run) + "\n"), std::string::npos) << file;
    EXPECT_EQ(file.find("after closing"), std::string::npos);
  }
  EXPECT_FALSE(fs::exists(Path("velmora.log.3")));
}

TEST_F(LogTest, AFullFileEndsWithOneTruncationLine) {
  ASSERT_TRUE(Log::OpenFile(Path(), {.maxBytes = 1000, .keep = 3}));
  // Each line has at least 21 bytes, so 200 of them come to over 4,200 and must hit the limit of
  // 1,000.
  for (int i = 0; i < 200; ++i) Log::Info("line " + std::to_string(i) + " of a long run");
  Log::CloseFile();
  std::string file = Read(Path());
  EXPECT_LE(file.size(), 1000u);
  EXPECT_GT(file.size(), 900u) << "filled up to the limit";
  EXPECT_TRUE(file.ends_with("of a long run\nlog truncated\n")) << file;
  // The first and last match are the same place, so the line was written once although many later
  // lines were dropped.
  EXPECT_EQ(file.find("log truncated"), file.rfind("log truncated"));
}

TEST_F(LogTest, ALinkAtTheFilesNameIsMovedAsideAndNeverWrittenThrough) {
  std::string outside = Path("outside.txt");
  std::ofstream(outside) << "keep me";
  // The link sits where the log will be opened; opening it in place would overwrite the outside
  // file.
  fs::create_symlink(outside, Path());
  ASSERT_TRUE(Log::OpenFile(Path()));
  Log::Info("a line");
  Log::CloseFile();
  EXPECT_EQ(Read(outside), "keep me");
  EXPECT_FALSE(fs::is_symlink(Path()));
  EXPECT_NE(Read(Path()).find("a line"), std::string::npos);
  EXPECT_TRUE(fs::is_symlink(Path("velmora.log.1"))) << "the link itself moved up";
}

TEST_F(LogTest, AFileThatCannotBeCreatedIsReported) {
  // The parent folder does not exist and OpenFile does not make it, so the open fails and no path
  // is reported.
  EXPECT_FALSE(Log::OpenFile(dir.path() + "/missing/velmora.log"));
  EXPECT_TRUE(Log::filePath().empty());
  fs::create_directory(Path());
  EXPECT_FALSE(Log::OpenFile(Path(), {.maxBytes = 1000, .keep = 1})) << "a folder in its place";
}

}  // namespace
