#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
    engine::testing::Harness h({.dataDir = dir.path()});
    PlayerPrefs::SetInt("winCount0", 3);
    PlayerPrefs::SetFloat("volume", 0.5f);
    PlayerPrefs::SetString("player-uuid", "abc");
    PlayerPrefs::SetInt("volume", 7);  // a key holds one kind at a time
    ASSERT_TRUE(PlayerPrefs::Save());
    auto j = nlohmann::json::parse(Slurp(dir.path() + "/settings.json"));
    EXPECT_EQ(j["int"]["winCount0"], 3);
    EXPECT_EQ(j["int"]["volume"], 7);
    EXPECT_FALSE(j["float"].contains("volume"));
    EXPECT_EQ(j["string"]["player-uuid"], "abc");
    EXPECT_EQ(h.Events("setting").size(), 4u);
    EXPECT_EQ(h.Events("settings_saved").size(), 1u);
  }
  engine::testing::Harness again({.dataDir = dir.path()});
  EXPECT_EQ(PlayerPrefs::GetInt("winCount0"), 3);
  EXPECT_EQ(PlayerPrefs::GetString("player-uuid"), "abc");
  EXPECT_EQ(PlayerPrefs::GetFloat("volume", -1), -1) << "stored as an int now";
  EXPECT_FALSE(PlayerPrefs::HasKey("missing"));
}

TEST(Settings, EngineSavesChangedValuesAtMostOncePerSecond) {
  engine::testing::TempDir dir;
  engine::testing::Harness h({.dataDir = dir.path()});
  h.Step(61);  // past the first second, nothing changed
  EXPECT_TRUE(h.Events("settings_saved").empty()) << "no save without a change";
  PlayerPrefs::SetInt("a", 1);
  h.Step();
  EXPECT_EQ(h.Events("settings_saved").size(), 1u);
  PlayerPrefs::SetInt("a", 2);
  h.Step(30);
  EXPECT_EQ(h.Events("settings_saved").size(), 1u) << "less than a second since the last save";
  h.Step(31);
  EXPECT_EQ(h.Events("settings_saved").size(), 2u);
  EXPECT_EQ(nlohmann::json::parse(Slurp(dir.path() + "/settings.json"))["int"]["a"], 2);
}

TEST(Settings, DamagedFileIsKeptAsideAndTheStoreStartsEmpty) {
  const char* damaged[] = {"{\"int\": {\"a\": 1", "[1, 2, 3]", "\xff\xfe garbage"};
  for (const char* content : damaged) {
    engine::testing::TempDir dir;
    std::ofstream(dir.path() + "/settings.json") << content;
    engine::testing::Harness h({.dataDir = dir.path()});
    EXPECT_FALSE(PlayerPrefs::HasKey("a")) << content;
    EXPECT_TRUE(h.HasLog("is damaged")) << content;
    EXPECT_EQ(Slurp(dir.path() + "/settings.json.bad"), content);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/settings.json"));
  }
}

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
  std::string data = dir.path() + "/data";
  engine::testing::Harness h({.dataDir = data});
  PlayerPrefs::SetInt("a", 1);
  ASSERT_TRUE(PlayerPrefs::Save());
  // Make the data directory read-only (root ignores permissions; use a file in its place).
  std::filesystem::rename(data, data + ".moved");
  std::ofstream(data) << "not a directory";
  PlayerPrefs::SetInt("a", 2);
  EXPECT_FALSE(PlayerPrefs::Save());
  EXPECT_TRUE(PlayerPrefs::dirty()) << "a failed save is retried later";
  std::filesystem::remove(data);
  std::filesystem::rename(data + ".moved", data);
  EXPECT_EQ(nlohmann::json::parse(Slurp(data + "/settings.json"))["int"]["a"], 1) << "old file intact";
  EXPECT_TRUE(PlayerPrefs::Save());
  EXPECT_EQ(nlohmann::json::parse(Slurp(data + "/settings.json"))["int"]["a"], 2);
}

}  // namespace
