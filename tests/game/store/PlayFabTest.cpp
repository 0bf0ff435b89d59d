// The cloud data manager: the login and what follows it, the merge of the cloud's purchase
// records, the title data and the device identifier.
#include <gtest/gtest.h>

#include "FakeCloud.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/java/SimulatedDevice.h"
#include "engine/testing/Harness.h"
#include "store/PlayFabManager.h"

namespace {

using engine::PlayerPrefs;
using engine::cloud::CloudError;
using engine::cloud::ErrorCode;
using engine::cloud::GetUserDataResult;
using engine::cloud::UserDataRecord;

struct PlayFabTest : ::testing::Test {
  engine::testing::Harness h;
  PlayFabManager* manager = nullptr;
  // Not owned: SetClient moves the client into the api, so this pointer is good for as long as the
  // api keeps it.
  FakeCloud* cloud = nullptr;

  void SetUp() override {
    engine::GameObject* go = engine::GameObject::Create("PlayFabManager");
    auto* api = go->AddComponent<PlayFabAPIs>();
    manager = go->AddComponent<PlayFabManager>();
    // The manager sends its requests through this component, so it must be set before Login.
    manager->api = api;
    auto fake = std::make_unique<FakeCloud>();
    // The address is taken before the move, after which fake is empty.
    cloud = fake.get();
    api->SetClient(std::move(fake));
  }
  std::vector<std::string> Errors() const {
    std::vector<std::string> out;
    for (auto& [level, text] : h.logs)
      if (level == engine::LogLevel::Error) out.push_back(text);
    return out;
  }
  static GetUserDataResult Records(const std::map<std::string, std::string>& values) {
    GetUserDataResult r;
    for (auto& [k, v] : values) r.Data[k] = UserDataRecord{v};
    return r;
  }
  // Reads the purchase keys with 0 for one that was never stored, so an absent key and a stored 0
  // compare as equal.
  static std::map<std::string, int> Local() {
    std::map<std::string, int> out;
    for (const std::string& k : PlayFabAPIs::PurchaseKeys) out[k] = PlayerPrefs::GetInt(k, 0);
    return out;
  }
};

// Feeds records straight to the handler, without a login or a frame. Normally the larger of the
// two values wins; "override" set to true makes the cloud's value win even when it is smaller.
TEST_F(PlayFabTest, TheMergeKeepsTheLargerValueUnlessOperatorsOverride) {
  struct Case {
    const char* name;
    std::map<std::string, int> local;
    std::map<std::string, std::string> cloud;
    std::map<std::string, int> expected;
    std::vector<std::string> modified;
    // One fragment per expected error, in order; an empty list means that no error may be logged.
    std::vector<std::string> errorsAbout;
  };
  const std::map<std::string, std::string> zeros = {
      {"adsItem1", "0"}, {"adsItem2", "0"}, {"adsItem3", "0"}, {"C_sv_00_rc", "0"}};
  // Fills in "0" for the keys a case does not mention, since an absent record is an error of its
  // own. try_emplace leaves the values that the case did give.
  auto with = [&](std::map<std::string, std::string> m) {
    for (auto& [k, v] : zeros) m.try_emplace(k, v);
    return m;
  };
  // Local 2 against cloud 1 stays 2 without a log line; local 0 against cloud 3 becomes 3 with
  // one. Under override every key is written and logged, even "0 -> 0", and an absent record
  // counts as 0 besides its error. A value that cannot be read, such as "two" or 99999999999,
  // which is above the int limit of 2147483647, leaves the local one alone.
  const Case cases[] = {
      {"local 2 against cloud 1",
       {{"adsItem1", 2}},
       with({{"adsItem1", "1"}}),
       {{"adsItem1", 2}, {"adsItem2", 0}, {"adsItem3", 0}, {"C_sv_00_rc", 0}},
       {},
       {}},
      {"local 0 against cloud 3",
       {{"adsItem2", 0}},
       with({{"adsItem2", "3"}}),
       {{"adsItem1", 0}, {"adsItem2", 3}, {"adsItem3", 0}, {"C_sv_00_rc", 0}},
       {"adsItem2 modified by server value: 0 -> 3"},
       {}},
      {"override TRUE in capitals with blanks",
       {{"adsItem1", 4}},
       with({{"override", " TRUE "}}),
       {{"adsItem1", 0}, {"adsItem2", 0}, {"adsItem3", 0}, {"C_sv_00_rc", 0}},
       {"adsItem1 modified by server value: 4 -> 0", "adsItem2 modified by server value: 0 -> 0",
        "adsItem3 modified by server value: 0 -> 0", "C_sv_00_rc modified by server value: 0 -> 0"},
       {}},
      {"a non-numeric adsItem2 spoils only itself",
       {},
       {{"adsItem1", "2"}, {"adsItem2", "two"}, {"adsItem3", "4"}, {"C_sv_00_rc", "1"}},
       {{"adsItem1", 2}, {"adsItem2", 0}, {"adsItem3", 4}, {"C_sv_00_rc", 1}},
       {"adsItem1 modified by server value: 0 -> 2", "adsItem3 modified by server value: 0 -> 4",
        "C_sv_00_rc modified by server value: 0 -> 1"},
       {"adsItem2"}},
      {"under override a missing record brings its key down to 0",
       {{"adsItem3", 5}, {"C_sv_00_rc", 1}},
       {{"override", "true"}, {"adsItem1", "1"}, {"adsItem2", "1"}, {"C_sv_00_rc", "1"}},
       {{"adsItem1", 1}, {"adsItem2", 1}, {"adsItem3", 0}, {"C_sv_00_rc", 1}},
       {"adsItem1 modified by server value: 0 -> 1", "adsItem2 modified by server value: 0 -> 1",
        "adsItem3 modified by server value: 5 -> 0", "C_sv_00_rc modified by server value: 1 -> 1"},
       {"adsItem3"}},
      {"override that is not true is no override",
       {{"adsItem1", 4}},
       with({{"override", "yes"}}),
       {{"adsItem1", 4}, {"adsItem2", 0}, {"adsItem3", 0}, {"C_sv_00_rc", 0}},
       {},
       {}},
      {"blanks around a number are read",
       {},
       with({{"adsItem1", " 7 "}}),
       {{"adsItem1", 7}, {"adsItem2", 0}, {"adsItem3", 0}, {"C_sv_00_rc", 0}},
       {"adsItem1 modified by server value: 0 -> 7"},
       {}},
      {"a number beyond an int is not a number",
       {{"adsItem1", 1}},
       with({{"adsItem1", "99999999999"}}),
       {{"adsItem1", 1}, {"adsItem2", 0}, {"adsItem3", 0}, {"C_sv_00_rc", 0}},
       {},
       {"adsItem1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one harness, so the stored values and the log are cleared before each.
    PlayerPrefs::DeleteAll();
    for (auto& [k, v] : c.local) PlayerPrefs::SetInt(k, v);
    h.logs.clear();
    manager->OnUserDataFetched(Records(c.cloud));
    EXPECT_EQ(Local(), c.expected);
    std::vector<std::string> modified;
    for (auto& [level, text] : h.logs)
      if (text.find("modified by server value") != std::string::npos) modified.push_back(text);
    EXPECT_EQ(modified, c.modified);
    std::vector<std::string> errors = Errors();
    // Must stop the test on a mismatch, because the loop below uses the same index for both lists.
    ASSERT_EQ(errors.size(), c.errorsAbout.size());
    for (size_t i = 0; i < errors.size(); ++i) EXPECT_NE(errors[i].find(c.errorsAbout[i]), std::string::npos);
    EXPECT_FALSE(PlayerPrefs::dirty()) << "the merge writes the settings to disk";
  }
}

// A new account has nothing to merge, so the local values are sent up instead of the cloud's being
// fetched.
TEST_F(PlayFabTest, ANewAccountReceivesTheLocalValuesAndTheTitleDataIsRead) {
  PlayerPrefs::SetInt("adsItem1", 2);
  PlayerPrefs::SetInt("C_sv_00_rc", 1);
  cloud->login = {"NEW00001", true};
  manager->Login();
  EXPECT_TRUE(manager->PlayFabId.empty()) << "the answer comes in a later frame";
  // The login is answered one frame later, and just then are the next two requests made, whose
  // answers take a further frame; three steps cover both.
  h.Step(3);
  EXPECT_EQ(manager->PlayFabId, "NEW00001");
  EXPECT_EQ(PlayFabManager::CurrentPlayFabId(), "NEW00001");
  EXPECT_EQ(cloud->record->calls, (std::vector<std::string>{"login", "update", "title"}));
  // All four purchase keys are sent, those never stored as "0", so later logins find a record for
  // each.
  EXPECT_EQ(cloud->record->updates[0],
            (std::map<std::string, std::string>{
                {"adsItem1", "2"}, {"adsItem2", "0"}, {"adsItem3", "0"}, {"C_sv_00_rc", "1"}}));
  // The update adds nothing to the list of keys, so the first entry is the title-data request.
  EXPECT_EQ(cloud->record->keys[0], PlayFabTitleData::Keys);
  EXPECT_EQ(h.CountLog("Success User Data Update"), 1);
}

TEST_F(PlayFabTest, AKnownAccountIsMergedFromTheCloud) {
  cloud->login = {"OLD00001", false};
  cloud->userData = Records({{"adsItem1", "3"}, {"adsItem2", "0"}, {"adsItem3", "0"}, {"C_sv_00_rc", "1"}});
  manager->Login();
  h.Step(3);
  EXPECT_EQ(cloud->record->calls, (std::vector<std::string>{"login", "get", "title"}));
  // The "override" switch is fetched along with the purchase keys; without it the merge could not
  // know that the cloud's values must win.
  EXPECT_EQ(cloud->record->keys[0],
            (std::vector<std::string>{"adsItem1", "adsItem2", "adsItem3", "C_sv_00_rc", "override"}));
  EXPECT_EQ(PlayerPrefs::GetInt("adsItem1"), 3);
  EXPECT_EQ(PlayerPrefs::GetInt("C_sv_00_rc"), 1);
}

TEST_F(PlayFabTest, AFailedLoginIsLoggedAndNothingElseHappens) {
  cloud->failure = CloudError{ErrorCode::ServiceUnavailable, "connection refused", "LoginWithAndroidDeviceID"};
  PlayerPrefs::SetInt("adsItem1", 2);
  manager->Login();
  // More frames than a successful login needs, so a follow-up request would have been recorded by
  // now.
  h.Step(5);
  EXPECT_EQ(cloud->record->calls, (std::vector<std::string>{"login"}));
  EXPECT_TRUE(manager->PlayFabId.empty());
  EXPECT_EQ(Errors(),
            (std::vector<std::string>{"LoginWithAndroidDeviceID failed: ServiceUnavailable: connection refused"}));
  EXPECT_EQ(PlayerPrefs::GetInt("adsItem1"), 2);
  // The title data keep their built-in value when nothing was fetched.
  EXPECT_EQ(manager->titleData.reviewWinCount, 5);
}

TEST_F(PlayFabTest, TheTitleDataTakesEachNumberAndLogsWhatItCannotUse) {
  cloud->login = {"NEW00001", true};
  // One usable number and one that is none; the other keys are absent. The last two kinds each
  // leave their field at its built-in value and log an error.
  cloud->titleData = {{"reviewWinCount", "7"}, {"reviewStageIndex", "x"}};
  manager->Login();
  h.Step(3);
  EXPECT_EQ(manager->titleData.reviewWinCount, 7);
  EXPECT_EQ(manager->titleData.reviewStageIndex, 1);
  EXPECT_EQ(manager->titleData.interstitialAdsInterval, 300);
  // Compares addresses: the static accessor must give the manager's own object, not a copy that
  // would miss later changes.
  EXPECT_EQ(&PlayFabManager::CurrentTitleData(), &manager->titleData);
  // Built in the order of Keys, because Parse is expected to report its errors in that order.
  std::vector<std::string> expected;
  for (const std::string& key : PlayFabTitleData::Keys) {
    if (key == "reviewWinCount") continue;
    expected.push_back(key == "reviewStageIndex" ? "TitleData.Parse failed to parse as int: reviewStageIndex"
                                                 : "No key in title data result: " + key);
  }
  EXPECT_EQ(Errors(), expected);
  // SetIntValue says whether it took the value.
  int field = 3;
  EXPECT_TRUE(PlayFabTitleData::SetIntValue({{"k", "-12"}}, "k", field));
  EXPECT_EQ(field, -12);
  // The text must be a whole number to its end: "1.5" is refused rather than read as 1, and a
  // refused or absent value leaves the field untouched.
  EXPECT_FALSE(PlayFabTitleData::SetIntValue({{"k", "1.5"}}, "k", field));
  EXPECT_FALSE(PlayFabTitleData::SetIntValue({}, "k", field));
  EXPECT_EQ(field, -12);
}

TEST_F(PlayFabTest, TheCloudsDefaultTitleDataHoldEveryKeyWithTheGamesOwnValues) {
  auto defaults = engine::cloud::TitleDataDefaults();
  EXPECT_EQ(defaults.size(), PlayFabTitleData::Keys.size());
  std::map<std::string, std::string> other;
  // Every field is first set to -1, so the equality at the end can come just from the defaults
  // that were parsed, not from the values a new object starts with.
  for (const std::string& key : PlayFabTitleData::Keys) other[key] = "-1";
  PlayFabTitleData read;
  read.Parse(other);
  read.Parse(defaults);
  EXPECT_EQ(Errors(), std::vector<std::string>{}) << "every key is there and a number";
  const PlayFabTitleData builtIn;
  using T = PlayFabTitleData;
  // Pointers to members let one loop compare the eight fields of both objects.
  for (int T::*field : {&T::rewardAdsAdmob, &T::rewardAdsHost, &T::rewardAdsPangle, &T::interAdsAdmob,
                        &T::interAdsPangle, &T::interstitialAdsInterval, &T::reviewWinCount, &T::reviewStageIndex})
    EXPECT_EQ(read.*field, builtIn.*field);
}

TEST_F(PlayFabTest, UpdatesSendTheirRecordsAndFailuresAreLogged) {
  auto* api = manager->api.get();
  // A purchase sends the item's count together with the purchase flag C_sv_00_rc set to "1".
  api->UpdateUserDataOnPurchase("adsItem2", 2);
  h.Step(2);
  EXPECT_EQ(cloud->record->updates.back(),
            (std::map<std::string, std::string>{{"adsItem2", "2"}, {"C_sv_00_rc", "1"}}));
  EXPECT_EQ(h.CountLog("Success User Data Update"), 1);

  // Set after the first update was answered, so just the three requests below fail.
  cloud->failure = CloudError{ErrorCode::Timeout, "no answer within 8000 ms", ""};
  api->UpdateUserDataOnPurchase("adsItem1", 1);
  api->FetchUserData([](auto&) { FAIL() << "no success after a failure"; });
  api->FetchTitleData({"reviewWinCount"}, [](auto&) { FAIL() << "no success after a failure"; });
  h.Step(2);
  // A failed fetch of user data is logged with the same words as a failed update, which is why the
  // first line appears twice.
  EXPECT_EQ(Errors(), (std::vector<std::string>{"Fails User Data Update: no answer within 8000 ms",
                                                "Fails User Data Update: no answer within 8000 ms",
                                                "Fails Title Data Update: no answer within 8000 ms"}));
}

TEST(PlayFabDevice, TheDeviceIdentifierIsTheAndroidIdOnAndroidAndTheStablePlayerIdElsewhere) {
  {
    // The block ends the Android harness before the desktop one is made, so the two never exist
    // together.
    engine::testing::Harness::Options options;
    options.platform = engine::RuntimePlatform::Android;
    engine::testing::Harness android(options);
    EXPECT_EQ(PlayFabAPIs::DeviceIdentifier(), engine::java::SimulatedAndroidId());
  }
  engine::testing::Harness desktop;
  // The first call makes the identifier and stores it under "player-uuid"; the second must read it
  // back, or the player would appear as a new account at each start.
  std::string first = PlayFabAPIs::DeviceIdentifier();
  EXPECT_TRUE(first.starts_with("player"));
  EXPECT_EQ(PlayFabAPIs::DeviceIdentifier(), first);
  EXPECT_EQ(engine::PlayerPrefs::GetString("player-uuid"), first);
}

}  // namespace
