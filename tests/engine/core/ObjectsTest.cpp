#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// Records every lifecycle callback into a shared journal, tagged with its object's name.
struct Recorder : Component {
  std::vector<std::string>* journal = nullptr;
  void Note(const std::string& what) {
    if (journal) journal->push_back(name() + "." + what);
  }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
};

TEST(Handles, ReadEmptyAfterDestroyAtEndOfFrame) {
  engine::testing::Harness h;
  GameObject* go = GameObject::Create("a");
  auto* rec = go->AddComponent<Recorder>();
  Ref<GameObject> ref(go);
  Ref<Recorder> cref(rec);
  Destroy(go);
  EXPECT_TRUE(ref) << "destroy takes effect at the end of the frame";
  h.Step();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(cref);
  EXPECT_EQ(cref.get(), nullptr);
  // A new object in the same slot must not revive the old handle.
  GameObject* other = GameObject::Create("b");
  EXPECT_FALSE(ref);
  EXPECT_NE(Ref<GameObject>(other), ref);
}

}  // namespace
