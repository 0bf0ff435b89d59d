#pragma once
// The scenario set: per stage, which picture and script each story scene uses and which battle
// scene follows.
#include <array>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"

/// One stage of the scenario set. Picture objects are template names.
struct ScenarioData {
  std::string BeforeDemoObject;
  std::string BeforeDemoScriptID;
  std::string WinDemoObject;
  std::string WinDemoScriptID;
  std::string ContinueDemoObject;
  std::string ContinueDemoScriptID;
  std::string BattleSceneName;
};

/// Declared with the scenario set; nothing reads it.
struct DemoBase {
  std::string BeforeDemo;
  int BeforeDemoPage = 0;
  std::string WinDemo;
  int WinDemoPage = 0;
  std::string MirelDemo;
  int MirelDemoPage = 0;
};

/// A scenario set, on its own object under the scenario controller.
class ScenarioBase : public engine::Component {
 public:
  std::array<ScenarioData, 5> ScenarioSet;
  std::string TeabreakObject;
  std::string TeabreakScriptID;
};

/// The persistent scenario object: the game uses element 0 of its list.
class ScenarioControllorSc : public engine::Component {
 public:
  std::vector<engine::Ref<engine::GameObject>> Scenario;
};
