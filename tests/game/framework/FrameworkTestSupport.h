#pragma once
// A fresh framework for each test: the process-wide services back to their start state.
#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Time.h"
#include "engine/platform/java/Java.h"
#include "engine/testing/Harness.h"
#include "framework/GameEventMgr.h"
#include "framework/VornaksSystem.h"
#include "framework/XPlayerPrefs.h"

inline void ResetFramework() {
  using namespace com::zorbel::vornaks;
  GameEventMgr::Instance()->Dispose();
  XPlayerPrefs::Reset();
  VornaksSystem::isGamePause = false;
  VornaksSystem::timeScale = 1;
  engine::java::ResetPlugins();
}

/// A harness on a platform, with the framework reset before and after.
class FrameworkTest : public ::testing::Test {
 protected:
  void SetUp() override { Start(engine::RuntimePlatform::Desktop); }
  void TearDown() override {
    harness.reset();
    ResetFramework();
    engine::Time::Reset();
  }
  /// (Re)starts the run on a platform and data directory (empty: a fresh temporary one).
  void Start(engine::RuntimePlatform platform, const std::string& dataDir = "") {
    harness.reset();
    ResetFramework();
    engine::testing::Harness::Options o;
    o.platform = platform;
    o.dataDir = dataDir;
    harness = std::make_unique<engine::testing::Harness>(o);
  }
  engine::testing::Harness& h() { return *harness; }
  std::unique_ptr<engine::testing::Harness> harness;
};
