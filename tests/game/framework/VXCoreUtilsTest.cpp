/*
 * Exercises the utility calls that go through the Java bridge and the helpers that run in plain
 * C++. A bridge test picks its platform with Start, then either installs a recording or failing
 * plug-in for the length of a scope, or lets the simulated device answer. The call under test is
 * made next, and the result, the recorded arguments and the harness log are checked. The later
 * tests compare MD5, XOR, Base64, JSON and player id results with fixed values or with their own
 * inverse. State that crosses a restart does so through a shared data directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "FrameworkTestSupport.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"
#include "engine/platform/java/SimulatedDevice.h"
#include "framework/FrameworkUtils.h"
#include "framework/VXCoreUtils.h"

using com::zorbel::vornaks::FrameworkUtils;
using engine::RuntimePlatform;
using engine::java::Call;
using engine::java::Plugin;
using engine::java::Result;
using engine::java::ScopedPlugin;
using engine::java::Value;

// Friend of VXCoreUtils: reaches its private Encrypter.
class VXCoreUtilsTest : public FrameworkTest {
 protected:
  using Encrypter = VXCoreUtils::Encrypter;
  using Encoding = VXCoreUtils::Encoding;

  // A device-utility plug-in that records the arguments of every call and answers `answer`.
  std::shared_ptr<Plugin> Recording(std::vector<std::pair<std::string, std::vector<Value>>>& calls,
                                    Result<Value> answer) {
    // The lambdas keep a reference to `calls` but their own copy of `answer`. The caller's vector
    // must therefore outlive the plug-in, while the answer may be a temporary.
    auto p = std::make_shared<Plugin>(VXCoreUtils::JAVA_CLASS);
    // Only static methods of the utility class belong here. Joining a QQ group and asking for the
    // files directory are instance methods of the activity, so tests that need those answers build
    // a second plug-in under the activity's class name.
    for (const char* m : {"openShareDialog", "readTextFileFromAssets", "encodeBase64", "decodeBase64", "getDeviceCRC",
                          "getAppName", "getAppVersion", "showAlertDialog", "execApplicationQuit"})
      p->Static(m, [&calls, answer, m](const Call& c) -> Result<Value> {
        calls.emplace_back(m, c.args);
        return answer;
      });
    return p;
  }
};

namespace {

// Gives "?" for a value that is not a string, so a wrong argument type shows up as a failed
// comparison instead of an exception from std::get.
std::string Text(const Value& v) { return std::holds_alternative<std::string>(v) ? std::get<std::string>(v) : "?"; }

TEST_F(VXCoreUtilsTest, ShareTextHasTheTitleInBracketsWhenThereIsOne) {
  Start(RuntimePlatform::Android);
  // Declared before the plug-in scope so that it is destroyed after it: the recorder writes into
  // this vector by reference.
  std::vector<std::pair<std::string, std::vector<Value>>> calls;
  ScopedPlugin scope(Recording(calls, Value()));
  EXPECT_TRUE(VXCoreUtils::SocialShare("", "Slap!", "https://x.example", std::nullopt).ok());
  // This second call differs from the first in two ways: a title, which adds the bracketed first
  // line to the text, and an image path, which takes the place of the null third argument.
  EXPECT_TRUE(VXCoreUtils::SocialShare("Velmora", "Slap!", "https://x.example", "/tmp/shot.jpg").ok());
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[0].first, "openShareDialog");
  ASSERT_EQ(calls[0].second.size(), 3u);
  EXPECT_TRUE(std::holds_alternative<engine::java::JavaObject>(calls[0].second[0])) << "the activity comes first";
  EXPECT_EQ(Text(calls[0].second[1]), "Slap! https://x.example");
  EXPECT_TRUE(calls[0].second[2].isNull());
  EXPECT_EQ(Text(calls[1].second[1]), "【Velmora】\nSlap! https://x.example");
  EXPECT_EQ(Text(calls[1].second[2]), "/tmp/shot.jpg");
}

TEST_F(VXCoreUtilsTest, CallsFallBackWhenJavaIsMissingOrFails) {
  struct Case {
    const char* what;
    std::function<std::string()> call;
    const char* fallback;
  };
  // The table is run twice, once with no Java and once with Java that fails, so both causes must
  // lead to the same fallback. Text contents fall back to an empty string, descriptive values to
  // "unknown", and the yes-or-no call to false.
  const Case cases[] = {
      {"assets", [] { return VXCoreUtils::ReadTextFileFromAssets("TDConf.json"); }, ""},
      {"encode", [] { return VXCoreUtils::EncodeBase64("abc"); }, ""},
      {"decode", [] { return VXCoreUtils::DecodeBase64("YWJj"); }, ""},
      {"device", [] { return VXCoreUtils::GetDeviceCRC(); }, "unknown"},
      {"name", [] { return VXCoreUtils::GetAppName(); }, "unknown"},
      {"version", [] { return VXCoreUtils::GetAppVersion(); }, "unknown"},
      {"qq", [] { return std::string(VXCoreUtils::JoinQQGroup() ? "true" : "false"); }, "false"},
  };
  // Desktop: no Java at all; the bridge warns about each skipped call.
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.fallback) << "desktop " << c.what;
  EXPECT_TRUE(h().HasLog("was not called"));
  // The calls that return a result have no fallback value to hide behind, so they are checked
  // apart from the table: here the caller has to see the failure itself.
  EXPECT_FALSE(VXCoreUtils::ExecApplicationQuit().ok()) << "quitting reports the failure to its caller";
  EXPECT_FALSE(VXCoreUtils::SocialShare("t", "d", "u", std::nullopt).ok());
  EXPECT_FALSE(AndroidUtils::GetInternalStoragePath().ok());

  // Android with a plug-in that throws on every call.
  Start(RuntimePlatform::Android);
  std::vector<std::pair<std::string, std::vector<Value>>> calls;
  ScopedPlugin failing(Recording(calls, engine::java::Failure{"java.lang.RuntimeException: boom"}));
  // JoinQQGroup is answered by the activity object, not by the utility class, so its failure needs
  // a plug-in of its own.
  auto activity = std::make_shared<Plugin>(engine::java::kActivityClassName);
  activity->Instance("joinQQGroup", [](const Call&) -> Result<Value> {
    return engine::java::Failure{"java.lang.RuntimeException: no QQ"};
  });
  ScopedPlugin noQQ(activity);
  for (const auto& c : cases) EXPECT_EQ(c.call(), c.fallback) << "failing plug-in " << c.what;
  EXPECT_FALSE(VXCoreUtils::ExecApplicationQuit().ok());
  VXCoreUtils::ShowAlertDialog("t", "d");  // the error is swallowed
  // Proves that the second pass really reached the plug-in. Without it, calls skipped as on the
  // desktop would give the same fallbacks and the test would still pass.
  EXPECT_FALSE(calls.empty());
}

TEST_F(VXCoreUtilsTest, SimulatedDeviceAnswersTheQueries) {
  Start(RuntimePlatform::Android);
  EXPECT_EQ(VXCoreUtils::GetAppName(), engine::Application::productName());
  EXPECT_EQ(VXCoreUtils::GetAppVersion(), engine::Application::version());
  // The text travels as UTF-8: the two characters are six bytes, E6 97 A5 E6 9C AC, which make
  // eight Base64 characters with no padding.
  EXPECT_EQ(VXCoreUtils::EncodeBase64("日本"), "5pel5pys");
  EXPECT_EQ(VXCoreUtils::DecodeBase64("5pel5pys"), "日本");
  std::string crc = VXCoreUtils::GetDeviceCRC();
  EXPECT_EQ(crc.size(), 8u);
  // Asking again has to give the same eight characters, so the value can identify the device
  // within a run.
  EXPECT_EQ(VXCoreUtils::GetDeviceCRC(), crc);
  EXPECT_TRUE(VXCoreUtils::JoinQQGroup());
  auto path = AndroidUtils::GetInternalStoragePath();
  ASSERT_TRUE(path.ok());
  // The expected path is put in canonical form first, since a temporary directory may be reached
  // through a symbolic link and would then differ as text.
  EXPECT_EQ(path.value(), std::filesystem::weakly_canonical(h().dataDir()).string());
}

TEST_F(VXCoreUtilsTest, AlertDialogOnlyLogsOnTheDesktopAndCallsJavaOnTheDevice) {
  VXCoreUtils::ShowAlertDialog("错误", "当前网络不可用");
  EXPECT_TRUE(h().HasLog("[错误]当前网络不可用"));
  // No plug-in event and no warning about a skipped call, taken together, show that the platform
  // is checked before the bridge is used.
  EXPECT_TRUE(h().Events("plugin_call").empty());
  EXPECT_FALSE(h().HasLog("was not called")) << "the desktop path does not even try Java";

  Start(RuntimePlatform::Android);
  std::vector<std::pair<std::string, std::vector<Value>>> calls;
  ScopedPlugin scope(Recording(calls, Value()));
  VXCoreUtils::ShowAlertDialog("错误", "当前网络不可用");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].first, "showAlertDialog");
  // Three arguments for two texts: index 0 is taken by something other than the texts, so title
  // and message are read from 1 and 2.
  ASSERT_EQ(calls[0].second.size(), 3u);
  EXPECT_EQ(Text(calls[0].second[1]), "错误");
  EXPECT_EQ(Text(calls[0].second[2]), "当前网络不可用");
}

TEST_F(VXCoreUtilsTest, Md5DigestsAreLowerCaseHex) {
  // The last entry is built with an explicit length of 3, because a plain literal would end at the
  // zero byte and hash only "a". It shows that the digest covers the whole string, not a C string.
  const std::pair<std::string, std::string> cases[] = {
      {"", "d41d8cd98f00b204e9800998ecf8427e"},
      {"abc", "900150983cd24fb0d6963f7d28e17f72"},
      {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6"},
      {"日本語", "00110af8b4393ef3f72c50be5b332bec"},
      {std::string("a\0b", 3), "70350f6027bce3713f6b76473084309b"},
  };
  for (const auto& [text, digest] : cases) EXPECT_EQ(VXCoreUtils::GetMD5Hash(text), digest) << text;
}

TEST_F(VXCoreUtilsTest, XorRepeatsTheKeyAndUndoesItself) {
  std::vector<uint8_t> data = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70};
  const std::vector<uint8_t> key = {0x01, 0x02, 0x04};
  auto original = data;
  Encrypter::Encode(data, key);
  // The three key bytes start again at index 3: 0x40 ^ 0x01 is 0x41, and the seventh byte uses the
  // first key byte once more, 0x70 ^ 0x01 = 0x71.
  EXPECT_EQ(data, (std::vector<uint8_t>{0x11, 0x22, 0x34, 0x41, 0x52, 0x64, 0x71}));
  Encrypter::Decode(data, key);
  EXPECT_EQ(data, original);
  Encrypter::Encode(data, {});
  EXPECT_EQ(data, original) << "an empty key changes nothing";
}

TEST_F(VXCoreUtilsTest, TextBase64RoundTripsInBothEncodings) {
  const std::string text = "héllo 日本 😀";
  EXPECT_EQ(Encrypter::Base64Encode("abc"), "YWJj");
  // Unicode here means UTF-16 with the low byte first and no byte order mark: "A" becomes 41 00,
  // which encodes to "QQA=".
  EXPECT_EQ(Encrypter::Base64Encode(Encoding::Unicode, "A"), "QQA=");
  // The emoji lies outside the 16-bit range, so it is stored as the surrogate pair D83D DE00, seen
  // as bytes 3D D8 00 DE at the end.
  EXPECT_EQ(Encrypter::Base64Encode(Encoding::Unicode, text), "aADpAGwAbABvACAA5WUsZyAAPdgA3g==");
  EXPECT_EQ(Encrypter::Base64Decode(Encrypter::Base64Encode(text)), text);
  EXPECT_EQ(Encrypter::Base64Decode(Encoding::Unicode, Encrypter::Base64Encode(Encoding::Unicode, text)), text);
  // Text that is not Base64 is an error; bytes that are not text give the input back.
  EXPECT_EQ(Encrypter::Base64Decode("not base64!"), std::nullopt);
  EXPECT_EQ(Encrypter::Base64Decode("/w=="), "/w==") << "0xFF is not UTF-8";
  // These characters decode to the bytes 00 DF, which is the unit DF00: the second half of a pair
  // with no first half.
  EXPECT_EQ(Encrypter::Base64Decode(Encoding::Unicode, "AN8="), "AN8=") << "a lone surrogate is not text";
  EXPECT_EQ(Encrypter::Base64Encode(std::string("\xC3", 1)), std::string("\xC3", 1)) << "not UTF-8: given back";
}

TEST_F(VXCoreUtilsTest, JsonReadsPastByteOrderMarksAndRejectsWhatDoesNotFit) {
  using Map = std::map<std::string, int>;
  // Two marks before the object and one after it, so removing a single leading mark would not be
  // enough.
  auto read = FrameworkUtils::JsonDeserialize<Map>("\xEF\xBB\xBF\xEF\xBB\xBF{\"a\":1,\"b\":2}\xEF\xBB\xBF");
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(*read, (Map{{"a", 1}, {"b", 2}}));
  std::string error;
  EXPECT_FALSE(FrameworkUtils::JsonDeserialize<Map>("{\"a\":", &error).has_value());
  EXPECT_FALSE(error.empty());
  // Cleared so that the next check sees a message from the wrong-type case and not the one left by
  // the truncated text.
  error.clear();
  EXPECT_FALSE(FrameworkUtils::JsonDeserialize<Map>("{\"a\":\"text\"}", &error).has_value());
  EXPECT_FALSE(error.empty());
  // Valid JSON, yet it counts as no value. The call also shows that the error pointer may be left
  // out.
  EXPECT_FALSE(FrameworkUtils::JsonDeserialize<Map>("null").has_value());
  EXPECT_EQ(FrameworkUtils::JsonSerialize(Map{{"a", 1}}, false), "{\"a\":1}");
  EXPECT_EQ(FrameworkUtils::JsonSerialize(Map{{"a", 1}}, true), "{\n  \"a\": 1\n}");
}

TEST_F(VXCoreUtilsTest, PlayerIdIsMadeOnceAndSurvivesARestart) {
  engine::testing::TempDir dir;
  Start(RuntimePlatform::Android, dir.path());
  std::string id = FrameworkUtils::GetRandomUserId();
  // The id is the platform word followed by 32 lower-case hex digits, 7 + 32 = 39 characters here.
  // The digit check below therefore starts at index 7.
  ASSERT_EQ(id.size(), std::string("android").size() + 32);
  EXPECT_TRUE(id.starts_with("android"));
  EXPECT_EQ(id.find_first_not_of("0123456789abcdef", 7), std::string::npos);
  EXPECT_EQ(FrameworkUtils::GetRandomUserId(), id);
  EXPECT_TRUE(h().HasLog(id)) << "a stored id is logged";

  // A restart on another platform reads the stored id as it is.
  Start(RuntimePlatform::Desktop, dir.path());
  EXPECT_EQ(FrameworkUtils::GetRandomUserId(), id);

  // With no directory given, this run does not see the stored id and has to make a new one, now
  // with the desktop prefix.
  Start(RuntimePlatform::Desktop);
  std::string desktop = FrameworkUtils::GetRandomUserId();
  EXPECT_TRUE(desktop.starts_with("player"));
  EXPECT_EQ(engine::PlayerPrefs::GetString("player-uuid"), desktop);
  // The prefixes differ in length, 6 for "player" and 7 for "android". Cutting each off compares
  // only the random parts, which would otherwise differ by prefix alone.
  EXPECT_NE(desktop.substr(6), id.substr(7));
}

}  // namespace
