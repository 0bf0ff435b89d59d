// The script markup: one row of the input's bytes in every language column, converted by
// ScriptThaw (a system row) and typed by the story driver (a story row) until it ends, with a tap
// on every page end and on some pauses (which hurries the page) and the other pauses cut short.
#include <cstdlib>
#include <memory>

#include "FuzzSupport.h"
#include "core/PublicValeSc.h"
#include "core/StartUp.h"
#include "engine/anim/Animation.h"
#include "engine/core/Input.h"
#include "engine/testing/Harness.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "story/DemoScript.h"
#include "story/ScriptData.h"
#include "story/StringSet.h"

namespace {

using engine::GameObject;

// Kept to the end of the process: the engine's object table is gone before static destructors.
engine::testing::Harness* harness = nullptr;
PublicValeSc* pv = nullptr;
DemoScript* driver = nullptr;
StringSet* label = nullptr;
constexpr size_t kSystemRow = 104, kStoryRow = 29;

engine::Text* Label(const std::string& name) {
  GameObject* go = GameObject::Create(name);
  go->AddComponent<engine::RectTransform>()->sizeDelta = {960, 540};
  auto* text = go->AddComponent<engine::Text>();
  text->fontSize = 46;
  return text;
}

void Tap() {
  engine::Input::FeedPointerDown({540, 1200});
  engine::Input::BeginFrame();
  driver->ScriptStep();
  engine::Input::FeedPointerUp({540, 1200});
  engine::Input::BeginFrame();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  harness = new engine::testing::Harness();
  fuzz::QuietLog();
  GameObject* state = GameObject::Create("PublicValue");
  pv = state->AddComponent<PublicValeSc>();
  pv->AppLanguage = 1;
  StartUp::PV = state;
  ScriptDataCV::Init();
  ScriptDataSystemCV::Init();
  GameObject* picture = GameObject::Create("Picture");
  auto* animator = picture->AddComponent<engine::Animator>();
  animator->controller = std::make_shared<engine::AnimatorController>();
  driver = GameObject::Create("Driver")->AddComponent<DemoScript>();
  driver->SetEnabled(false);
  driver->Pvc = pv;
  driver->TextBase = Label("TextBase");
  driver->TextBase2 = Label("TextBase2");
  driver->ani = animator;
  driver->TextWidthSize = 960;
  label = GameObject::Create("Label")->AddComponent<StringSet>();
  harness->Step();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string body = fuzz::Text(data, size);
  pv->AppLanguage = size > 0 ? data[0] % 6 : 1;

  ScriptData& system = ScriptDataSystemCV::ScData[kSystemRow];
  system.ScriptBody.fill(body);
  std::string shown = label->ScriptThaw(static_cast<int>(kSystemRow));
  // At most the buffer's bytes, each stray byte shown as U+FFFD (three bytes).
  if (label->DstCount < 0 || static_cast<size_t>(label->DstCount) > ScriptTextBuffers::kTextBytes ||
      shown.size() > 3 * ScriptTextBuffers::kTextBytes)
    std::abort();

  ScriptData& story = ScriptDataCV::ScData[kStoryRow];
  story.ScriptID_Name = "fuzz-row";
  story.ScriptBody.fill(body);
  driver->ClearText();
  driver->IndentFlg = driver->IndentRFlg = 0;
  driver->IndentPer = 0;
  driver->DemoEndStatus = 0;
  driver->ScriptStatus = DemoScript::kTyping;
  driver->ScriptOnSet("fuzz-row");
  // Every step consumes at least one element of a row or ends a wait; a @SC chain through the
  // real rows is cut by the step limit.
  size_t limit = 8 * size + 64;
  for (size_t i = 0; i < limit && driver->ScriptOn; ++i) {
    if (driver->ScriptStatus == DemoScript::kPageEnd || (driver->ScriptStatus == DemoScript::kWaiting && i % 3 == 0)) {
      Tap();
      continue;
    }
    if (driver->ScriptStatus == DemoScript::kWaiting) driver->WaitCount = 1;
    driver->ScriptStep();
    if (driver->DstCount < 0 || static_cast<size_t>(driver->DstCount) > ScriptTextBuffers::kTextBytes ||
        driver->DstCount2 < 0 || static_cast<size_t>(driver->DstCount2) > ScriptTextBuffers::kLineBytes)
      std::abort();
  }
  driver->ScriptOn = false;
  system = ScriptData{};
  story = ScriptData{};
  harness->logs.clear();
  harness->trace.clear();
  return 0;
}
