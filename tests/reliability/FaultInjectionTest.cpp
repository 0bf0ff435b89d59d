// Both stores under a full disk, a read-only data directory and a data directory that is missing
// at start or vanishes while the game runs: the game keeps running, logs the failure, retries at
// the next save, and nothing saved before is lost. Every store of the data directory when it
// cannot be read (a failing read, a directory or a named pipe in its place): the game starts
// without waiting, leaves it as it is and writes nothing over it in that run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <thread>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/Base64.h"
#include "engine/platform/LocalLeaderboard.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/mobile/GameServices.h"
#include "tests/game/framework/FrameworkTestSupport.h"

using com::zorbel::vornaks::XPlayerPrefs;
using engine::PlayerPrefs;
using engine::WriteStep;
namespace fs = std::filesystem;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The "k" of the preference file's JSON payload (-1 when the file does not read).
int PrefsFileValue(const std::string& image) {
  if (image.size() < 16) return -1;
  auto j = nlohmann::json::parse(image.substr(16), nullptr, false);
  return j.is_object() ? j["intPool"]["k"].value("Value", -1) : -1;
}

class Faults : public FrameworkTest {
 protected:
  void SetUp() override { Restart(); }
  void TearDown() override {
    engine::InjectWriteFault(WriteStep::Open, 0);
    ::chmod(data.c_str(), 0755);
    FrameworkTest::TearDown();
  }
  void Restart() { Start(engine::RuntimePlatform::Desktop, data); }
  // Both stores hold `value` in memory and have been asked to save it.
  void SaveBoth(int value) {
    PlayerPrefs::SetInt("a", value);
    (void)PlayerPrefs::Save();
    XPlayerPrefs::SetInt("k", value);
    XPlayerPrefs::Save();
  }
  // What the files on disk hold: the settings' "a", the preference file's "k" and its backup's "k".
  struct OnDisk {
    int settings = -1, prefs = -1, backup = -1;
  };
  OnDisk Disk() const {
    OnDisk d;
    auto j = nlohmann::json::parse(Slurp(data + "/settings.json"), nullptr, false);
    if (!j.is_object()) return d;
    d.settings = j["int"].value("a", -1);
    d.prefs = PrefsFileValue(Slurp(data + "/xplayerprefs.sav"));
    auto backup = engine::Base64Decode(j["string"].value("xplayerprefs.sav_bkdata", ""));
    d.backup = backup ? PrefsFileValue(*backup) : -1;
    return d;
  }
  int Temporaries() const {
    int n = 0;
    std::error_code ec;
    for (auto& e : fs::directory_iterator(data, ec))
      n += e.path().filename().string().find(".tmp.") != std::string::npos;
    return n;
  }
  int Saved() const { return h().CountLog("XPlayerPref Data saved."); }
  // A run after the fault: both stores read back the value, from the files.
  void ExpectRestartReads(int value) {
    Restart();
    EXPECT_EQ(PlayerPrefs::GetInt("a"), value);
    EXPECT_EQ(XPlayerPrefs::GetInt("k"), value);
  }
  engine::testing::Harness& h() const { return *harness; }
  engine::testing::TempDir dir;
  std::string data = dir.path() + "/data";
};

// Whether file permissions bind this process (they do not for root, as in CI).
bool PermissionsBind(const std::string& dir) {
  std::string probe = dir + "/.probe";
  int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT, 0644);
  if (fd < 0) return true;
  ::close(fd);
  ::unlink(probe.c_str());
  return false;
}

struct FaultCase {
  const char* name;
  WriteStep step;
  int error;
  bool chmodReadOnly;  // a real read-only directory where permissions bind, else the seam
};

void PrintTo(const FaultCase& c, std::ostream* os) { *os << c.name; }

class WriteFaults : public Faults, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(WriteFaults, FailedSavesAreLoggedKeepTheOldFilesAndTheNextSaveWritesEverything) {
  const FaultCase& c = GetParam();
  SaveBoth(1);
  ASSERT_EQ(Saved(), 1);
  ASSERT_EQ(Disk().prefs, 1);

  bool seam = true;
  if (c.chmodReadOnly) {
    ASSERT_EQ(::chmod(data.c_str(), 0555), 0);
    seam = !PermissionsBind(data);
    if (seam) std::printf("permissions do not bind this user: the read-only directory is simulated (EROFS)\n");
  }
  if (seam) engine::InjectWriteFault(c.step, c.error);
  SaveBoth(2);
  h().Step(120);  // the engine's own saves of the changed settings fail too; the game runs on
  EXPECT_TRUE(PlayerPrefs::dirty()) << "the settings store still owes its save";
  EXPECT_EQ(Saved(), 1) << "a failed save does not report success";
  EXPECT_TRUE(h().HasLog("cannot write " + data + "/settings.json: " + std::strerror(seam ? c.error : EACCES)));
  EXPECT_TRUE(h().HasLog("cannot write " + data + "/xplayerprefs.sav"));
  OnDisk d = Disk();
  EXPECT_EQ(d.settings, 1) << "the old settings file is intact";
  EXPECT_EQ(d.prefs, 1) << "the old preference file is intact";
  EXPECT_EQ(d.backup, 1) << "the old backup is intact";
  EXPECT_EQ(Temporaries(), 0);

  engine::InjectWriteFault(c.step, 0);
  ::chmod(data.c_str(), 0755);
  h().Step(61);  // the engine retries the settings store by itself
  EXPECT_FALSE(PlayerPrefs::dirty());
  EXPECT_EQ(Disk().settings, 2);
  XPlayerPrefs::Save();  // the failed save left the store changed: this one writes
  EXPECT_EQ(Saved(), 2);
  d = Disk();
  EXPECT_EQ(d.prefs, 2);
  EXPECT_EQ(d.backup, 2);
  ExpectRestartReads(2);
}

INSTANTIATE_TEST_SUITE_P(Faults, WriteFaults,
                         ::testing::Values(FaultCase{"FullDiskWhileWriting", WriteStep::Write, ENOSPC, false},
                                           FaultCase{"FullDiskAtTheFlush", WriteStep::Sync, ENOSPC, false},
                                           FaultCase{"ReadOnlyFileSystem", WriteStep::Open, EROFS, false},
                                           FaultCase{"ReadOnlyDirectory", WriteStep::Open, EROFS, true},
                                           FaultCase{"DirectoryGoneBeforeTheRename", WriteStep::Rename, ENOENT, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// The kernel's own limit on file sizes (ulimit -f): the larger file no longer fits.
TEST_F(Faults, FileSizeLimitFailsTheWriteWithoutTouchingTheOldFiles) {
  SaveBoth(1);
  ASSERT_EQ(Disk().prefs, 1);
  size_t settingsSize = fs::file_size(data + "/settings.json");
  rlimit old{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &old), 0);
  auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = old;
  small.rlim_cur = settingsSize + 64;  // room for the same settings, not for a longer text
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  PlayerPrefs::SetString("long", std::string(4096, 'x'));
  XPlayerPrefs::SetString("long", std::string(settingsSize + 128, 'y'));
  SaveBoth(2);
  bool dirty = PlayerPrefs::dirty();
  ::setrlimit(RLIMIT_FSIZE, &old);
  ::signal(SIGXFSZ, oldHandler);
  EXPECT_TRUE(dirty);
  EXPECT_EQ(Saved(), 1);
  EXPECT_TRUE(h().HasLog(std::string("cannot write ") + data + "/settings.json: " + std::strerror(EFBIG)));
  OnDisk d = Disk();
  EXPECT_EQ(d.settings, 1);
  EXPECT_EQ(d.prefs, 1);
  EXPECT_EQ(d.backup, 1);
  EXPECT_EQ(Temporaries(), 0);
  SaveBoth(2);
  EXPECT_EQ(Saved(), 2);
  ExpectRestartReads(2);
  EXPECT_EQ(XPlayerPrefs::GetString("long").size(), settingsSize + 128);
}

TEST_F(Faults, MissingDataDirectoryAtStartIsCreatedByTheFirstSave) {
  data = dir.path() + "/not/yet/there";
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("a", -1), -1);
  EXPECT_EQ(XPlayerPrefs::GetInt("k", -1), -1);
  h().Step(30);
  SaveBoth(3);
  EXPECT_EQ(Saved(), 1);
  EXPECT_EQ(Disk().prefs, 3);
  ExpectRestartReads(3);
}

TEST_F(Faults, DataDirectoryDeletedWhileRunningIsWrittenAgainWhole) {
  SaveBoth(1);
  PlayerPrefs::SetInt("b", 7);
  ASSERT_TRUE(PlayerPrefs::Save());
  fs::remove_all(data);
  SaveBoth(2);  // "b" and the backup go out again with the rest
  h().Step(10);
  EXPECT_EQ(Disk().prefs, 2);
  Restart();
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 7) << "a value saved before the deletion";
  EXPECT_EQ(XPlayerPrefs::GetInt("k"), 2);
}

TEST_F(Faults, DataDirectoryDeletedAndOnlyTheQuitSavesRecoversThePreferenceFileFromItsBackup) {
  SaveBoth(1);
  fs::remove_all(data);
  h().Step(10);
  h().engine().BroadcastQuit();  // the settings store is written at quit; the preference store has no change
  ExpectRestartReads(1);
  EXPECT_TRUE(h().HasLog("is missing; recovering from the backup"));
}

TEST_F(Faults, DataDirectoryThatCannotBeMadeAgainFailsEverySaveUntilItCan) {
  SaveBoth(1);
  fs::remove_all(data);
  std::ofstream(data) << "a file where the directory was";
  SaveBoth(2);
  h().Step(120);
  EXPECT_EQ(Saved(), 1);
  EXPECT_TRUE(h().HasLog("settings: cannot create the data directory " + data));
  EXPECT_TRUE(h().HasLog("XPlayerPrefs: cannot create the directory " + data));
  EXPECT_TRUE(PlayerPrefs::dirty());
  fs::remove(data);
  h().Step(61);
  XPlayerPrefs::Save();
  EXPECT_EQ(Saved(), 2);
  ExpectRestartReads(2);
}

// A named pipe where a store should be. Reading a pipe that nobody writes blocks for ever; if a
// reader is still waiting after a long while, the guard opens the writing end to let it go on, so
// that a hang shows as a failure instead of stopping the suite.
class PipeGuard {
 public:
  explicit PipeGuard(std::string path) : path_(std::move(path)) {
    EXPECT_EQ(::mkfifo(path_.c_str(), 0644), 0) << std::strerror(errno);
    thread_ = std::thread([this] {
      std::unique_lock lock(mutex_);
      if (cv_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) return;
      while (!done_) {
        int fd = ::open(path_.c_str(), O_WRONLY | O_NONBLOCK);  // ENXIO while nobody waits to read
        if (fd >= 0) ::close(fd), released_ = true;
        cv_.wait_for(lock, std::chrono::milliseconds(50));
      }
    });
  }
  ~PipeGuard() { (void)Stop(); }
  // Ends the guard; true when it had to let a waiting reader go.
  bool Stop() {
    if (thread_.joinable()) {
      {
        std::lock_guard lock(mutex_);
        done_ = true;
      }
      cv_.notify_all();
      thread_.join();
    }
    return released_;
  }

 private:
  std::string path_;
  std::mutex mutex_;
  std::condition_variable cv_;
  bool done_ = false;
  bool released_ = false;
  std::thread thread_;
};

enum class Obstacle { ReadFailsEIO, ReadFailsEACCES, Directory, NamedPipe };

struct ReadCase {
  const char* store;
  Obstacle obstacle;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.store << "/" << static_cast<int>(c.obstacle); }

class ReadFaults : public Faults, public ::testing::WithParamInterface<ReadCase> {
 protected:
  void TearDown() override {
    engine::InjectReadFault(Path(), 0);
    engine::GameServices::Reset();
    Faults::TearDown();
  }
  std::string Path() const { return data + "/" + GetParam().store; }
  bool Is(const char* store) const { return std::string(GetParam().store) == store; }
  // What every store holds, as a run reads it.
  struct Values {
    int settings = -1, prefs = -1;
    std::vector<int64_t> scores;
    std::string player;
  };
  Values Read() {
    Values v;
    v.settings = PlayerPrefs::GetInt("a", -1);
    v.prefs = XPlayerPrefs::GetInt("k", -1);
    v.scores = engine::Leaderboard::Scores("Score");
    engine::GameServices::Reset();
    engine::GameServices::Initialize();
    h().Step(2);
    v.player = engine::GameServices::PlayerId();
    return v;
  }
  // A run that writes every store.
  void WriteAll(int value) {
    SaveBoth(value);
    engine::Leaderboard::ReportScore(100 * value, "Score");
    h().Step(120);
    h().engine().BroadcastQuit();
  }
};

TEST_P(ReadFaults, AStoreThatCannotBeReadIsLeftAsItIsAndNothingIsWrittenOverItInThatRun) {
  const ReadCase& c = GetParam();
  WriteAll(1);
  const Values first = Read();
  ASSERT_EQ(first.settings, 1);
  ASSERT_EQ(first.prefs, 1);
  ASSERT_EQ(first.scores, std::vector<int64_t>{100});
  ASSERT_FALSE(first.player.empty());
  const std::string before = Slurp(Path());

  std::unique_ptr<PipeGuard> pipe;
  switch (c.obstacle) {
    case Obstacle::ReadFailsEIO: engine::InjectReadFault(Path(), EIO); break;
    case Obstacle::ReadFailsEACCES: engine::InjectReadFault(Path(), EACCES); break;
    case Obstacle::Directory:
      fs::remove(Path());
      fs::create_directory(Path());
      break;
    case Obstacle::NamedPipe:
      fs::remove(Path());
      pipe = std::make_unique<PipeGuard>(Path());
      break;
  }
  Restart();
  const Values during = Read();
  WriteAll(2);
  if (pipe) {
    EXPECT_FALSE(pipe->Stop()) << "the game waited on the pipe";
  }
  EXPECT_TRUE(h().HasLog("cannot read " + Path())) << "the log says why";
  EXPECT_FALSE(fs::exists(Path() + ".bad")) << "a file that was not read is not damaged";
  if (c.obstacle == Obstacle::Directory) {
    EXPECT_TRUE(fs::is_directory(Path()));
  }
  if (c.obstacle == Obstacle::NamedPipe) {
    EXPECT_TRUE(fs::is_fifo(Path()));
  }
  // The unreadable store starts empty, except the preference store, which has its backup.
  EXPECT_EQ(during.settings, Is("settings.json") ? -1 : 1);
  EXPECT_EQ(during.prefs, 1);
  EXPECT_EQ(during.scores.empty(), Is("leaderboard.json"));
  EXPECT_EQ(during.player.empty(), Is("game_services.json")) << "no new profile over the old one";
  if (c.obstacle == Obstacle::Directory || c.obstacle == Obstacle::NamedPipe) return;

  EXPECT_EQ(Slurp(Path()), before) << "the file is left as it is";
  engine::InjectReadFault(Path(), 0);
  Restart();
  const Values after = Read();  // the store that failed holds what it held; the others were written
  EXPECT_EQ(after.settings, Is("settings.json") ? 1 : 2);
  EXPECT_EQ(after.prefs, Is("xplayerprefs.sav") ? 1 : 2);
  const std::vector<int64_t> scores =
      Is("leaderboard.json") ? std::vector<int64_t>{100} : std::vector<int64_t>{200, 100};
  EXPECT_EQ(after.scores, scores);
  EXPECT_EQ(after.player, first.player);
}

std::vector<ReadCase> AllReadCases() {
  std::vector<ReadCase> cases;
  for (const char* store : {"settings.json", "xplayerprefs.sav", "leaderboard.json", "game_services.json"})
    for (Obstacle o : {Obstacle::ReadFailsEIO, Obstacle::ReadFailsEACCES, Obstacle::Directory, Obstacle::NamedPipe})
      cases.push_back({store, o});
  return cases;
}

std::string ReadCaseName(const ::testing::TestParamInfo<ReadCase>& info) {
  static const char* kKinds[] = {"ReadFailsEIO", "ReadFailsEACCES", "Directory", "NamedPipe"};
  std::string name;
  for (const char* p = info.param.store; *p; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) name.push_back(*p);
  return name + "_" + kKinds[static_cast<int>(info.param.obstacle)];
}

INSTANTIATE_TEST_SUITE_P(Stores, ReadFaults, ::testing::ValuesIn(AllReadCases()), ReadCaseName);

}  // namespace
