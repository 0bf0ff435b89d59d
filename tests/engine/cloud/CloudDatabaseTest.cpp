// The embedded back-end's store: accounts per device, all-or-nothing writes, the operators' key,
// keys and values kept as data, and a database held by another connection.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/platform/AtomicFile.h"
#include "engine/platform/cloud/CloudDatabase.h"
#include "engine/testing/Harness.h"

namespace {

using namespace engine::cloud;

// Gives each test its own database file in a temporary folder. The "nested" folder does not exist
// at first, so opening the database must also create the folders above it.
struct CloudDatabaseTest : ::testing::Test {
  engine::testing::TempDir dir;
  std::string path() const { return dir.path() + "/nested/cloud.sqlite"; }
  // A failed open is reported but does not end the test: the caller then receives null. The wait
  // for a locked file is a parameter, so the locking test can shorten it.
  std::unique_ptr<CloudDatabase> Open(int busyMs = 2000) {
    std::string error;
    auto db = CloudDatabase::Open(path(), error, busyMs);
    EXPECT_TRUE(db) << error;
    return db;
  }
  // Logs in with account creation allowed and returns the new account's id, or an empty string
  // after a reported failure.
  static std::string NewAccount(CloudDatabase& db, const std::string& device) {
    auto r = db.Login(device, "Pixel 7", true);
    EXPECT_TRUE(r) << r.error.errorMessage;
    return r ? r.value->PlayFabId : std::string();
  }
};

// The device id alone decides which account a login reaches. A changed model is stored on the
// account but leads to the same id.
TEST_F(CloudDatabaseTest, OneAccountPerDeviceCreatedOnlyWhenAsked) {
  auto db = Open();
  auto first = db->Login("device-a", "Pixel 7", true);
  ASSERT_TRUE(first);
  EXPECT_TRUE(first.value->NewlyCreated);
  EXPECT_EQ(first.value->PlayFabId.size(), 16u);

  auto again = db->Login("device-a", "Pixel 8", true);
  ASSERT_TRUE(again);
  EXPECT_FALSE(again.value->NewlyCreated);
  EXPECT_EQ(again.value->PlayFabId, first.value->PlayFabId);

  auto other = db->Login("device-b", "Pixel 7", true);
  ASSERT_TRUE(other);
  EXPECT_NE(other.value->PlayFabId, first.value->PlayFabId);

  // With creation not allowed, an unknown device is an error and leaves no trace, which is why two
  // accounts are listed below and not three.
  auto unknown = db->Login("device-c", "Pixel 7", false);
  EXPECT_FALSE(unknown);
  EXPECT_EQ(unknown.error.code, ErrorCode::AccountNotFound);

  auto rows = db->ListAccounts();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows.value->size(), 2u);
  EXPECT_EQ((*rows.value)[0].deviceId, "device-a");
  EXPECT_EQ((*rows.value)[0].deviceModel, "Pixel 8") << "the last login's model";

  // The file keeps the accounts for the next run.
  db.reset();
  // The first connection is closed by now, so the account can come from nowhere but the file.
  auto reopened = Open();
  auto back = reopened->Login("device-a", "Pixel 8", true);
  ASSERT_TRUE(back);
  EXPECT_FALSE(back.value->NewlyCreated);
}

TEST_F(CloudDatabaseTest, ClientsCannotWriteTheOperatorsKeyAndARefusedRequestWritesNothing) {
  auto db = Open();
  std::string id = NewAccount(*db, "device-a");
  // The map is sorted, so adsItem1 comes before the forbidden key. A store that wrote pairs one by
  // one would have saved it before refusing; the empty result below shows that the whole request
  // is undone.
  auto refused = db->UpdateUserData(id, {{"adsItem1", "5"}, {"override", "true"}}, Writer::Client);
  EXPECT_FALSE(refused);
  EXPECT_EQ(refused.error.code, ErrorCode::InvalidRequest);
  EXPECT_NE(refused.error.errorMessage.find("override"), std::string::npos);
  // An empty key list asks for all of the account's data.
  auto data = db->GetUserData(id, {});
  ASSERT_TRUE(data);
  EXPECT_TRUE(data.value->empty()) << "not even adsItem1 of the refused request";

  // The same key is accepted from an operator, and its value comes back with its spaces and
  // capitals untouched.
  ASSERT_TRUE(db->UpdateUserData(id, {{"override", " TRUE "}}, Writer::Operator));
  ASSERT_TRUE(db->UpdateUserData(id, {{"adsItem1", "5"}}, Writer::Client));
  // adsItem2 was not set. It is left out of the answer instead of coming back with an empty value.
  data = db->GetUserData(id, {"adsItem1", "override", "adsItem2"});
  ASSERT_TRUE(data);
  EXPECT_EQ(*data.value, (std::map<std::string, std::string>{{"adsItem1", "5"}, {"override", " TRUE "}}));

  ASSERT_TRUE(db->DeleteUserData(id, {"override"}));
  data = db->GetUserData(id, {"override"});
  ASSERT_TRUE(data);
  EXPECT_TRUE(data.value->empty());
}

TEST_F(CloudDatabaseTest, KeysAndValuesAreDataNeverSql) {
  auto db = Open();
  std::string id = NewAccount(*db, "x'); DROP TABLE accounts; --");
  // Keys and values with quotes, SQL statements, line breaks, non-ASCII letters and wildcards. The
  // two strings with a zero byte are built with explicit lengths, 10 and 3, because a plain
  // literal would end at the zero.
  const std::pair<std::string, std::string> cases[] = {
      {"adsItem1", "1'); DELETE FROM user_data; --"},
      {"k\" OR \"1\"=\"1", "v"},
      {"'; DROP TABLE title_data; --", "0"},
      {"unicode-キー", "値\n改行\ttab"},
      {std::string("nul\0inside", 10), std::string("a\0b", 3)},
      {"%_*?", "%"},
  };
  for (auto& [k, v] : cases) {
    SCOPED_TRACE(k);
    ASSERT_TRUE(db->UpdateUserData(id, {{k, v}}, Writer::Client));
    ASSERT_TRUE(db->SetTitleData(k, v));
  }
  auto data = db->GetUserData(id, {});
  auto title = db->GetTitleData({});
  ASSERT_TRUE(data);
  ASSERT_TRUE(title);
  // As many rows as cases: no key was cut at its zero byte, merged with another or lost to a
  // statement hidden in a value.
  EXPECT_EQ(data.value->size(), std::size(cases));
  for (auto& [k, v] : cases) {
    EXPECT_EQ(data.value->at(k), v);
    EXPECT_EQ(title.value->at(k), v);
  }
  auto rows = db->ListAccounts();
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows.value->size(), 1u);
  EXPECT_EQ((*rows.value)[0].deviceId, "x'); DROP TABLE accounts; --");
  // A wildcard-looking key matches only itself.
  auto one = db->GetUserData(id, {"%"});
  // Under pattern matching "%" would fit all the stored keys. Compared exactly it fits none, as it
  // was stored as a value and not as a key.
  ASSERT_TRUE(one);
  EXPECT_TRUE(one.value->empty());
}

TEST_F(CloudDatabaseTest, TitleDataSetReadAndCleared) {
  auto db = Open();
  ASSERT_TRUE(db->SetTitleData("reviewWinCount", "7"));
  // Setting a key again replaces its value. The "x" below is kept as it is, so values are plain
  // text even where a number would be usual.
  ASSERT_TRUE(db->SetTitleData("reviewWinCount", "8"));
  ASSERT_TRUE(db->SetTitleData("reviewStageIndex", "x"));
  auto r = db->GetTitleData({"reviewWinCount", "reviewStageIndex", "interAdsAdmob"});
  ASSERT_TRUE(r);
  EXPECT_EQ(*r.value, (std::map<std::string, std::string>{{"reviewStageIndex", "x"}, {"reviewWinCount", "8"}}));
  ASSERT_TRUE(db->DeleteTitleData("reviewWinCount"));
  r = db->GetTitleData({"reviewWinCount"});
  ASSERT_TRUE(r);
  EXPECT_TRUE(r.value->empty());
}

// Seeding fills in each default once and remembers which keys it or an operator has dealt with, so
// a cleared key stays cleared.
TEST_F(CloudDatabaseTest, TitleDataDefaultsAreSeededOnceAndNeverOverWhatOperatorsDid) {
  using Map = std::map<std::string, std::string>;
  const Map defaults = {{"interAdsAdmob", "70"}, {"reviewStageIndex", "1"}, {"reviewWinCount", "5"}};
  auto title = [](CloudDatabase& db) {
    auto r = db.GetTitleData({});
    EXPECT_TRUE(r) << r.error.errorMessage;
    return r ? *r.value : Map{};
  };
  {
    // Before the first seeding an operator set one value and cleared another key.
    auto db = Open();
    ASSERT_TRUE(db->SetTitleData("reviewWinCount", "9"));
    // Clears a key that has no value yet. The store must still remember it, or the seeding below
    // would fill it in.
    ASSERT_TRUE(db->DeleteTitleData("reviewStageIndex"));
    auto seeded = db->SeedTitleData(defaults);
    ASSERT_TRUE(seeded) << seeded.error.errorMessage;
    // Of the three defaults one was set and one was cleared by the operator, so just interAdsAdmob
    // is added.
    EXPECT_EQ(*seeded.value, 1);
    EXPECT_EQ(title(*db), (Map{{"interAdsAdmob", "70"}, {"reviewWinCount", "9"}}));
    // After it they clear a seeded key and change another.
    ASSERT_TRUE(db->DeleteTitleData("interAdsAdmob"));
    ASSERT_TRUE(db->SetTitleData("reviewWinCount", "3"));
  }
  // Later starts seed nothing of that again; a key new to the defaults is seeded once.
  auto db = Open();
  auto again = db->SeedTitleData(defaults);
  ASSERT_TRUE(again);
  // Nothing is added although interAdsAdmob is absent: it was seeded before and then cleared.
  // Going by absent keys alone would bring it back.
  EXPECT_EQ(*again.value, 0);
  EXPECT_EQ(title(*db), (Map{{"reviewWinCount", "3"}}));
  Map more = defaults;
  more["rewardAdsHost"] = "30";
  // The same call made twice: the new key counts once, then zero.
  EXPECT_EQ(*db->SeedTitleData(more).value, 1);
  EXPECT_EQ(*db->SeedTitleData(more).value, 0);
  EXPECT_EQ(title(*db), (Map{{"rewardAdsHost", "30"}, {"reviewWinCount", "3"}}));
  // A default the back-end would refuse seeds nothing.
  auto bad = db->SeedTitleData({{"fresh", "1"}, {std::string(kMaxKeyBytes + 1, 'k'), "1"}});
  // "fresh" sorts before the overlong key and is valid by itself, so its absence below shows that
  // a seeding succeeds or fails as a whole.
  EXPECT_FALSE(bad);
  EXPECT_EQ(bad.error.code, ErrorCode::InvalidRequest);
  EXPECT_EQ(title(*db).count("fresh"), 0u);
}

TEST_F(CloudDatabaseTest, RequestsOutsideTheLimitsAreRefused) {
  auto db = Open();
  std::string id = NewAccount(*db, "device-a");
  std::map<std::string, std::string> tooMany;
  // The loop includes its upper bound, which makes one key more than a request may carry.
  for (size_t i = 0; i <= kMaxKeysPerRequest; ++i) tooMany["k" + std::to_string(i)] = "1";
  // An empty request, an empty key, and a key, a value and a number of keys each one past its
  // limit.
  const std::map<std::string, std::string> cases[] = {
      {},
      {{"", "1"}},
      {{std::string(kMaxKeyBytes + 1, 'k'), "1"}},
      {{"adsItem1", std::string(kMaxValueBytes + 1, '9')}},
      tooMany,
  };
  for (auto& data : cases) {
    auto r = db->UpdateUserData(id, data, Writer::Client);
    EXPECT_FALSE(r);
    EXPECT_EQ(r.error.code, ErrorCode::InvalidRequest);
  }
  // An id of the usual 16 characters that belongs to no account, so the lookup fails and not the
  // limits.
  auto unknown = db->UpdateUserData("0000000000000000", {{"adsItem1", "1"}}, Writer::Client);
  EXPECT_EQ(unknown.error.code, ErrorCode::AccountNotFound);
  // An empty device id is refused even though account creation is allowed.
  EXPECT_FALSE(db->Login("", "Pixel", true));
}

TEST_F(CloudDatabaseTest, ADatabaseHeldByAnotherConnectionFailsAsUnavailable) {
  // A wait of 20 ms lets the blocked write fail quickly; the default would hold the test for up to
  // two seconds.
  auto db = Open(/*busyMs=*/20);
  std::string id = NewAccount(*db, "device-a");
  sqlite3* other = nullptr;
  ASSERT_EQ(sqlite3_open(path().c_str(), &other), SQLITE_OK);
  // Takes SQLite's lock at once, not at a first write. The account was created before this, since
  // a login would be blocked too.
  ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
  auto r = db->UpdateUserData(id, {{"adsItem1", "1"}}, Writer::Client);
  EXPECT_FALSE(r);
  EXPECT_EQ(r.error.code, ErrorCode::ServiceUnavailable) << r.error.errorMessage;
  sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(other);
  // Uses the same connection that failed before: a busy file must not leave it unusable or inside
  // an open transaction.
  EXPECT_TRUE(db->UpdateUserData(id, {{"adsItem1", "1"}}, Writer::Client)) << "works once released";
}

TEST_F(CloudDatabaseTest, AFileThatIsNotADatabaseIsReported) {
  std::string error;
  // fopen creates no folders, so the one that a database open would make is made by hand.
  ASSERT_TRUE(engine::MakeDirectories(dir.path() + "/nested"));
  {
    FILE* f = std::fopen(path().c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("this is not a database, just text that is long enough to look like a header......", f);
    // Closing writes out the buffered text, so the open below finds it in the file.
    std::fclose(f);
  }
  EXPECT_EQ(CloudDatabase::Open(path(), error), nullptr);
  EXPECT_FALSE(error.empty());
}

}  // namespace
