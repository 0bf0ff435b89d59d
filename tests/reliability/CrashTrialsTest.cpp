// A short crash campaign: the game's save loop killed with SIGKILL at random moments, each kill
// followed by a restart that must read both stores back whole (velmora-crash-trials; the long
// campaign of 1,000 trials is tools/crash-trials.sh).
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "engine/testing/Harness.h"
#include "engine/testing/Process.h"

namespace {

TEST(CrashTrials, KillsDuringSavesLeaveEveryStoreOldOrNewAndTheBackupRecoversTheFile) {
  engine::testing::TempDir dir;
  auto r = engine::testing::RunCommand(std::string(VELMORA_CRASH_TRIALS) + " --trials 50 --seed 7 --fresh-every 10" +
                                       " --damage-every 4 --data-dir " + dir.path() + "/data");
  ASSERT_EQ(r.code, 0) << r.output;
  // The last line is the summary.
  std::string last, line;
  std::istringstream in(r.output);
  while (std::getline(in, line))
    if (!line.empty()) last = line;
  auto s = nlohmann::json::parse(last, nullptr, false);
  ASSERT_TRUE(s.is_object()) << r.output;
  EXPECT_EQ(s["trials"], 50);
  EXPECT_EQ(s["failures"], 0) << r.output;
  EXPECT_GT(s["killedMidGeneration"].get<int>(), 0) << "some kills must land inside a save\n" << r.output;
  EXPECT_GT(s["injectedDamage"].get<int>(), 0) << r.output;
  EXPECT_GE(s["recoveredFromBackup"].get<int>(), s["injectedDamage"].get<int>())
      << "every damaged file is recovered from the backup\n"
      << r.output;
  // A kill in the middle of a write leaves its temporary file; the next write of that file clears it.
  EXPECT_LE(s["temporariesMax"].get<int>(), 2) << "temporary files of killed writes pile up\n" << r.output;
}

}  // namespace
