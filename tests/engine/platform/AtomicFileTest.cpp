// The atomic writer and the store reader against what may stand in the data directory: links
// planted at the names they use, temporaries left by killed writers, pipes and directories.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "engine/platform/AtomicFile.h"
#include "engine/testing/Harness.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

bool IsRegularFile(const std::string& path) {
  struct stat st {};
  // lstat looks at the name itself. With stat, a link to a regular file would pass as one.
  return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// A process id that has just ended.
pid_t DeadPid() {
  pid_t pid = ::fork();
  // _exit skips the exit handlers and the output buffers the child copied from the test process,
  // which would otherwise run or print twice.
  if (pid == 0) _exit(0);
  ::waitpid(pid, nullptr, 0);
  // Until waitpid has collected the child, its id still belongs to a zombie process and could pass
  // for a live one.
  return pid;
}

// The store lives in a data directory of its own, with one file outside it as the target of
// planted links. If the text of that file changes, something was written through a link. The paths
// are built from dir, so dir has to be declared first.
struct AtomicWrite : ::testing::Test {
  engine::testing::TempDir dir;
  std::string data = dir.path() + "/data";
  std::string outside = dir.path() + "/outside.txt";
  std::string store = data + "/settings.json";
  void SetUp() override {
    fs::create_directory(data);
    std::ofstream(outside) << "not the game's";
  }
};

TEST_F(AtomicWrite, ALinkPlantedAtATemporaryNameIsNeverFollowed) {
  std::ofstream(store) << "old";
  // The planted links carry this process's own id, since these are names the writer itself might
  // pick for its temporary.
  const std::string pid = std::to_string(::getpid());
  for (const std::string& name : {store + ".tmp." + pid, store + ".tmp." + pid + ".00000001"})
    fs::create_symlink(outside, name);
  ASSERT_TRUE(WriteFileAtomic(store, "new"));
  EXPECT_EQ(Slurp(outside), "not the game's") << "the file outside the data directory is untouched";
  EXPECT_TRUE(IsRegularFile(store)) << "the store is a file of its own, not the planted link";
  EXPECT_EQ(Slurp(store), "new");
}

// The name itself must be replaced: opening the store for writing would follow the link and
// overwrite the outside file.
TEST_F(AtomicWrite, ALinkInPlaceOfTheFileIsReplacedNotWrittenThrough) {
  fs::create_symlink(outside, store);
  ASSERT_TRUE(WriteFileAtomic(store, "new"));
  EXPECT_EQ(Slurp(outside), "not the game's");
  EXPECT_TRUE(IsRegularFile(store));
  EXPECT_EQ(Slurp(store), "new");
}

TEST_F(AtomicWrite, TemporariesOfKilledWritersAreRemovedAndOthersKept) {
  const std::string dead = std::to_string(DeadPid());
  // The parent is a process that is surely running and is not this one.
  const std::string alive = std::to_string(::getppid());
  const std::string stale[] = {store + ".tmp." + dead, store + ".tmp." + dead + ".1a2b3c4d"};
  // Each of these fails one condition for removal: the writer is still alive, the ending is no
  // process id, or the temporary belongs to another file.
  const std::string kept[] = {store + ".tmp." + alive + ".1a2b3c4d", store + ".tmp.notapid",
                              data + "/other.tmp." + dead};
  for (auto& f : stale) std::ofstream(f) << "half";
  for (auto& f : kept) std::ofstream(f) << "someone's";
  ASSERT_TRUE(WriteFileAtomic(store, "new"));
  for (auto& f : stale) EXPECT_FALSE(fs::exists(f)) << f;
  for (auto& f : kept) EXPECT_TRUE(fs::exists(f)) << f;
  int temporaries = 0;
  // Adds one for each name that carries this process's id, so a leftover shows whatever suffix it
  // got.
  for (auto& e : fs::directory_iterator(data))
    temporaries += e.path().filename().string().starts_with("settings.json.tmp." + std::to_string(::getpid()));
  EXPECT_EQ(temporaries, 0) << "the write leaves no temporary of its own";
}

// What a store's reader finds at its path: only a regular file within the limit is read, and
// nothing blocks (a named pipe without a writer is refused at once) or is followed.
TEST_F(AtomicWrite, TheStoreReaderReadsOnlyARegularFileWithinItsLimit) {
  using State = StoreFile::State;
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> place;
    State state;
    std::string content;  // Read: the content; otherwise a part of the problem
  };
  // The cases are read with a limit of 64 bytes, which is itself allowed: 64 bytes are read, 65
  // are too large and the problem names the size.
  const Case cases[] = {
      {"nothing", [](const std::string&) {}, State::Missing, ""},
      {"a file", [](const std::string& p) { std::ofstream(p) << "{\"a\": 1}"; }, State::Read, "{\"a\": 1}"},
      {"an empty file", [](const std::string& p) { std::ofstream{p}; }, State::Read, ""},
      {"a file at the limit", [](const std::string& p) { std::ofstream(p) << std::string(64, 'x'); }, State::Read,
       std::string(64, 'x')},
      {"a file beyond the limit", [](const std::string& p) { std::ofstream(p) << std::string(65, 'x'); },
       State::TooLarge, "65 bytes"},
      {"a directory", [](const std::string& p) { fs::create_directory(p); }, State::Unreadable, "a directory"},
      {"a named pipe", [](const std::string& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, State::Unreadable,
       "a named pipe"},
      {"a link to a file", [this](const std::string& p) { fs::create_symlink(outside, p); }, State::Unreadable,
       "a link"},
      {"a read that fails",
       [](const std::string& p) {
         // The file is otherwise readable, so the failure can come only from the injected error.
         std::ofstream(p) << "data";
         InjectReadFault(p, EIO);
       },
       State::Unreadable, std::strerror(EIO)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The case before may have left a directory, a pipe or a link here. For a link only the link
    // goes, so the outside file lives on for the later checks.
    fs::remove_all(store);
    c.place(store);
    StoreFile f = ReadStoreFile(store, 64);
    // Cleared at once, because all the reads here share this path and a fault left in place would
    // spoil the ones after it.
    InjectReadFault(store, 0);
    EXPECT_EQ(f.state, c.state);
    if (c.state == State::Read) {
      EXPECT_EQ(f.content, c.content);
    } else {
      // An empty string is found in any text, so for the missing file only the state is really
      // checked.
      EXPECT_NE(f.problem.find(c.content), std::string::npos) << f.problem;
    }
  }
  // The outside file stands where the path needs a directory; this counts as missing, not as
  // unreadable.
  EXPECT_EQ(ReadStoreFile(outside + "/below").state, State::Missing) << "a file where a directory should be";
  fs::remove_all(store);
  fs::create_symlink(outside, store);
  EXPECT_EQ(ReadFileBounded(store), "not the game's") << "other files are read through links";
}

TEST_F(AtomicWrite, AppendingNeverGoesThroughALinkNorWaitsOnAPipe) {
  const std::string log = data + "/analytics.jsonl";
  // The first append also has to create the file.
  EXPECT_TRUE(AppendToFile(log, "one\n"));
  EXPECT_TRUE(AppendToFile(log, "two\n"));
  EXPECT_EQ(Slurp(log), "one\ntwo\n");
  fs::remove(log);
  fs::create_symlink(outside, log);
  EXPECT_FALSE(AppendToFile(log, "three\n"));
  EXPECT_EQ(Slurp(outside), "not the game's");
  fs::remove(log);
  ASSERT_EQ(::mkfifo(log.c_str(), 0644), 0);
  // Opening a pipe for writing normally waits for a reader. There is none here, so an append that
  // waited would hang the test.
  EXPECT_FALSE(AppendToFile(log, "four\n"));
}

}  // namespace
