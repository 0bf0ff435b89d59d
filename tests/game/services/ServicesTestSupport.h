#pragma once
// A fresh run of the publisher's services for each test: the process-wide state of the advert,
// tracker and feed modules back to its start, a harness on the chosen platform.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "../framework/FrameworkTestSupport.h"
#include "core/LoadingScene.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/platform/UrlOpener.h"
#include "engine/platform/java/Java.h"
#include "engine/platform/java/SimulatedAdSdk.h"
#include "engine/platform/mobile/Analytics.h"
#include "engine/platform/mobile/AnalyticsSdk.h"
#include "engine/testing/Harness.h"
#include "scenes/Scenes.h"
#include "services/adverts/ScriptableVXADConfig.h"
#include "services/adverts/VornaksAdMgr.h"
#include "store/GameAdManager.h"
#include "store/GameConsts.h"

/// Puts every process-wide value of the services back to its start.
inline void ResetServices() {
  using namespace com::zorbel::vornaks;
  ResetFramework();
  engine::java::SimulatedAdSdk::Reset();
  engine::AnalyticsSdkLog::Reset();
  engine::Analytics::Reset();
  engine::UrlOpener::SetHandler(nullptr);
  VornaksAdMgr::mScriptableVXADConfig.reset();
  ScriptableVXADConfig::ResourceDirectory.clear();
  GameConsts::ReloadSettings();
  GameAdManager::WatchAd = false;
  GameAdManager::mDefaultInstCounter = 5;
  GameAdManager::inst_interval = 180;
  GameAdManager::inst_count = 0;
  LoadingScene::LoadingSceneName.clear();
}

/// A harness on a platform with the services reset before and after.
class ServicesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scenes::RegisterAll();
    Start(engine::RuntimePlatform::Desktop);
  }
  void TearDown() override {
    harness.reset();
    ResetServices();
    engine::Time::Reset();
  }
  /// (Re)starts the run on a platform.
  void Start(engine::RuntimePlatform platform) {
    harness.reset();
    ResetServices();
    engine::testing::Harness::Options o;
    o.platform = platform;
    harness = std::make_unique<engine::testing::Harness>(o);
  }
  engine::testing::Harness& h() { return *harness; }
  /// Analytics SDK calls of this run named `call` (of either SDK).
  static std::vector<nlohmann::ordered_json> SdkCalls(const std::string& call) {
    std::vector<nlohmann::ordered_json> out;
    for (auto& c : engine::AnalyticsSdkLog::Calls())
      if (c["call"] == call) out.push_back(c);
    return out;
  }
  /// Java calls of this run to a method, in order.
  std::vector<nlohmann::ordered_json> JavaCalls(const std::string& method) const {
    std::vector<nlohmann::ordered_json> out;
    for (auto& e : harness->Events("plugin_call"))
      if (e["method"] == method) out.push_back(e);
    return out;
  }
  /// Messages the Java side sent to the game, by method, in order.
  std::vector<std::string> Answers() const {
    std::vector<std::string> out;
    for (auto& e : harness->Events("plugin_answer"))
      if (e.contains("object")) out.push_back(e["method"]);
    return out;
  }
  /// Writes a resource file into a directory of test resources and points the resources there.
  void WriteResource(const std::string& name, const std::string& text) {
    std::string dir = harness->dataDir() + "/resources";
    std::filesystem::create_directories(std::filesystem::path(dir + "/" + name).parent_path());
    std::ofstream(dir + "/" + name + ".json") << text;
    com::zorbel::vornaks::ScriptableVXADConfig::ResourceDirectory = dir;
  }
  std::unique_ptr<engine::testing::Harness> harness;
};
