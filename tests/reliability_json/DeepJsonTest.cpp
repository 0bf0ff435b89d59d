// Every reader of outside JSON against a valid document nested 90,000 levels deep: it refuses
// the document (one warning naming it), takes its own failure path and the run goes on. Read in
// full, such a document overflows the stack when it is copied or printed.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "DeepJson.h"
#include "core/SaveUtils.h"
#include "engine/platform/Base64.h"
#include "engine/platform/LocalLeaderboard.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/cloud/HttpCloud.h"
#include "engine/platform/iap/InAppPurchasing.h"
#include "engine/platform/mobile/GameServices.h"
#include "engine/platform/mobile/Review.h"
#include "engine/testing/LocalHttpServer.h"
#include "framework/CRC32.h"
#include "services/adverts/ScriptableVXADConfig.h"
#include "services/trackers/QTDConfig.h"
#include "services/webview/TarvoAdMsgParser.h"
#include "store/GameIAPManager.h"
#include "store/GameProducts.h"
#include "tests/engine/cloud/CloudTestSupport.h"
#include "tests/game/services/payment/PaymentTestSupport.h"

namespace {

using namespace com::zorbel::vornaks;
using deepjson::Document;
using engine::RuntimePlatform;

// Declared ahead because ReaderCase takes a DeepJson&, while the fixture's own base class needs
// ReaderCase.
class DeepJson;

/// One reader: `run` feeds it the deep document and checks its failure path.
struct ReaderCase {
  // Becomes the last part of the test's name, so it must be unique in the table and hold nothing
  // but letters, digits and underscores.
  const char* name;
  // A plain function pointer: a lambda converts to it only without captures, so a case reaches the
  // run, the plug-in and the data directory through its DeepJson argument.
  void (*run)(DeepJson&);
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// raw bytes.
void PrintTo(const ReaderCase& c, std::ostream* os) { *os << c.name; }

// The using-declarations make the base's helpers public, since the table's lambdas are not members
// and could not call them otherwise.
class DeepJson : public PaymentTest, public ::testing::WithParamInterface<ReaderCase> {
 public:
  /// A run on the platform over a data directory holding these files (name, content).
  void StartWith(const std::map<std::string, std::string>& files, RuntimePlatform platform = RuntimePlatform::Desktop) {
    // An ofstream does not create missing directories and would fail silently. The files are
    // written before Start, so the run finds them in place from its first read.
    std::filesystem::create_directories(data);
    for (const auto& [name, content] : files) std::ofstream(data + "/" + name, std::ios::binary) << content;
    Start(platform, data);
  }
  /// An Android run with a scripted payment plug-in and the catalogue "p1" and "n1".
  VornakPaymentAndroidMgr* StartAndroidPayments() {
    Start(RuntimePlatform::Android, data);
    plugin.Install();
    return StartTwoProductCatalogue();
  }
  /// The preference file's image around a payload.
  static std::string Image(std::string_view payload) {
    // The layout is the 8-byte tag, the checksum and the payload's length at 4 bytes each, then
    // the payload from offset 16.
    std::string image = "SAVEDATA";
    // Appends the value lowest byte first: 300 (0x12C) becomes 2C 01 00 00.
    auto put = [&image](uint32_t v) {
      for (int i = 0; i < 4; ++i) image.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    };
    // Checksum and length are computed from the payload actually stored, so a deep image has a
    // matching header and what is wrong with it is the nesting alone.
    put(static_cast<uint32_t>(CRC32::GetCrc32(payload)));
    put(static_cast<uint32_t>(payload.size()));
    return image.append(payload);
  }
  using PaymentTest::Answer;
  using PaymentTest::h;
  using PaymentTest::PassRequestDelay;
  ScriptedPaymentPlugin plugin;
  engine::testing::TempDir dir;
  // Must stay below dir: members are initialised in order of declaration, and this path is built
  // from it.
  std::string data = dir.path() + "/data";

 protected:
  // The resource directory and the game services are static state that would outlive this test and
  // reach the next one in the process.
  void TearDown() override {
    ScriptableVXADConfig::ResourceDirectory.clear();
    engine::GameServices::Reset();
    PaymentTest::TearDown();
  }
};

TEST_P(DeepJson, TheReaderRefusesTheDocumentAndTakesItsFailurePath) {
  GetParam().run(*this);
  // Checked here once for all readers. A failed ASSERT inside a case returns from its lambda
  // alone, so this line still runs after it.
  EXPECT_TRUE(h().HasLog(deepjson::kRefused)) << "the refusal is logged";
}

// Many of the documents open with a field the reader would accept and put the deep part after it
// under "x". A reader that kept what it had parsed so far would therefore fail the case's checks.
const ReaderCase kReaders[] = {
    {"Feed",
     [](DeepJson&) {
       std::string error;
       EXPECT_FALSE(TarvoAdMsgParser::TryParseJson(Document(), &error).has_value());
       EXPECT_EQ(error, "nested deeper than 64 levels");
       EXPECT_TRUE(TarvoAdMsgParser::ParseJson(Document()).Items.empty());
     }},
    {"AdvertAsset",
     [](DeepJson& t) {
       // Creates the data directory as well, since missing parents are made on the way; no run has
       // been started here to do it.
       std::filesystem::create_directories(t.data + "/AndroidConfig");
       ScriptableVXADConfig::ResourceDirectory = t.data;
       std::ofstream(t.data + "/" + ScriptableVXADConfig::ASSET_NAME + ".json")
           << Document(R"({"AndroidBannerPlatform":"VXADSDK","AdConfigureIDs":{"a":"1"},"x":)");
       EXPECT_EQ(ScriptableVXADConfig::LoadAsset(), nullptr);
       EXPECT_TRUE(t.h().HasLog("ScriptableVXADConfig: VXAdConfigData is not an asset"));
     }},
    {"AdvertIdTable",
     [](DeepJson& t) {
       std::filesystem::create_directories(t.data + "/AndroidConfig");
       ScriptableVXADConfig::ResourceDirectory = t.data;
       std::ofstream(t.data + "/" + ScriptableVXADConfig::ID_TABLE_NAME + ".json") << Document();
       ScriptableVXADConfig config;
       // Seeded so that a loader which empties the table before parsing would be caught.
       config.AdConfigureIDs = {{"kept", "1"}};
       config.LoadConfigureJson();
       ASSERT_EQ(config.AdConfigureIDs.size(), 1u) << "the table stays as it was";
       EXPECT_EQ(config.AdConfigureIDs[0].Key, "kept");
     }},
    {"TrackerConfigurations",
     [](DeepJson& t) {
       auto td = QTDConfig::Load(Document(R"({"AnalyticsAppID":"td","x":)"));
       EXPECT_TRUE(td.AnalyticsAppID.empty());
       auto tapdb = QTapdbConfig::Load(Document(R"({"TapDB_Tracker_AppID":"tap","x":)"));
       EXPECT_TRUE(tapdb.TapDB_Tracker_AppID.empty());
       // Two, because each of the two Load calls above logs the same text.
       EXPECT_EQ(t.h().CountLog("Load QConfigFile: not a JSON object: nested deeper than 64 levels"), 2);
     }},
    {"PaymentPriceReport",
     [](DeepJson& t) {
       VornakPaymentAndroidMgr* android = t.StartAndroidPayments();
       // The price table is static; the old entry shows whether a refused report clears it, and p1
       // whether one is partly merged.
       VornakPaymentMgr::PriceDict = {{"old", GProductPrice("old", "1", "CNY")}};
       std::vector<std::string> reports;
       android->GetPriceTable([&](const std::string& raw) { reports.push_back(raw); });
       t.Answer("OnPriceGetCallback", Document(R"({"p1":{"Price":"6"},"x":)"));
       EXPECT_EQ(reports.size(), 1u) << "the caller hears back";
       EXPECT_TRUE(VornakPaymentMgr::PriceDict.contains("old")) << "the table is kept";
       EXPECT_FALSE(VornakPaymentMgr::PriceDict.contains("p1"));
     }},
    {"PaymentRestoreAnswer",
     [](DeepJson& t) {
       VornakPaymentAndroidMgr* android = t.StartAndroidPayments();
       std::vector<std::vector<std::string>> answers;
       android->RestorePurchases([&](const std::vector<std::string>& ids) { answers.push_back(ids); });
       t.Answer("OnRestoreCallback", Document(R"({"n1":"true","x":)"));
       // The expected value is one empty list: the callback ran exactly once and named no product.
       // An empty outer vector would mean that it never ran.
       EXPECT_EQ(answers, (std::vector<std::vector<std::string>>{{}})) << "the answer owns nothing";
     }},
    {"PaymentChannelSettings",
     [](DeepJson&) {
       auto config = VornakPaymentAndroidMgr::AndroidConfig::Load(Document(R"({"ALIPAY_APP_ID":"2021","x":)"));
       EXPECT_TRUE(config.ALIPAY_APP_ID.empty());
     }},
    {"PaymentPluginInventory",
     [](DeepJson& t) {
       using Game::Managers::GameIAPManager;
       t.StartWith({{"vornaks_payment_inventory.json",
                     Document(std::string(R"({"owned":[")") + Game::Managers::GameProducts::ITEMTEST + R"("],"x":)")}},
                   RuntimePlatform::Android);
       GameIAPManager::Init();
       t.h().Step(2);
       // A placeholder that the callback overwrites, so an empty list below proves that an answer
       // came.
       std::vector<std::string> owned = {"no answer"};
       GameIAPManager::RestorePurchase([&owned](const std::vector<std::string>& ids) { owned = ids; });
       t.PassRequestDelay();
       t.h().Step(2);
       EXPECT_TRUE(owned.empty()) << "the inventory does not read: nothing is owned";
       EXPECT_TRUE(t.h().HasLog("[HostBridge]: " + t.data +
                                "/vornaks_payment_inventory.json is damaged (not a JSON object); kept as "
                                "vornaks_payment_inventory.json.bad, starting empty"));
     }},
    {"CloudAnswer",
     [](DeepJson& t) {
       using namespace engine::testing;
       LocalHttpServer server([](const HttpRequest&) {
         return HttpResponse(200, Document(R"({"accountId":"A","newlyCreated":true,"sessionTicket":"t","x":)"));
       });
       ASSERT_TRUE(server.ok());
       // The generous timeout leaves room for the large body to arrive, so that the login ends on
       // its content and not on the clock.
       engine::cloud::HttpCloudClient client(server.url(), std::chrono::milliseconds(5000));
       Answers answers;
       client.LoginWithAndroidDeviceID(
           {"android-1", "Pixel 7", true}, [&](auto&) { answers.log.push_back("login"); }, answers.Error("login"));
       // The answer comes over a real socket, so the wait is for the callback and not for a fixed
       // number of frames.
       ASSERT_TRUE(StepUntilReal(t.h(), [&] { return !answers.log.empty(); }));
       // Comparing the whole log also rules out a success callback, or a second error, beside the
       // expected one.
       EXPECT_EQ(answers.log, std::vector<std::string>{"login:error:MalformedAnswer"});
       EXPECT_TRUE(client.accountId().empty());
     }},
    {"SettingsFile",
     [](DeepJson& t) {
       t.StartWith({{"settings.json", Document(R"({"int":{"a":1},"x":)")}});
       EXPECT_FALSE(engine::PlayerPrefs::HasKey("a"));
       EXPECT_TRUE(std::filesystem::exists(t.data + "/settings.json.bad")) << "kept aside as a damaged file";
     }},
    {"PreferenceImage",
     [](DeepJson& t) {
       // The tail goes between the end of intPool and the closing brace. With 3 and no tail the
       // payload is {"intPool":{"k":{"Key":"k","Value":3}}}.
       auto image = [](int value, std::string_view tail) {
         return DeepJson::Image(R"({"intPool":{"k":{"Key":"k","Value":)" + std::to_string(value) + "}}" +
                                std::string(tail) + "}");
       };
       t.StartWith({{"xplayerprefs.sav", image(1, "," + Document("\"x\":", ""))}});
       // The backup has to be in place before the GetInt below. Base64 lets the binary image be
       // held as a string preference.
       engine::PlayerPrefs::SetString("xplayerprefs.sav_bkdata", engine::Base64Encode(image(3, "")));
       // The three outcomes differ: 1 would come from the deep main file, 3 comes from the backup,
       // and -1 would mean that neither was read.
       EXPECT_EQ(XPlayerPrefs::GetInt("k", -1), 3) << "recovered from the backup";
     }},
    {"LocalLeaderboard",
     [](DeepJson& t) {
       t.StartWith({{"leaderboard.json", Document(R"({"Score":[9],"x":)")}});
       engine::Leaderboard::ReportScore(5, "Score");
       EXPECT_EQ(engine::Leaderboard::Scores("Score"), std::vector<int64_t>{5}) << "a new board";
       EXPECT_TRUE(t.h().HasLog(
           "leaderboard: " + t.data +
           "/leaderboard.json is damaged (not a JSON object); kept as leaderboard.json.bad, starting empty"));
     }},
    {"GameServicesProfile",
     [](DeepJson& t) {
       // 30,000 levels make 60,000 brackets, which fits the 64 KB these files are read up to. The
       // default 180,000 would not, and the nesting would not be what is tested.
       t.StartWith({{"game_services.json",
                     Document(R"({"playerId":"g.0123456789abcdef","x":)", "}", deepjson::kSmallFileLevels)}});
       engine::GameServices::Initialize();
       t.h().Step(2);
       EXPECT_NE(engine::GameServices::PlayerId(), "g.0123456789abcdef");
       // The planted id is also 18 characters long, "g." and 16 digits, so the length alone cannot
       // tell a new profile from the old one; the check above does.
       EXPECT_EQ(engine::GameServices::PlayerId().size(), 18u) << "a new profile";
     }},
    {"ReviewRecord",
     [](DeepJson& t) {
       t.StartWith({{"review.json", Document(R"({"disabled":true,"x":)", "}", deepjson::kSmallFileLevels)}});
       EXPECT_FALSE(engine::Review::IsDisabled()) << "read as never asked";
       EXPECT_TRUE(
           t.h().HasLog("Review: " + t.data +
                        "/review.json is damaged (not a JSON object); kept as review.json.bad, starting empty"));
     }},
    {"PurchaseReceipts",
     [](DeepJson& t) {
       // Both lines name p1, so a count of 2 would mean the deep line was accepted, and 0 that it
       // spoiled the good line after it.
       t.StartWith({{"iap_receipts.jsonl", Document(R"({"product":"p1","x":)") + "\n{\"product\":\"p1\"}\n"}});
       EXPECT_EQ(engine::iap::Purchasing::ReceiptCount("p1"), 1) << "only the line that reads counts";
     }},
    {"SaveSerializer",
     [](DeepJson&) {
       JsonSaveSerializer<nlohmann::ordered_json> serializer;
       std::string text = Document();
       // The serializer takes bytes, hence the copy from the text's iterators. Refusal is an empty
       // optional, not an exception.
       EXPECT_FALSE(serializer.Deserialize({text.begin(), text.end()}).has_value());
     }},
};

INSTANTIATE_TEST_SUITE_P(Readers, DeepJson, ::testing::ValuesIn(kReaders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
