/*
 * Checks the preference store from outside, by reading and forging the bytes it leaves on disk. A
 * saved image is a 16-byte header, made of "SAVE", "DATA", a CRC-32 and a payload length, followed
 * by a JSON payload with one object per value type. The same image is kept in Base64 in the engine
 * settings as a backup. Most tests set values, save, alter the file or the backup, and restart on
 * the same directory to see what loads. The helpers parse and build images with zlib and OpenSSL,
 * so a mistake in the store's own format code cannot cancel itself out.
 */
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <zlib.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "FrameworkTestSupport.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/java/Java.h"
#include "framework/XPlayerPrefs.h"

using namespace com::zorbel::vornaks;
using engine::RuntimePlatform;
using Json = nlohmann::json;

namespace {

// The engine settings key of the Base64 backup. Tests change it to decide whether recovery can
// succeed.
constexpr const char* kBackupKey = "xplayerprefs.sav_bkdata";

// ---- an independent reader of the file format ----

struct Image {
  std::string magic1, magic2;
  uint32_t crc = 0;
  // Signed, and counts the payload only, not the 16 header bytes.
  int32_t length = 0;
  std::string payload;
};

// Each byte goes through uint8_t first, because a plain char may be signed and 0x80 would then
// spread ones over the higher bits. Four bytes must exist from `at` on; ParseImage makes sure of
// it by its size check.
uint32_t LE32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}

// Splits the image without judging it: the texts, the CRC and the length are returned as found,
// and the tests compare them. Only an image shorter than its header gives nullopt.
std::optional<Image> ParseImage(const std::string& bytes) {
  if (bytes.size() < 16) return std::nullopt;
  Image img{bytes.substr(0, 4), bytes.substr(4, 4), LE32(bytes, 8), static_cast<int32_t>(LE32(bytes, 12)),
            bytes.substr(16)};
  return img;
}

uint32_t ZlibCrc(const std::string& s) {
  return static_cast<uint32_t>(crc32(0, reinterpret_cast<const Bytef*>(s.data()), static_cast<uInt>(s.size())));
}

std::string DecodeBase64(const std::string& text) {
  std::string out(text.size() / 4 * 3 + 3, '\0');
  int n = EVP_DecodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
  out.resize(n < 0 ? 0 : static_cast<size_t>(n));
  // EVP_DecodeBlock counts padding as zero bytes in its result, so one byte is dropped for each
  // trailing '='. For example "QQ==" decodes to three bytes, of which one is kept.
  for (size_t i = text.size(); i > 0 && text[i - 1] == '='; --i) out.pop_back();
  return out;
}

std::string EncodeBase64(const std::string& bytes) {
  // The extra byte is for the terminating zero that EVP_EncodeBlock writes but does not count. One
  // input byte needs 4 + 1 bytes of room, and the result is then cut to 4.
  std::string out(4 * ((bytes.size() + 2) / 3) + 1, '\0');
  int n = EVP_EncodeBlock(reinterpret_cast<unsigned char*>(out.data()),
                          reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<int>(bytes.size()));
  out.resize(static_cast<size_t>(n));
  return out;
}

// A file that cannot be opened gives an empty string, which ParseImage in turn reports as nullopt.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  // The stream is a temporary, so it is flushed and closed at the end of this statement and a
  // restart right after it sees the bytes.
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Builds an image whose header fits its payload, whatever the payload holds. Tests use it to get
// bad content past the checksum.
std::string MakeImage(const std::string& payload) {
  std::string out = "SAVEDATA";
  uint32_t crc = ZlibCrc(payload);
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
  auto len = static_cast<uint32_t>(payload.size());
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((len >> (8 * i)) & 0xFF));
  return out + payload;
}

// Every run in a test shares `dir`, so whatever one run saves is there for the next.
class Prefs : public FrameworkTest {
 protected:
  void SetUp() override { Start(RuntimePlatform::Desktop, dir.path()); }
  std::string File() const { return dir.path() + "/xplayerprefs.sav"; }
  // A new run on the same data directory.
  void Restart(RuntimePlatform platform = RuntimePlatform::Desktop) { Start(platform, dir.path()); }
  // Counts how often the current run wrote the backup setting. Restart begins a new count, which
  // is why a test can expect 1 after an earlier run had reached 2.
  int BackupWrites() {
    int n = 0;
    for (auto& e : h().Events("setting")) n += e["key"] == kBackupKey;
    return n;
  }
  Json Payload() {
    auto img = ParseImage(ReadFile(File()));
    // A non-fatal check, since fatal ones cannot be used in a function that returns a value. On
    // failure the caller gets a null Json and its own checks fail too.
    EXPECT_TRUE(img.has_value());
    return img ? Json::parse(img->payload) : Json();
  }
  engine::testing::TempDir dir;
};

TEST_F(Prefs, FreshInstallGivesDefaultsAndTheFirstSaveWritesFileAndBackup) {
  EXPECT_EQ(XPlayerPrefs::GetInt("vx_ad_remove"), 0);
  // A default is returned but not stored: the HasKey check below still finds nothing, and no file
  // appears from reads alone.
  EXPECT_EQ(XPlayerPrefs::GetInt("vx_ad_remove", 7), 7);
  EXPECT_EQ(XPlayerPrefs::GetFloat("f", 1.5f), 1.5f);
  EXPECT_EQ(XPlayerPrefs::GetString("s"), "");
  EXPECT_EQ(XPlayerPrefs::GetVector2("v2"), engine::Vector2());
  EXPECT_EQ(XPlayerPrefs::GetVector3("v3"), engine::Vector3(0, 0, 0));
  EXPECT_FALSE(XPlayerPrefs::HasKey("vx_ad_remove"));
  EXPECT_FALSE(std::filesystem::exists(File()));
  EXPECT_NE(engine::GameObject::Find("[Singleton]XPlayerPrefsAppListener"), nullptr);

  EXPECT_TRUE(XPlayerPrefs::TrySetInt("APPSTART_TIMES", 3));
  XPlayerPrefs::Save();
  EXPECT_EQ(h().CountLog("XPlayerPref Data saved."), 1);

  std::string bytes = ReadFile(File());
  auto img = ParseImage(bytes);
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->magic1, "SAVE");
  EXPECT_EQ(img->magic2, "DATA");
  EXPECT_EQ(img->length, static_cast<int32_t>(bytes.size() - 16));
  EXPECT_EQ(img->crc, ZlibCrc(img->payload));
  EXPECT_FALSE(img->payload.starts_with("\xEF\xBB\xBF"));
  Json j = Json::parse(img->payload);
  for (const char* pool : {"strPool", "floatPool", "intPool", "boolPool", "vector2Pool", "vector3Pool"})
    EXPECT_TRUE(j[pool].is_object()) << pool;
  EXPECT_EQ(j["intPool"]["APPSTART_TIMES"], (Json{{"Key", "APPSTART_TIMES"}, {"Value", 3}}));

  // The backup holds the same bytes, and it reached the settings file on disk.
  EXPECT_EQ(DecodeBase64(engine::PlayerPrefs::GetString(kBackupKey)), bytes);
  // The check above would pass with the backup in memory only. Reading the settings file itself
  // shows that saving the store also flushed the engine settings.
  Json settings = Json::parse(ReadFile(engine::PlayerPrefs::FilePath()));
  EXPECT_EQ(DecodeBase64(settings["string"][kBackupKey].get<std::string>()), bytes);
}

TEST_F(Prefs, EveryTypeSurvivesARestart) {
  XPlayerPrefs::SetInt("i", -42);
  XPlayerPrefs::SetFloat("f", 0.1f);
  // JSON has no number for NaN or infinity, so these two need a form of their own in the payload
  // and are checked only by reading them back.
  XPlayerPrefs::SetFloat("nan", std::nanf(""));
  XPlayerPrefs::SetFloat("inf", -INFINITY);
  XPlayerPrefs::SetBool("b", true);
  XPlayerPrefs::SetString("s", "日本語 \"quoted\"");
  XPlayerPrefs::SetVector2("v2", {1.25f, -2});
  XPlayerPrefs::SetVector3("v3", {1, 2, 3.5f});
  XPlayerPrefs::Save();
  Json j = Payload();
  // Widened to double, 0.1f would print as 0.10000000149011612. The shortest text still reads back
  // to the same float, as checked after the restart.
  EXPECT_EQ(j["floatPool"]["f"]["Value"].dump(), "0.1") << "floats are written in their shortest form";
  EXPECT_EQ(j["boolPool"]["b"]["Value"], true);
  EXPECT_EQ(j["vector3Pool"]["v3"], (Json{{"Key", "v3"}, {"ValueX", 1}, {"ValueY", 2}, {"ValueZ", 3.5}}));

  Restart();
  EXPECT_EQ(XPlayerPrefs::GetInt("i"), -42);
  EXPECT_EQ(XPlayerPrefs::GetFloat("f"), 0.1f);
  EXPECT_TRUE(std::isnan(XPlayerPrefs::GetFloat("nan")));
  EXPECT_EQ(XPlayerPrefs::GetFloat("inf"), -INFINITY);
  EXPECT_TRUE(XPlayerPrefs::HasKey("b"));
  EXPECT_EQ(XPlayerPrefs::GetString("s"), "日本語 \"quoted\"");
  EXPECT_EQ(XPlayerPrefs::GetVector2("v2"), engine::Vector2(1.25f, -2));
  EXPECT_EQ(XPlayerPrefs::GetVector3("v3"), engine::Vector3(1, 2, 3.5f));
  EXPECT_FALSE(h().HasLog("XPlayerPrefs:")) << "a good file loads without complaint";
}

TEST_F(Prefs, KeysIgnoreLetterCaseAndPoolsAreIndependent) {
  XPlayerPrefs::SetInt("SCORE", 3);
  EXPECT_EQ(XPlayerPrefs::GetInt("score"), 3);
  EXPECT_TRUE(XPlayerPrefs::HasKey("Score"));
  XPlayerPrefs::SetInt("score", 4);  // the same entry: it keeps the key it was made with
  XPlayerPrefs::SetString("Score", "text");
  EXPECT_EQ(XPlayerPrefs::GetInt("SCORE"), 4);
  EXPECT_EQ(XPlayerPrefs::GetString("score"), "text");
  EXPECT_EQ(XPlayerPrefs::GetFloat("score", -1), -1) << "another pool does not answer";
  XPlayerPrefs::Save();
  Json j = Payload();
  EXPECT_EQ(j["intPool"].size(), 1u);
  EXPECT_EQ(j["intPool"]["SCORE"]["Key"], "SCORE");
  EXPECT_EQ(j["intPool"]["SCORE"]["Value"], 4);
  Restart();
  EXPECT_EQ(XPlayerPrefs::GetInt("score"), 4) << "letter case is ignored after a load too";
  // One delete, in yet another spelling, removes the key from the integer pool and from the string
  // pool.
  XPlayerPrefs::DeleteKey("sCoRe");
  EXPECT_FALSE(XPlayerPrefs::HasKey("SCORE"));
  EXPECT_EQ(XPlayerPrefs::GetString("score", "gone"), "gone");
}

// Two separate guards are told apart by two counters. The "saved" line shows that the store was
// marked changed, and the backup write shows that its content differed from what this run last
// wrote.
TEST_F(Prefs, SavesOnlyWhenSomethingChanged) {
  XPlayerPrefs::SetInt("k", 1);
  XPlayerPrefs::Save();
  ASSERT_EQ(BackupWrites(), 1);
  XPlayerPrefs::Save();  // nothing changed: nothing happens, nothing is logged
  EXPECT_EQ(BackupWrites(), 1);
  EXPECT_EQ(h().CountLog("XPlayerPref Data saved."), 1);
  XPlayerPrefs::SetInt("k", 1);  // the same value: marked changed, but the content is the same
  XPlayerPrefs::Save();
  EXPECT_EQ(BackupWrites(), 1);
  EXPECT_EQ(h().CountLog("XPlayerPref Data saved."), 2);
  XPlayerPrefs::SetInt("k", 2);
  XPlayerPrefs::Save();
  EXPECT_EQ(BackupWrites(), 2);

  // The first save of a run writes even identical content.
  Restart();
  // The value equals the one on disk, but a new run has no earlier write to compare with, so the
  // backup is written once more.
  XPlayerPrefs::SetInt("k", 2);
  XPlayerPrefs::Save();
  EXPECT_EQ(BackupWrites(), 1);
}

// How a file is damaged, and what the next run finds.
struct Damage {
  // Also becomes the test's name, so each text has to stay unique once its spaces are replaced.
  const char* what;
  std::function<std::string(const std::string& good)> damage;
  bool logsError;  // a file that reads but does not parse is reported
};

// Adds one way of damaging the file to the fixture, so each entry of the table runs as its own
// test on its own directory.
class PrefsDamage : public Prefs, public ::testing::WithParamInterface<Damage> {};

TEST_P(PrefsDamage, IsRecoveredFromTheBackupAndRewritten) {
  XPlayerPrefs::SetInt("coins", 250);
  XPlayerPrefs::SetString("name", "Velmora");
  XPlayerPrefs::Save();
  // Kept from before the damage, for the final check: the recovered store has to produce exactly
  // these bytes again, not merely equal values.
  std::string good = ReadFile(File());
  WriteFile(File(), GetParam().damage(good));

  Restart();
  EXPECT_EQ(XPlayerPrefs::GetInt("coins"), 250) << GetParam().what;
  EXPECT_EQ(XPlayerPrefs::GetString("name"), "Velmora") << GetParam().what;
  bool errorLogged = false;
  // Looks at the level rather than the text, so an error from anywhere in the run counts.
  for (auto& [level, line] : h().logs) errorLogged |= level == engine::LogLevel::Error;
  EXPECT_EQ(errorLogged, GetParam().logsError) << GetParam().what;
  XPlayerPrefs::Save();  // recovery marks the store changed: the file is written again
  EXPECT_EQ(ReadFile(File()), good) << GetParam().what;
}

// The intact image is ignored. The new header matches the new payload, so the damage is found only
// by the JSON reader, and these cases are the ones that expect a logged error.
std::string WithPayload(const std::string&, const std::string& payload) { return MakeImage(payload); }

// Overwrites bytes 12 to 15, lowest byte first, and leaves the CRC as it was. The image must
// already hold a full header.
std::string SetLength(std::string image, uint32_t length) {
  for (int i = 0; i < 4; ++i) image[12 + i] = static_cast<char>((length >> (8 * i)) & 0xFF);
  return image;
}

// The cases fall into two groups. A bad header, length or checksum is recovered from quietly; a
// payload that passes those checks but cannot be parsed or converted is logged as an error first.
// The length 0xFFFFFFF0 reads as -16 once it is taken as signed.
INSTANTIATE_TEST_SUITE_P(
    Damages, PrefsDamage,
    ::testing::Values(
        Damage{"one payload byte changed",
               [](const std::string& g) {
                 std::string d = g;
                 // Offset 20 is the fifth payload byte. The header stays intact, so only the
                 // checksum can reveal the change.
                 d[20] ^= 0x01;
                 return d;
               },
               false},
        Damage{"wrong first text", [](const std::string& g) { return "SAFE" + g.substr(4); }, false},
        Damage{"wrong second text", [](const std::string& g) { return g.substr(0, 4) + "DATE" + g.substr(8); }, false},
        Damage{"wrong CRC",
               [](const std::string& g) {
                 std::string d = g;
                 // Offset 8 is the lowest byte of the stored CRC, so here the payload is good and
                 // the checksum is wrong.
                 d[8] ^= 0x40;
                 return d;
               },
               false},
        Damage{"cut short", [](const std::string& g) { return g.substr(0, 10); }, false},
        Damage{"empty", [](const std::string&) { return std::string(); }, false},
        Damage{"cut inside the payload", [](const std::string& g) { return g.substr(0, g.size() - 3); }, false},
        Damage{"negative length", [](const std::string& g) { return SetLength(g, 0xFFFFFFF0u); }, false},
        Damage{"checksummed text that is not JSON",
               [](const std::string& g) { return WithPayload(g, "{\"intPool\": {"); }, true},
        Damage{"checksummed JSON of the wrong shape",
               [](const std::string& g) {
                 // Good JSON, but the integer pool holds text where a number is needed, so the
                 // failure comes at conversion and not at parsing.
                 return WithPayload(g, "{\"intPool\":{\"coins\":{\"Key\":\"coins\",\"Value\":\"many\"}}}");
               },
               true},
        Damage{"checksummed invalid UTF-8", [](const std::string& g) { return WithPayload(g, "{\"\xFF\":1}"); }, true}),
    [](const ::testing::TestParamInfo<Damage>& info) {
      // Test names may hold only letters, digits and underscores, so "wrong CRC" becomes
      // "wrong_CRC".
      std::string name;
      for (const char* c = info.param.what; *c; ++c)
        name.push_back(std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_');
      return name;
    });

// A length that is too large is not damage in itself: the payload is taken up to the end of the
// file and the CRC decides. This differs from a file cut inside its payload, where the bytes left
// no longer match.
TEST_F(Prefs, LengthBeyondTheEndReadsWhatIsThere) {
  XPlayerPrefs::SetInt("coins", 250);
  XPlayerPrefs::Save();
  WriteFile(File(), SetLength(ReadFile(File()), 0x7FFFFFFFu));  // 2 GiB claimed, a few bytes present
  Restart();
  EXPECT_EQ(XPlayerPrefs::GetInt("coins"), 250) << "the payload present is complete and its CRC matches";
  EXPECT_FALSE(h().HasLog("XPlayerPrefs:"));
}

TEST_F(Prefs, ArbitraryFilesAndBackupsGiveAnEmptyOrRecoveredStore) {
  XPlayerPrefs::SetInt("coins", 250);
  XPlayerPrefs::Save();
  const std::string good = ReadFile(File());
  const std::string goodBackup = engine::PlayerPrefs::GetString(kBackupKey);
  // A fixed seed, so a failing round can be run again.
  std::mt19937 gen(1234);
  auto bytes = [&](size_t n) {
    std::string b(n, '\0');
    for (auto& c : b) c = static_cast<char>(gen());
    return b;
  };
  for (int round = 0; round < 60; ++round) {
    // At most 63 bytes, so the plain random files fall on both sides of the 16-byte header size.
    size_t n = gen() % 64;
    // Random bytes, or a well-formed header over random bytes, claiming a random length.
    std::string file = round % 2 ? bytes(n) : SetLength(MakeImage(bytes(n)), static_cast<uint32_t>(gen()));
    // Every third round, starting with round 0, replaces the backup too, which makes 20 of the 60.
    // Those must end with an empty store, seen as the default -1, and the others with 250.
    bool keepBackup = round % 3 != 0;
    // At least 16 random bytes, so the bad backup is long enough to hold a header and is not
    // turned down for its size alone.
    engine::PlayerPrefs::SetString(kBackupKey, keepBackup ? goodBackup : EncodeBase64(bytes(n + 16)));
    // Written to disk now, because the restart below reads the settings afresh.
    engine::PlayerPrefs::Save();
    WriteFile(File(), file);
    Restart();
    int coins = XPlayerPrefs::GetInt("coins", -1);
    EXPECT_TRUE(coins == (keepBackup ? 250 : -1)) << "round " << round << ": " << coins;
  }
  WriteFile(File(), good);
}

TEST_F(Prefs, UnreadableFileIsRecoveredFromTheBackup) {
  XPlayerPrefs::SetInt("coins", 9);
  XPlayerPrefs::Save();
  std::filesystem::remove(File());
  // The path exists but cannot be read as a file. That is a different branch from a missing file,
  // and it logs a different line.
  std::filesystem::create_directory(File());  // a directory where the file should be
  Restart();
  EXPECT_EQ(XPlayerPrefs::GetInt("coins"), 9);
  EXPECT_TRUE(h().HasLog("XPlayerPrefs: cannot read"));
  std::filesystem::remove(File());
}

TEST_F(Prefs, ShortOrDamagedFileWithoutAGoodBackupGivesAnEmptyStore) {
  struct Case {
    const char* what;
    // nullopt means that the setting is absent, while an empty string means that it is present
    // with nothing in it. Both must end in an empty store.
    std::optional<std::string> backup;
  };
  const Case cases[] = {
      {"no backup", std::nullopt},
      {"empty backup", std::string()},
      {"backup not Base64", std::string("@@@@")},
      {"short backup", EncodeBase64("SAVEDATA")},
      {"damaged backup", EncodeBase64(SetLength(MakeImage("{}"), 5))},
  };
  for (const auto& c : cases) {
    engine::PlayerPrefs::DeleteKey(kBackupKey);
    if (c.backup) engine::PlayerPrefs::SetString(kBackupKey, *c.backup);
    engine::PlayerPrefs::Save();
    // Shorter than the header, so the file can never load and the result rests on the backup
    // alone.
    WriteFile(File(), "0123456789");  // 10 bytes
    Restart();
    EXPECT_FALSE(XPlayerPrefs::HasKey("coins")) << c.what;
    // An empty store has nothing to write until a value is set; the probe marks it changed so that
    // Save replaces the bad file.
    XPlayerPrefs::SetInt("probe", 1);
    XPlayerPrefs::Save();
    EXPECT_TRUE(ParseImage(ReadFile(File())).has_value()) << c.what << ": the next save rewrites the file";
    // The save above also stored a good backup, so it is removed before the next case.
    engine::PlayerPrefs::DeleteKey(kBackupKey);
    engine::PlayerPrefs::Save();
  }
}

// No file normally means a fresh install. The backup setting is what tells a lost file apart from
// that.
TEST_F(Prefs, MissingFileBesideABackupIsRecoveredAndRewritten) {
  XPlayerPrefs::SetInt("coins", 9);
  XPlayerPrefs::Save();
  std::filesystem::remove(File());
  Restart();
  EXPECT_EQ(XPlayerPrefs::GetInt("coins"), 9);
  EXPECT_TRUE(h().HasLog("is missing; recovering from the backup"));
  // Nothing was set in this run. The save writes only because recovery itself marks the store
  // changed.
  XPlayerPrefs::Save();
  ASSERT_TRUE(ParseImage(ReadFile(File())).has_value()) << "the recovered store writes its file again";
  EXPECT_NE(Payload()["intPool"].dump().find("coins"), std::string::npos);
}

TEST_F(Prefs, DeleteAllSavesSixEmptyPools) {
  XPlayerPrefs::SetInt("a", 1);
  XPlayerPrefs::SetVector3("b", {1, 1, 1});
  XPlayerPrefs::Save();
  XPlayerPrefs::DeleteAll();
  // Read without a call to Save: DeleteAll writes the file itself, and it keeps the six pools as
  // empty objects rather than leaving them out.
  Json j = Payload();
  for (const char* pool : {"strPool", "floatPool", "intPool", "boolPool", "vector2Pool", "vector3Pool"})
    EXPECT_EQ(j[pool], Json::object()) << pool;
}

TEST_F(Prefs, TextThatIsNotUtf8IsRefused) {
  // C3 opens a two-byte character, but '(' cannot continue it. The next line tries the same with a
  // key, using FF, a byte that never occurs in UTF-8.
  EXPECT_FALSE(XPlayerPrefs::TrySetString("name", "\xC3("));
  EXPECT_FALSE(XPlayerPrefs::TrySetInt("bad\xFFkey", 1));
  EXPECT_TRUE(h().HasLog("XPlayerPrefs.TrySetString: the value is not valid UTF-8"));
  EXPECT_TRUE(h().HasLog("XPlayerPrefs.TrySetInt: the key is not valid UTF-8"));
  EXPECT_FALSE(XPlayerPrefs::HasKey("name"));
  XPlayerPrefs::SetInt("ok", 1);
  XPlayerPrefs::Save();
  // The JSON library throws by default when it has to write invalid UTF-8, so one bad string let
  // in would make every later save fail. Refusing it at the setter keeps the store writable.
  EXPECT_EQ(h().CountLog("XPlayerPref Data saved."), 1) << "the store still saves";
}

TEST_F(Prefs, ListenerSavesOnFocusLossWhilePausedAndOnQuit) {
  XPlayerPrefs::SetInt("k", 1);
  h().Step();                          // the listener's first frame
  // Losing focus is not enough by itself. The file appears only when focus is lost while the
  // application is paused, as the next steps show.
  h().engine().BroadcastFocus(false);  // not paused: no save
  EXPECT_FALSE(std::filesystem::exists(File()));
  h().engine().BroadcastPause(true);
  h().engine().BroadcastFocus(false);
  EXPECT_TRUE(std::filesystem::exists(File()));
  EXPECT_EQ(Payload()["intPool"]["k"]["Value"], 1);

  // Changed after the last save, so the 2 read below can only have been written by the quit event.
  XPlayerPrefs::SetInt("k", 2);
  h().engine().BroadcastQuit();
  EXPECT_EQ(Payload()["intPool"]["k"]["Value"], 2);
}

TEST_F(Prefs, AndroidKeepsTheFileWhereTheJavaSideSaysAndRetriesAFailedSave) {
  engine::testing::TempDir filesDir;
  // /dev/null is not a directory, so nothing can be created below it and the first save has to
  // fail. The plug-in captures this string by reference, so assigning to it later changes its
  // answer.
  std::string reported = "/dev/null/cannot-be-a-directory";
  auto activity = std::make_shared<engine::java::Plugin>(engine::java::kActivityClassName);
  activity->Instance("getFilesDir", [&](const engine::java::Call&) -> engine::java::Result<engine::java::Value> {
    return engine::java::Value(engine::java::JavaClass("java.io.File").New(reported).value());
  });
  Restart(RuntimePlatform::Android);
  engine::java::ScopedPlugin scope(activity);
  XPlayerPrefs::SetInt("k", 5);
  XPlayerPrefs::Save();
  EXPECT_EQ(h().CountLog("XPlayerPref Data saved."), 0);
  EXPECT_TRUE(h().HasLog("XPlayerPrefs: cannot create the directory"));

  reported = filesDir.path();
  // It also shows that the directory is asked for again when saving, as the file lands in the path
  // reported since the failure.
  XPlayerPrefs::Save();  // the failed save left the store changed: this one writes
  EXPECT_EQ(h().CountLog("XPlayerPref Data saved."), 1);
  auto img = ParseImage(ReadFile(filesDir.path() + "/xplayerprefs.sav"));
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(Json::parse(img->payload)["intPool"]["k"]["Value"], 5);
  EXPECT_FALSE(std::filesystem::exists(File())) << "nothing in the data directory";
}

// The image goes to its file and, in Base64, into the settings file beside the other settings: a
// value that would make either file too large for its reader is refused when it is set, and
// what was saved reads back at the next start.
TEST_F(Prefs, AValueTooLargeForTheFilesIsRefusedWhenSet) {
  engine::PlayerPrefs::SetInt("other", 3);
  XPlayerPrefs::SetInt("coins", 250);
  // Base64 grows data by a third: 13/16 of the limit becomes 13/12 of it, just over, while the raw
  // image stays under.
  const size_t huge = engine::kMaxStoreBytes * 13 / 16;  // fits the file, its Base64 does not fit the settings
  EXPECT_FALSE(XPlayerPrefs::TrySetString("huge", std::string(huge, 'x')));
  EXPECT_TRUE(h().HasLog("XPlayerPrefs.TrySetString: the value of huge is too large"));
  EXPECT_FALSE(XPlayerPrefs::HasKey("huge"));
  EXPECT_FALSE(XPlayerPrefs::TrySetInt(std::string(huge, 'k'), 1)) << "a key counts as much as a value";
  // Values that fit one at a time are refused once together they would not.
  const size_t part = engine::kMaxStoreBytes / 8;
  int stored = 0;
  for (int i = 0; i < 8; ++i) stored += XPlayerPrefs::TrySetString("part" + std::to_string(i), std::string(part, 'p'));
  EXPECT_GT(stored, 0);
  EXPECT_LT(stored, 8);
  XPlayerPrefs::Save();
  EXPECT_EQ(h().CountLog("XPlayerPref Data saved."), 1);

  Restart();
  EXPECT_FALSE(h().HasLog("settings:")) << "the settings file reads";
  // The backup shares its file with this setting, so a file grown too large to read would have
  // lost it as well.
  EXPECT_EQ(engine::PlayerPrefs::GetInt("other"), 3);
  EXPECT_EQ(XPlayerPrefs::GetInt("coins"), 250);
  int found = 0;
  for (int i = 0; i < 8; ++i) found += XPlayerPrefs::GetString("part" + std::to_string(i)).size() == part;
  // Each part that was accepted comes back at full length, and none that was refused appears.
  EXPECT_EQ(found, stored);
}

// The keys of one pool of a payload, in the order they were written.
struct KeyOrder : nlohmann::json_sax<Json> {
  // Reads the payload as a stream of events, because Json::parse puts object keys into a sorted
  // map and would hide the order in which they were written.
  explicit KeyOrder(std::string pool) : pool(std::move(pool)) {}
  std::string pool, in;
  // 1 inside the root object, 2 inside a pool, 3 inside an entry. Names at depth 1 select the pool
  // and names at depth 2 are its keys, so "Key" and "Value" at depth 3 are passed over.
  int depth = 0;
  std::vector<std::string> keys;
  bool key(string_t& k) override {
    if (depth == 1) in = k;
    if (depth == 2 && in == pool) keys.push_back(k);
    return true;
  }
  // The comma operator changes the depth and then returns true. Returning false from a handler
  // would stop the parser.
  bool start_object(std::size_t) override { return ++depth, true; }
  bool end_object() override { return --depth, true; }
  bool start_array(std::size_t) override { return true; }
  bool end_array() override { return true; }
  bool null() override { return true; }
  bool boolean(bool) override { return true; }
  bool number_integer(number_integer_t) override { return true; }
  bool number_unsigned(number_unsigned_t) override { return true; }
  bool number_float(number_float_t, const string_t&) override { return true; }
  bool string(string_t&) override { return true; }
  bool binary(binary_t&) override { return true; }
  // Stops at the first syntax error, which makes sax_parse return false and the test's assertion
  // fail.
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }
};

// Saving takes time in proportion to the keys: 100,000 keys in well under a second, each pool
// sorted by key in the payload as before.
TEST_F(Prefs, AHundredThousandKeysSave) {
  constexpr int kKeys = 100000;
  for (int i = 0; i < kKeys; ++i) {
    // Odd numbers go to the integer pool and even ones to the string pool, 50,000 each, so both
    // pools are large.
    if (i % 2)
      XPlayerPrefs::SetInt("key" + std::to_string(i), i);
    else
      XPlayerPrefs::SetString("key" + std::to_string(i), "v" + std::to_string(i));
  }
  XPlayerPrefs::Save();
  auto img = ParseImage(ReadFile(File()));
  ASSERT_TRUE(img.has_value());
  EXPECT_EQ(img->crc, ZlibCrc(img->payload));
  KeyOrder order("intPool");
  ASSERT_TRUE(Json::sax_parse(img->payload, &order));
  EXPECT_EQ(order.keys.size(), static_cast<size_t>(kKeys / 2));
  // The order is that of text, not of numbers: "key11" comes before "key3".
  EXPECT_TRUE(std::is_sorted(order.keys.begin(), order.keys.end()));
  auto j = Json::parse(img->payload);
  EXPECT_EQ(j["intPool"]["key99999"]["Value"], 99999);
  EXPECT_EQ(j["strPool"]["key99998"]["Value"], "v99998");
}

}  // namespace
