/*
 * Checks the save helpers against real files in the harness's data folder, then guards the names
 * under which values are stored. A small struct travels out through a JSON serializer and a byte
 * writer, and back through a byte reader and the serializer, and must come back equal. Failure
 * cases must end in an empty optional or false, with a log line where one is checked. The last
 * test reads the game's own sources as text and fails on stored names written as literals outside
 * the registry header.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

#include "core/SaveData.h"
#include "core/SaveUtils.h"
#include "engine/testing/Harness.h"

namespace save_test {
struct Progress {
  std::string name;
  int stage = 0;
  float hp = 0;
  std::vector<bool> wins;
  // Compares hp exactly, which suits the round trip because 0.5f has an exact binary form.
  bool operator==(const Progress&) const = default;
};
// Must stand in the namespace of Progress, since the JSON library finds these conversions by
// argument-dependent lookup. A field missing from the list would not be stored and would come back
// at its default.
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(Progress, name, stage, hp, wins)
}  // namespace save_test

namespace {
using save_test::Progress;

TEST(SaveUtils, JsonSaveAndLoadRoundTrip) {
  engine::testing::Harness h;
  std::string path = h.dataDir() + "/progress.json";
  JsonSaveSerializer<Progress> serializer;
  Progress p{"ヒロイン", 3, 0.5f, {true, false, true}};
  EXPECT_FALSE(SaveUtils::ExistsSaveData(path));
  ASSERT_TRUE(SaveUtils::Save<Progress>(path, p, [&](const Progress& v) { return serializer.Serialize(v); }));
  EXPECT_TRUE(SaveUtils::ExistsSaveData(path));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(SaveUtils::ReadAllBytes(path, bytes));
  std::string text(bytes.begin(), bytes.end());
  // The file must start with the JSON itself, not a UTF-8 byte order mark.
  EXPECT_FALSE(text.starts_with("\xEF\xBB\xBF"));
  EXPECT_EQ(nlohmann::json::parse(text)["name"], "ヒロイン");
  auto loaded =
      SaveUtils::Load<Progress>(path, [&](const std::vector<uint8_t>& b) { return serializer.Deserialize(b); });
  ASSERT_TRUE(loaded.has_value());
  EXPECT_EQ(*loaded, p);
}

TEST(SaveUtils, FailuresAreReportedNotThrown) {
  engine::testing::Harness h;
  JsonSaveSerializer<Progress> serializer;
  auto load = [&](const std::string& path) {
    return SaveUtils::Load<Progress>(path, [&](const std::vector<uint8_t>& b) { return serializer.Deserialize(b); });
  };
  EXPECT_FALSE(load(h.dataDir() + "/missing.json").has_value());
  EXPECT_TRUE(h.HasLog("SaveUtils: cannot read"));
  // Valid JSON of the wrong shape: name is a number where a string is expected, so the conversion
  // fails rather than the parsing.
  std::ofstream(h.dataDir() + "/bad.json") << "{\"name\": 5}";
  EXPECT_FALSE(load(h.dataDir() + "/bad.json").has_value());
  EXPECT_TRUE(h.HasLog("JsonSaveSerializer:"));
  EXPECT_FALSE(SaveUtils::WriteAllBytes(h.dataDir() + "/no/such/dir/file", {1, 2, 3}));
  std::vector<uint8_t> bytes;
  EXPECT_FALSE(SaveUtils::ReadAllBytes(h.dataDir(), bytes)) << "a directory is not a file";
}

TEST(SaveUtils, WriteReplacesTheWholeFile) {
  engine::testing::Harness h;
  std::string path = h.dataDir() + "/blob";
  ASSERT_TRUE(SaveUtils::WriteAllBytes(path, {1, 2, 3, 4, 5}));
  // The second content is shorter on purpose: without truncation the file would read 9, 2, 3, 4,
  // 5.
  ASSERT_TRUE(SaveUtils::WriteAllBytes(path, {9}));
  std::vector<uint8_t> bytes;
  ASSERT_TRUE(SaveUtils::ReadAllBytes(path, bytes));
  EXPECT_EQ(bytes, std::vector<uint8_t>{9});
}

TEST(SaveData, WinCounterKeysCarryTheStageIndex) {
  EXPECT_EQ(SaveData::WinCount(0), "winCount0");
  EXPECT_EQ(SaveData::WinCount(4), "winCount4");
  EXPECT_EQ(std::string(SaveData::PreferenceBackup), std::string(SaveData::PreferenceFile) + "_bkdata");
}

}  // namespace

TEST(SaveData, NoSourceOfTheGameSpellsAStoredKeyOutsideTheRegistry) {
  namespace fs = std::filesystem;
  // The stored names, and the beginnings that keys are made from.
  const std::vector<std::string> names = {SaveData::LanguageData,     SaveData::WinCountPrefix,
                                          SaveData::WinCountSum,      SaveData::ContinueMessage,
                                          SaveData::AdsItem1,         SaveData::AdsItem2,
                                          SaveData::AdsItem3,         "adsItem",
                                          SaveData::AdsRemoveRecord,  SaveData::PlayerUuid,
                                          SaveData::PreferenceBackup, SaveData::PreferenceFile,
                                          SaveData::AdRemove,         SaveData::InterstitialInterval,
                                          SaveData::AppStartTimes};
  // The same words in another role.
  const std::set<std::pair<std::string, std::string>> elsewhere = {
      {"game/services/webview/TarvoAdMsgParser.cpp", SaveData::InterstitialInterval},  // a field of the feed
  };
  const fs::path root = VELMORA_SOURCE_DIR;
  size_t files = 0;
  for (const char* dir : {"game", "scenes"}) {
    for (const auto& entry : fs::recursive_directory_iterator(root / dir)) {
      const fs::path& p = entry.path();
      if (p.extension() != ".cpp" && p.extension() != ".h") continue;
      std::string relative = fs::relative(p, root).generic_string();
      if (relative == "game/core/SaveData.h") continue;
      ++files;
      std::ifstream in(p);
      std::string line;
      for (int n = 1; std::getline(in, line); ++n) {
        // Without a "//", find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find("//"));  // comments may name a key
        // The quotes are part of the search, so only a complete literal counts: "adsItem" is
        // caught, "adsItem9" is not.
        for (const std::string& name : names)
          if (line.find('"' + name + '"') != std::string::npos && !elsewhere.contains({relative, name}))
            ADD_FAILURE() << relative << ":" << n << " spells \"" << name << "\": " << line;
      }
    }
  }
  // Keeps the test from passing because the walk found next to nothing to check.
  EXPECT_GT(files, 100u);
}
