/*
 * Calls Java classes from C++, against the harness's simulated Android device and against plugins
 * scripted in the tests. A call goes from JavaClass or JavaObject to the plugin registered under
 * the class name, and its answer or Java exception comes back as a Result. ScopedPlugin puts a
 * scripted plugin in place for one scope. The registered plugins outlive a single test, so the
 * fixture resets them before and after each one. An Android harness has to exist before the calls,
 * because on the desktop they fail without reaching a plugin; its trace shows what was called and
 * answered.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/core/Engine.h"
#include "engine/platform/Application.h"
#include "engine/platform/java/Java.h"
#include "engine/platform/java/SimulatedDevice.h"
#include "engine/testing/Harness.h"

using engine::RuntimePlatform;
using engine::java::Call;
using engine::java::JavaClass;
using engine::java::JavaObject;
using engine::java::Plugin;
using engine::java::Result;
using engine::java::ScopedPlugin;
using engine::java::Value;

namespace {

// A harness made without these options runs as desktop, which the first test relies on.
engine::testing::Harness::Options Android() {
  engine::testing::Harness::Options o;
  o.platform = RuntimePlatform::Android;
  return o;
}

class JavaBridge : public ::testing::Test {
 protected:
  void SetUp() override { engine::java::ResetPlugins(); }
  void TearDown() override { engine::java::ResetPlugins(); }
};

// A failed lookup gives a null object instead of an exception, so the next call on it comes back
// as a NullPointerException error.
JavaObject Activity() {
  return JavaClass(engine::java::kPlayerClassName).GetStatic<JavaObject>("currentActivity").value_or({});
}

TEST_F(JavaBridge, DesktopCallsFailWithAWarningAndReachNoPlugin) {
  engine::testing::Harness h;  // desktop
  bool called = false;
  // The class is registered on purpose: the call must fail because of the platform and not because
  // the class is unknown.
  auto scripted = std::make_shared<Plugin>("com.example.Probe");
  scripted->Static("ping", [&](const Call&) -> Result<Value> {
    called = true;
    return Value(true);
  });
  ScopedPlugin scope(scripted);
  auto r = JavaClass("com.example.Probe").CallStatic<bool>("ping");
  EXPECT_FALSE(r.ok());
  EXPECT_FALSE(r.error().empty());
  EXPECT_FALSE(called);
  EXPECT_TRUE(h.HasLog("com.example.Probe.ping was not called"));
  EXPECT_TRUE(h.Events("plugin_call").empty());
  // Static fields are refused on the desktop just as calls are.
  EXPECT_FALSE(JavaClass(engine::java::kPlayerClassName).GetStatic<JavaObject>("currentActivity").ok());
}

TEST_F(JavaBridge, JavaErrorsComeBackAsResults) {
  engine::testing::Harness h(Android());
  struct Case {
    const char* what;
    Result<std::string> result;
    const char* errorStart;
  };
  auto scripted = std::make_shared<Plugin>("com.example.Typed");
  // The explicit int32_t makes this a Java int, which the "returned int" text of the wrong type
  // case depends on.
  scripted->Static("number", [](const Call&) -> Result<Value> { return Value(int32_t{7}); });
  ScopedPlugin scope(scripted);
  // The calls run while this array is being filled, so the harness and the scripted plugin must
  // already be in place. The loop below only looks at the finished results.
  Case cases[] = {
      {"unknown class", JavaClass("com.example.Missing").CallStatic<std::string>("x"),
       "java.lang.ClassNotFoundException: com.example.Missing"},
      {"unknown method", JavaClass(engine::java::kDeviceUtilsClassName).CallStatic<std::string>("nope"),
       "java.lang.NoSuchMethodError"},
      {"unknown field", JavaClass(engine::java::kPlayerClassName).GetStatic<std::string>("nope"),
       "java.lang.NoSuchFieldError"},
      {"wrong result type", JavaClass("com.example.Typed").CallStatic<std::string>("number"),
       "java.lang.ClassCastException: com.example.Typed.number returned int"},
      {"call on null", JavaObject().Call<std::string>("toString"), "java.lang.NullPointerException"},
      {"bad argument", JavaClass(engine::java::kDeviceUtilsClassName).CallStatic<std::string>("encodeBase64", 5),
       "java.lang.IllegalArgumentException"},
  };
  for (auto& c : cases) {
    EXPECT_FALSE(c.result.ok()) << c.what;
    // Only the start is compared, which leaves the details after the exception's name free to
    // change.
    EXPECT_TRUE(c.result.error().starts_with(c.errorStart)) << c.what << ": " << c.result.error();
  }
  // Widening that Java allows on results.
  EXPECT_EQ(JavaClass("com.example.Typed").CallStatic<int64_t>("number").value_or(0), 7);
}

TEST_F(JavaBridge, CallsAndAnswersAreTraced) {
  engine::testing::Harness h(Android());
  auto r = JavaClass(engine::java::kDeviceUtilsClassName).CallStatic<std::string>("encodeBase64", "hi");
  ASSERT_TRUE(r.ok());
  // The two bytes of "hi" make 16 bits, split into the 6-bit values 26, 6 and 36, that is "aGk";
  // one "=" fills the group of four.
  EXPECT_EQ(r.value(), "aGk=");
  auto calls = h.Events("plugin_call");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0]["class"], engine::java::kDeviceUtilsClassName);
  EXPECT_EQ(calls[0]["method"], "encodeBase64");
  EXPECT_EQ(calls[0]["kind"], "static");
  EXPECT_EQ(calls[0]["args"], nlohmann::ordered_json::array({"hi"}));
  auto answers = h.Events("plugin_answer");
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0]["result"], "aGk=");
  // "%" is not in the base64 alphabet. The failed call is traced as an answer too, with the error
  // text in place of a result.
  auto bad = JavaClass(engine::java::kDeviceUtilsClassName).CallStatic<std::string>("decodeBase64", "%%%");
  EXPECT_FALSE(bad.ok());
  EXPECT_EQ(h.Events("plugin_answer").back()["error"], bad.error());
}

TEST_F(JavaBridge, ScriptedPluginReplacesTheSimulatedOneAndIsRestored) {
  engine::testing::Harness h(Android());
  std::vector<std::vector<Value>> seen;
  {
    auto scripted = std::make_shared<Plugin>(engine::java::kDeviceUtilsClassName);
    scripted->Static("getAppName", [&](const Call& c) -> Result<Value> {
      seen.push_back(c.args);
      return Value(std::string("Scripted"));
    });
    ScopedPlugin scope(scripted);
    EXPECT_EQ(JavaClass(engine::java::kDeviceUtilsClassName).CallStatic<std::string>("getAppName", Activity()).value(),
              "Scripted");
    ASSERT_EQ(seen.size(), 1u);
    ASSERT_EQ(seen[0].size(), 1u);
    // The activity is fetched again here and still equals the one the plugin received, so both
    // handles stand for the same object.
    EXPECT_EQ(std::get<JavaObject>(seen[0][0]), Activity());
  }
  // The scope has closed, so the same call now reaches the simulated plugin, which answers with
  // the product name.
  EXPECT_EQ(JavaClass(engine::java::kDeviceUtilsClassName).CallStatic<std::string>("getAppName", Activity()).value(),
            engine::Application::productName());
}

TEST_F(JavaBridge, PluginMessagesArriveOnTheNextFrame) {
  engine::testing::Harness h(Android());
  struct Receiver : engine::Component {
    std::vector<std::string> got;
    // The handler is registered under the name the plugin sends to; with a different name the text
    // would not reach it.
    void Awake() override {
      RegisterMessage("OnDone", [this](const std::string& text) { got.push_back(text); });
    }
  };
  // The message is addressed by object name, so this has to match the first argument of
  // SendMessageToGame below.
  auto* receiver = engine::GameObject::Create("PluginReceiver")->AddComponent<Receiver>();
  auto scripted = std::make_shared<Plugin>("com.example.Async");
  // The answer travels apart from the return value: start itself returns an empty Value, and the
  // text follows as a message.
  scripted->Static("start", [](const Call& c) -> Result<Value> {
    engine::java::SendMessageToGame("PluginReceiver", "OnDone", c.StringArg(0).value_or("?"));
    return Value();
  });
  ScopedPlugin scope(scripted);
  ASSERT_TRUE(JavaClass("com.example.Async").CallStatic("start", "payload").ok());
  EXPECT_TRUE(receiver->got.empty()) << "answers are delivered in the next frame";
  h.Step();
  EXPECT_EQ(receiver->got, std::vector<std::string>{"payload"});
  // Messages are traced under the same event as call results, but carry object, method and text.
  auto answers = h.Events("plugin_answer");
  ASSERT_FALSE(answers.empty());
  EXPECT_EQ(answers.front()["object"], "PluginReceiver");
  EXPECT_EQ(answers.front()["method"], "OnDone");
  EXPECT_EQ(answers.front()["text"], "payload");
}

TEST_F(JavaBridge, ObjectsAreBuiltByConstructorsAndReachTheirClassStatics) {
  engine::testing::Harness h(Android());
  auto scripted = std::make_shared<Plugin>("com.example.HostBridge");
  // The string is attached to the object as its state, which Describe reads back by the same type.
  // The lambda of GetInstance keeps a copy of the handle, so every call returns this one object.
  auto bridge = JavaObject::Make("com.example.HostBridge", std::string("the bridge"));
  scripted->Static("GetInstance", [bridge](const Call&) -> Result<Value> { return Value(bridge); })
      .Instance("Describe", [](const Call& c) -> Result<Value> { return Value(*c.self.State<std::string>()); });
  ScopedPlugin scope(scripted);
  // The script declares no constructor, yet New gives an object. It serves only to reach the
  // static method through an instance; Describe is called on the bridge, which has the state.
  auto made = JavaClass("com.example.HostBridge").New();
  ASSERT_TRUE(made.ok());
  EXPECT_FALSE(made.value().isNull());
  auto instance = made.value().CallStatic<JavaObject>("GetInstance");
  ASSERT_TRUE(instance.ok());
  EXPECT_EQ(instance.value(), bridge);
  EXPECT_EQ(instance.value().Call<std::string>("Describe").value_or(""), "the bridge");
}

TEST_F(JavaBridge, ActivityGivesTheCanonicalDataDirectory) {
  engine::testing::Harness h(Android());
  auto dir = Activity().Call<JavaObject>("getFilesDir");
  ASSERT_TRUE(dir.ok());
  auto path = dir.value().Call<std::string>("getCanonicalPath");
  ASSERT_TRUE(path.ok());
  // The expected path is made canonical too, otherwise a symbolic link in the temporary
  // directory's path would make equal places differ.
  EXPECT_EQ(path.value(), std::filesystem::weakly_canonical(h.dataDir()).string());
}

TEST_F(JavaBridge, AndroidIdIsStableAcrossRuns) {
  engine::testing::TempDir dir;
  // Each call starts and ends a harness of its own on the same data directory, like two runs of
  // one installed app.
  auto read = [&] {
    auto o = Android();
    o.dataDir = dir.path();
    engine::testing::Harness h(o);
    auto resolver = Activity().Call<JavaObject>("getContentResolver").value_or({});
    return JavaClass(engine::java::kSecureSettingsClassName)
        .CallStatic<std::string>("getString", resolver, "android_id")
        .value_or("failed");
  };
  // The fallback "failed" has six characters, so a failed lookup cannot pass the length check of
  // 16.
  std::string first = read();
  EXPECT_EQ(first.size(), 16u);
  EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
  EXPECT_EQ(read(), first);
  // Another setting is Java's null; a null resolver is refused.
  engine::testing::Harness h(Android());
  auto resolver = Activity().Call<JavaObject>("getContentResolver").value_or({});
  // Asked for as a Value, so that null can be told from a string. An unknown setting is a
  // successful answer holding null, not an error.
  EXPECT_EQ(JavaClass(engine::java::kSecureSettingsClassName)
                .CallStatic<Value>("getString", resolver, "bluetooth_name")
                .value()
                .isNull(),
            true);
  EXPECT_FALSE(JavaClass(engine::java::kSecureSettingsClassName)
                   .CallStatic<std::string>("getString", nullptr, "android_id")
                   .ok());
}

TEST_F(JavaBridge, AssetsAreReadOnlyFromThePackedFolder) {
  engine::testing::TempDir assets;
  // Names are looked up under the android subfolder of the asset path. secret.txt lies one level
  // above it, so "../secret.txt" names a file that exists and its failure shows a refusal, not an
  // absence.
  std::filesystem::create_directories(assets.path() + "/android/conf");
  std::ofstream(assets.path() + "/android/conf/TDConf.json") << "{\"a\":1}";
  std::ofstream(assets.path() + "/secret.txt") << "outside";
  // The asset path is static and outlives the harness, so it is put back at the end for the tests
  // that follow.
  std::string savedAssets = engine::Application::assetPath();
  engine::Application::SetAssetPath(assets.path());
  {
    engine::testing::Harness h(Android());
    auto utils = JavaClass(engine::java::kDeviceUtilsClassName);
    EXPECT_EQ(utils.CallStatic<std::string>("readTextFileFromAssets", Activity(), "conf/TDConf.json").value_or(""),
              "{\"a\":1}");
    // A missing file, a climb out of the folder, an absolute path and an empty name all give the
    // same exception. "conf/../../secret.txt" starts in a real folder, so looking only at how a
    // name begins would not stop it.
    for (const char* name : {"missing.json", "../secret.txt", "/etc/passwd", "conf/../../secret.txt", ""}) {
      auto r = utils.CallStatic<std::string>("readTextFileFromAssets", Activity(), name);
      EXPECT_FALSE(r.ok()) << name;
      EXPECT_TRUE(r.error().starts_with("java.io.FileNotFoundException")) << name;
    }
  }
  engine::Application::SetAssetPath(savedAssets);
}

TEST_F(JavaBridge, QuitAndDeviceChecksumAnswerAsADeviceWould) {
  engine::testing::Harness h(Android());
  auto utils = JavaClass(engine::java::kDeviceUtilsClassName);
  auto crc = utils.CallStatic<std::string>("getDeviceCRC", Activity());
  ASSERT_TRUE(crc.ok());
  EXPECT_EQ(crc.value().size(), 8u);
  // The checksum must not vary between calls on one device.
  EXPECT_EQ(utils.CallStatic<std::string>("getDeviceCRC", Activity()).value(), crc.value());
  EXPECT_FALSE(engine::Application::quitRequested());
  EXPECT_TRUE(utils.CallStatic("execApplicationQuit").ok());
  // Quitting only sets a flag. It is static, so it is cleared below to keep later tests from
  // finding it set.
  EXPECT_TRUE(engine::Application::quitRequested());
  engine::Application::ClearQuit();
}

}  // namespace
