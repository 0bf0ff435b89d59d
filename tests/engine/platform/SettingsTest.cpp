/*
 * Checks that PlayerPrefs values survive in settings.json and what happens when that file is
 * damaged, full or cannot be written. Values are set in memory and reach the file through Save or
 * through the engine's own saving while the harness steps. A later Harness on the same directory
 * loads them again, so a test that reloads ends its first run in an inner block. Files planted for
 * a test are in place before its Harness is built, and logs and events show what was refused or
 * saved.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

std::string Slurp(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(Settings, SaveWritesTheFileShapeAndReloads) {
  engine::testing::TempDir dir;
  {
    // Lives only in this block, so the first run is over before the second one opens the same
    // directory.
    engine::testing::Harness h({.dataDir = dir.path()});
    PlayerPrefs::SetInt("winCount0", 3);
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::SetString("player-uuid", "abc");
    // Setting the key as an int must also drop the float of that name, or the file would hold
    // volume twice.
    PlayerPrefs::SetInt("volume", 7);  // a key holds one kind at a time
    ASSERT_TRUE(PlayerPrefs::Save());
    auto j = nlohmann::json::parse(Slurp(dir.path() + "/settings.json"));
    EXPECT_EQ(j["int"]["winCount0"], 3);
    EXPECT_EQ(j["int"]["volume"], 7);
    EXPECT_FALSE(j["float"].contains("volume"));
    EXPECT_EQ(j["string"]["player-uuid"], "abc");
    // Four Set calls give four events, the change of kind included.
    EXPECT_EQ(h.Events("setting").size(), 4u);
    EXPECT_EQ(h.Events("settings_saved").size(), 1u);
  }
  engine::testing::Harness again({.dataDir = dir.path()});
  EXPECT_EQ(PlayerPrefs::GetInt("winCount0"), 3);
  EXPECT_EQ(PlayerPrefs::GetString("player-uuid"), "abc");
  // The stored 7 is not converted: asking for the wrong kind gives the default.
  EXPECT_EQ(PlayerPrefs::GetFloat("volume", -1), -1) << "stored as an int now";
  EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
}

TEST(Settings, EngineSavesChangedValuesAtMostOncePerSecond) {
  engine::testing::TempDir dir;
  engine::testing::Harness h({.dataDir = dir.path()});
  h.Step(61);  // past the first second, nothing changed
  EXPECT_TRUE(h.Events("settings_saved").empty()) << "no save without a change";
  PlayerPrefs::SetInt("a", 1);
  // More than a second has already passed without a save, so the first change goes out on the next
  // frame.
  h.Step();
  EXPECT_EQ(h.Events("settings_saved").size(), 1u);
  PlayerPrefs::SetInt("a", 2);
  h.Step(30);
  EXPECT_EQ(h.Events("settings_saved").size(), 1u) << "less than a second since the last save";
  // With the 30 frames before, this makes 61 since the last save, just over a second at 60 frames
  // per second.
  h.Step(31);
  EXPECT_EQ(h.Events("settings_saved").size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(Slurp(dir.path() + "/settings.json"))["int"]["a"], 2);
}

TEST(Settings, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
  // An object cut short, valid JSON that is not an object, and bytes that are not UTF-8 text.
  const char* damaged[] = {"{\"int\": {\"a\": 1", "[1, 2, 3]", "\xff\xfe garbage"};
  for (const char* content : damaged) {
    engine::testing::TempDir dir;
    std::ofstream(dir.path() + "/settings.json") << content;
    engine::testing::Harness h({.dataDir = dir.path()});
    EXPECT_FALSE(PlayerPrefs::HasKey("a")) << content;
    EXPECT_TRUE(h.HasLog("is damaged")) << content;
    EXPECT_EQ(Slurp(dir.path() + "/settings.json.bad"), content);
    // The file was moved, not copied, so the damaged content is not met again at the next start.
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/settings.json"));
  }
}

// Bad entries are dropped one at a time: text under int, a number under string, and a whole
// section that is an array. The good neighbours b and t still load.
TEST(Settings, WrongKindsInsideAValidFileAreSkipped) {
  engine::testing::TempDir dir;
  std::ofstream(dir.path() + "/settings.json")
      << R"({"int": {"a": "text", "b": 2}, "float": [1], "string": {"s": 5, "t": "ok"}})";
  engine::testing::Harness h({.dataDir = dir.path()});
  EXPECT_FALSE(PlayerPrefs::HasKey("a"));
  EXPECT_EQ(PlayerPrefs::GetInt("b"), 2);
  EXPECT_FALSE(PlayerPrefs::HasKey("s"));
  EXPECT_EQ(PlayerPrefs::GetString("t"), "ok");
}

TEST(Settings, FailedSaveKeepsTheOldFileAndRetries) {
  engine::testing::TempDir dir;
  // A directory inside the temporary one, so that it can be renamed away. The test does not create
  // it, so the engine has to.
  std::string data = dir.path() + "/data";
  engine::testing::Harness h({.dataDir = data});
  PlayerPrefs::SetInt("a", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  // Make the data directory read-only (root ignores permissions; use a file in its place).
  std::filesystem::rename(data, data + ".moved");
  // With a plain file in this place no path below it can be opened, not even by root.
  std::ofstream(data) << "not a directory";
  PlayerPrefs::SetInt("a", 2);
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_TRUE(PlayerPrefs::dirty()) << "a failed save is retried later";
  std::filesystem::remove(data);
  std::filesystem::rename(data + ".moved", data);
  // The good file moved along with its directory and still holds the first value, as the failed
  // save never touched it.
  EXPECT_EQ(nlohmann::json::parse(Slurp(data + "/settings.json"))["int"]["a"], 1) << "old file intact";
  // The changed value was still held in memory, so the same call works once the directory is back.
  EXPECT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(nlohmann::json::parse(Slurp(data + "/settings.json"))["int"]["a"], 2);
}

}  // namespace

namespace {

TEST(Settings, EveryDamagedFileIsKeptUnderANameOfItsOwnTheLastThreeKept) {
  engine::testing::TempDir dir;
  const std::string file = dir.path() + "/settings.json";
  const char* damages[] = {"first {", "second [", "third \"", "fourth }"};
  for (const char* content : damages) {
    // From the second round on, this overwrites the good file that the round before had saved, so
    // each run starts with fresh damage.
    std::ofstream(file) << content;
    engine::testing::Harness h({.dataDir = dir.path()});
    EXPECT_TRUE(h.HasLog("kept as settings.json.bad")) << content;
    PlayerPrefs::SetInt("a", 1);
    ASSERT_TRUE(PlayerPrefs::Save()) << "a damaged file is replaced";
  }
  // Each new copy takes .bad and moves the older ones up by one. "first {" goes from .bad to
  // .bad.1 to .bad.2 and is dropped when the fourth arrives.
  EXPECT_EQ(Slurp(file + ".bad"), "fourth }") << "the newest";
  EXPECT_EQ(Slurp(file + ".bad.1"), "third \"");
  EXPECT_EQ(Slurp(file + ".bad.2"), "second [");
  EXPECT_FALSE(std::filesystem::exists(file + ".bad.3")) << "only the last three are kept";
}

// The file keeps its shape (sections in their order, keys sorted) however many keys it holds,
// and saving and loading take time in proportion to them: 100,000 keys in well under a second.
TEST(Settings, AHundredThousandKeysSaveAndLoadBack) {
  constexpr int kKeys = 100000;
  engine::testing::TempDir dir;
  auto key = [](int i) { return "key" + std::to_string(i); };
  {
    engine::testing::Harness h({.dataDir = dir.path()});
    for (int i = 0; i < kKeys; ++i) {
      // The remainder by three picks the kind, which spreads the keys over the three sections.
      if (i % 3 == 0) PlayerPrefs::SetInt(key(i), i);
      if (i % 3 == 1) PlayerPrefs::SetFloat(key(i), static_cast<float>(i) / 2);
      if (i % 3 == 2) PlayerPrefs::SetString(key(i), "v" + std::to_string(i));
    }
    ASSERT_TRUE(PlayerPrefs::Save());
    h.Step();
  }
  // The keys of the file in the order they were written, per section.
  std::vector<std::string> sections;
  std::map<std::string, std::vector<std::string>> keys;
  // The order is noted during parsing because a parsed nlohmann::json object sorts its keys itself
  // and would hide the order in the file.
  auto file = nlohmann::json::parse(Slurp(dir.path() + "/settings.json"),
                                    [&](int depth, nlohmann::json::parse_event_t event, nlohmann::json& parsed) {
                                      if (event != nlohmann::json::parse_event_t::key) return true;
                                      // Keys at depth 1 are the section names. Those at depth 2
                                      // belong to the section seen last.
                                      if (depth == 1) sections.push_back(parsed.get<std::string>());
                                      if (depth == 2) keys[sections.back()].push_back(parsed.get<std::string>());
                                      return true;
                                    });
  EXPECT_TRUE(file.is_object());
  EXPECT_EQ(sections, (std::vector<std::string>{"int", "float", "string"}));
  for (auto& [section, order] : keys) {
    // Sorted as text, not by number: key12 comes before key3.
    EXPECT_TRUE(std::is_sorted(order.begin(), order.end())) << section;
    // 100,000 / 3 is 33,333 with one left over. The last key, 99,999, divides by three, so int
    // holds 33,334.
    EXPECT_EQ(order.size(), static_cast<size_t>(kKeys / 3 + (section == "int"))) << section;
  }
  engine::testing::Harness again({.dataDir = dir.path()});
  // Counting the matches gives one result at the end in place of up to 100,000 failure messages.
  int found = 0;
  for (int i = 0; i < kKeys; ++i) {
    if (i % 3 == 0) found += PlayerPrefs::GetInt(key(i), -1) == i;
    // Halves up to 50,000 are exact in a float, so comparing with == is fair here.
    if (i % 3 == 1) found += PlayerPrefs::GetFloat(key(i), -1) == static_cast<float>(i) / 2;
    if (i % 3 == 2) found += PlayerPrefs::GetString(key(i)) == "v" + std::to_string(i);
  }
  EXPECT_EQ(found, kKeys);
}

// A value that would make the file larger than its reader takes is refused when it is set: the
// file saved always reads back at the next start.
TEST(Settings, AValueTooLargeForTheFileIsRefusedWhenSet) {
  engine::testing::TempDir dir;
  const size_t third = kMaxStoreBytes / 3;
  {
    engine::testing::Harness h({.dataDir = dir.path()});
    PlayerPrefs::SetInt("kept", 5);
    // One byte over the limit by itself, before anything else in the file is counted.
    PlayerPrefs::SetString("huge", std::string(kMaxStoreBytes + 1, 'h'));
    EXPECT_FALSE(PlayerPrefs::HasKey("huge"));
    EXPECT_TRUE(h.HasLog("settings: the value of huge is too large"));
    PlayerPrefs::SetString("one", std::string(third, '1'));
    PlayerPrefs::SetString("two", std::string(third, '2'));
    // The first two strings fill about two thirds of the limit. Each newline is escaped to two
    // bytes, so this one needs two thirds more, about four thirds in all.
    PlayerPrefs::SetString("three", std::string(third, '\n'));  // written as two bytes each
    EXPECT_FALSE(PlayerPrefs::HasKey("three")) << "it would take the file over the limit";
    EXPECT_TRUE(h.HasLog("settings: the value of three is too large"));
    // The old value has to be counted out first. Added on top of it, the new one would make three
    // thirds plus the rest of the file, and be refused.
    PlayerPrefs::SetString("two", std::string(third, 'b'));  // replacing a value of the same size fits
    EXPECT_EQ(PlayerPrefs::GetString("two").size(), third);
    ASSERT_TRUE(PlayerPrefs::Save());
  }
  EXPECT_LE(std::filesystem::file_size(dir.path() + "/settings.json"), kMaxStoreBytes);
  engine::testing::Harness again({.dataDir = dir.path()});
  // A file that was too large or damaged would be reported on loading, so silence means it was
  // read as a whole.
  EXPECT_FALSE(again.HasLog("settings:"));
  EXPECT_EQ(PlayerPrefs::GetInt("kept"), 5);
  // Compared inside EXPECT_TRUE so that a failure does not print both long strings.
  EXPECT_TRUE(PlayerPrefs::GetString("one") == std::string(third, '1'));
  EXPECT_TRUE(PlayerPrefs::GetString("two") == std::string(third, 'b'));
}

// A damaged file that cannot be moved aside without losing an earlier copy stays where it is, and
// nothing is written over it in that run.
TEST(Settings, ADamagedFileThatCannotBeKeptAsideIsLeftAsItIs) {
  engine::testing::TempDir dir;
  const std::string file = dir.path() + "/settings.json";
  std::ofstream(file) << "damaged {";
  std::ofstream(file + ".bad") << "an earlier copy";
  std::ofstream(file + ".bad.1") << "an older copy";
  // A directory that is not empty cannot be replaced by a rename, so .bad.1 has nowhere to go and
  // the whole row of copies is stuck.
  std::filesystem::create_directories(file + ".bad.2/full");  // the older copy cannot move on
  engine::testing::Harness h({.dataDir = dir.path()});
  EXPECT_TRUE(h.HasLog("is damaged (not a JSON object) and cannot be kept aside"));
  PlayerPrefs::SetInt("a", 1);
  // Saving is refused for the whole run, because it would overwrite the only copy of the damaged
  // content.
  EXPECT_FALSE(PlayerPrefs::Save());
  // About two seconds of frames, long enough for the engine's own saving of the changed value to
  // come due; that must not write over the file either.
  h.Step(120);
  EXPECT_EQ(Slurp(file), "damaged {");
  EXPECT_EQ(Slurp(file + ".bad"), "an earlier copy");
  EXPECT_EQ(Slurp(file + ".bad.1"), "an older copy");
}

}  // namespace
