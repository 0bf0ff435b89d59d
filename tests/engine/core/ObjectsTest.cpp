/*
 * Checks how game objects and components live through frames: callbacks, handles, activation,
 * lookups, transforms, scenes, templates and messages. Each test starts its own Harness before it
 * creates objects, makes a change, and moves time on with Step. It then looks at the engine's
 * state, the harness's logs and events, or a Journal that Recorder components write their
 * callbacks into. Destroys, scene loads and messages are deferred, so many tests check both before
 * and after a Step. A Journal is declared before the Harness because teardown still writes to it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "engine/core/Engine.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

using Journal = std::vector<std::string>;

// Records every lifecycle callback into a shared journal, tagged with its object's name.
struct Recorder : Component {
  Journal* journal = nullptr;
  // Without a journal the callback goes unrecorded. This matters because Awake can run inside
  // AddComponent, before the caller has had a chance to set the field.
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

// On an active object outside a build, Awake and OnEnable have already run when the journal is
// attached, so they are not recorded. During a build, or under an inactive parent, they come later
// and are.
Recorder* MakeRecorded(const std::string& name, Journal& j, Transform* parent = nullptr) {
  GameObject* go = GameObject::Create(name, parent);
  auto* r = go->AddComponent<Recorder>();
  r->journal = &j;
  return r;
}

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
  // The component's handle empties along with its object, though only the object was destroyed.
  EXPECT_FALSE(cref);
  // A new object in the same slot must not revive the old handle.
  GameObject* other = GameObject::Create("b");
  EXPECT_FALSE(ref);
  EXPECT_NE(Ref<GameObject>(other), ref);
}

TEST(Handles, DestroyingAParentEmptiesItsChildrenAndDelayedDestroyWaits) {
  engine::testing::Harness h;
  GameObject* parent = GameObject::Create("parent");
  GameObject* child = GameObject::Create("child", parent->transform());
  Ref<GameObject> childRef(child);
  Destroy(parent, 0.5f);
  h.Step(20);
  EXPECT_TRUE(childRef) << "0.33 s have passed of 0.5";
  // Frames last 1/60 s, so 35 steps make about 0.58 s and the delay of 0.5 s is over. The child
  // goes with its parent.
  h.Step(15);
  EXPECT_FALSE(childRef);
}

TEST(FrameOrder, StartBeforeFirstUpdateThenLateUpdateEveryFrame) {
  Journal j;  // outlives the harness, whose teardown still writes to it
  engine::testing::Harness h;
  // Built objects wake together after the build, so the second sees the first's fields set.
  h.engine().BeginBuild();
  MakeRecorded("a", j);
  MakeRecorded("b", j);
  EXPECT_TRUE(j.empty()) << "no Awake while the build is under way";
  // Waking goes object by object: a gets both Awake and OnEnable before b gets either.
  h.engine().EndBuild();
  EXPECT_EQ(j, (Journal{"a.Awake", "a.OnEnable", "b.Awake", "b.OnEnable"}));
  j.clear();
  h.Step();
  // A frame goes phase by phase instead: every Start, then every Update, then every LateUpdate, in
  // order of creation within each.
  EXPECT_EQ(j, (Journal{"a.Start", "b.Start", "a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
  j.clear();
  h.Step();
  EXPECT_EQ(j, (Journal{"a.Update", "b.Update", "a.LateUpdate", "b.LateUpdate"}));
}

// Creates an object from inside Update: it starts in the next frame, not this one.
struct Spawner : Component {
  Journal* journal = nullptr;
  bool spawned = false;
  // The flag limits this to one spawn; otherwise each later frame would add another object and
  // more journal entries.
  void Update() override {
    if (spawned) return;
    spawned = true;
    MakeRecorded("late", *journal);
  }
};

TEST(FrameOrder, ObjectCreatedDuringUpdateStartsNextFrame) {
  Journal j;  // outlives the harness, whose teardown still writes to it
  engine::testing::Harness h;
  // The journal must be set before the first Step, since Update dereferences it without a check.
  GameObject::Create("spawner")->AddComponent<Spawner>()->journal = &j;
  h.Step();
  EXPECT_TRUE(j.empty()) << "no Start, Update or LateUpdate in the frame of its creation";
  h.Step();
  // Awake and OnEnable are absent because they ran at creation, before MakeRecorded attached the
  // journal.
  EXPECT_EQ(j, (Journal{"late.Start", "late.Update", "late.LateUpdate"}));
}

TEST(Activation, InactiveObjectsSleepUntilActivatedAndDisableOnDeactivation) {
  Journal j;  // outlives the harness, whose teardown still writes to it
  engine::testing::Harness h;
  GameObject* root = GameObject::Create("root");
  // The root is switched off before the child exists, so the child is created asleep and its
  // journal is in place by the time it wakes.
  root->SetActive(false);
  MakeRecorded("kid", j, root->transform());
  EXPECT_TRUE(j.empty()) << "Awake waits for an active hierarchy";
  h.Step();
  EXPECT_TRUE(j.empty());
  // Activation wakes the child at once, within the call; no Step is needed.
  root->SetActive(true);
  EXPECT_EQ(j, (Journal{"kid.Awake", "kid.OnEnable"}));
  j.clear();
  root->SetActive(false);
  EXPECT_EQ(j, (Journal{"kid.OnDisable"}));
  EXPECT_EQ(GameObject::Find("kid"), nullptr) << "finds see active objects only";
  j.clear();
  Destroy(root);
  h.Step();
  // OnDisable does not come a second time, because the object was already disabled when it was
  // destroyed.
  EXPECT_EQ(j, (Journal{"kid.OnDestroy"}));
}

// What an object answers about itself follows every change made to it or its ancestors, asked
// before and after each change (the answers are kept between changes).
TEST(Activation, ActiveInHierarchyFollowsFlagsAndParentsAsTheyChange) {
  engine::testing::Harness h;
  GameObject* a = GameObject::Create("a");
  GameObject* b = GameObject::Create("b", a->transform());
  GameObject* c = GameObject::Create("c", b->transform());
  GameObject* other = GameObject::Create("other");
  other->SetActive(false);
  struct Step {
    const char* what;
    std::function<void()> change;
    bool b, c;
  };
  // The changes add up: each row starts from the state the one before left, so rows cannot be
  // reordered or removed alone. For example, when the leaf moves to the root, the middle is still
  // off from the previous row, which gives false for b and true for c.
  const Step steps[] = {
      {"all active", [] {}, true, true},
      {"the root off", [&] { a->SetActive(false); }, false, false},
      {"the root on", [&] { a->SetActive(true); }, true, true},
      {"the middle off", [&] { b->SetActive(false); }, false, false},
      {"the leaf moved to the root", [&] { c->transform()->SetParent(a->transform()); }, false, true},
      {"the leaf moved under an inactive object", [&] { c->transform()->SetParent(other->transform()); }, false, false},
      {"that object on", [&] { other->SetActive(true); }, false, true},
      {"the leaf on its own", [&] { c->transform()->SetParent(nullptr); }, false, true},
      {"the middle on", [&] { b->SetActive(true); }, true, true},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    // Both objects are asked after every row, also when the expected answer did not change, so an
    // outdated answer shows up at the row that caused it.
    EXPECT_EQ(b->activeInHierarchy(), s.b);
    EXPECT_EQ(c->activeInHierarchy(), s.c);
  }
  // By now c has no parent, so the end of a former parent must not reach it.
  Destroy(other);
  h.Step();
  EXPECT_TRUE(c->activeInHierarchy()) << "an object that was its parent is gone";
}

// GetComponent sees components added and destroyed after it was last asked.
TEST(Finds, GetComponentSeesComponentsAddedAndDestroyedSinceItWasAsked) {
  struct Base : Component {};
  struct Derived : Base {};
  engine::testing::Harness h;
  GameObject* go = GameObject::Create("go");
  // The lookup that finds nothing comes first on purpose: a remembered miss would make the next
  // lookup fail.
  EXPECT_EQ(go->GetComponent<Base>(), nullptr);
  Derived* d = go->AddComponent<Derived>();
  EXPECT_EQ(go->GetComponent<Base>(), d) << "a component added after a lookup that found none";
  EXPECT_EQ(go->GetComponent<Derived>(), d);
  // Derived is also a Base and was added first, so it keeps winning the Base lookup over this
  // newer component.
  Base* b = go->AddComponent<Base>();
  EXPECT_EQ(go->GetComponent<Base>(), d) << "still the first of the type";
  Destroy(d);
  EXPECT_EQ(go->GetComponent<Base>(), d) << "there until the end of the frame";
  h.Step();
  // Once d is gone the same lookup moves on to b, while the Derived lookup has nothing left to
  // find.
  EXPECT_EQ(go->GetComponent<Base>(), b);
  EXPECT_EQ(go->GetComponent<Derived>(), nullptr);
  Destroy(go);
  h.Step();
}

TEST(Finds, ByNameTagTypeAndPath) {
  engine::testing::Harness h;
  GameObject* a = GameObject::Create("Panel");
  a->tag = "Start_BTN";
  GameObject* b = GameObject::Create("Label", a->transform());
  b->AddComponent<Recorder>();
  EXPECT_EQ(GameObject::Find("Panel"), a);
  // A slash walks from parent to child, so the label is found by way of its panel.
  EXPECT_EQ(GameObject::Find("Panel/Label"), b);
  EXPECT_EQ(GameObject::FindWithTag("Start_BTN"), a);
  EXPECT_EQ(FindObjectOfType<Recorder>(), b->GetComponent<Recorder>());
  EXPECT_EQ(a->GetComponentInChildren<Recorder>(), b->GetComponent<Recorder>());
  // The search upward begins at the object itself, so b's own transform is the answer and not its
  // parent's.
  EXPECT_EQ(b->GetComponentInParent<Transform>(), b->transform());
  EXPECT_EQ(GameObject::Find("Nobody"), nullptr);
}

TEST(Transforms, WorldPositionFollowsParentScaleAndRotation) {
  engine::testing::Harness h;
  GameObject* p = GameObject::Create("p");
  p->transform()->localPosition = {100, 0, 0};
  p->transform()->localScale = {2, 2, 1};
  p->transform()->localEulerAngles = {0, 0, 90};
  GameObject* c = GameObject::Create("c", p->transform());
  c->transform()->localPosition = {10, 0, 0};
  // Scale comes first, then rotation, then the parent's position: (10, 0) doubles to (20, 0), a
  // quarter turn makes it (0, 20), and adding (100, 0) gives (100, 20).
  Vector3 w = c->transform()->position();
  EXPECT_NEAR(w.x, 100, 1e-3);
  EXPECT_NEAR(w.y, 20, 1e-3);
  // SetPosition takes world coordinates and works back through the parent. World (0, 0) is (-100,
  // 0) from the parent; undoing the turn gives (0, 100) and undoing the scale a local (0, 50).
  c->transform()->SetPosition({0, 0, 0});
  EXPECT_NEAR(c->transform()->position().x, 0, 1e-3);
  // Reparenting keeps the world position.
  c->transform()->SetParent(nullptr);
  // With no parent, local and world coordinates are the same, so the local x must equal the world
  // x of 0.
  EXPECT_NEAR(c->transform()->localPosition.x, 0, 1e-3);
}

// Scenes and templates: the builder of each registers objects that tests look for.
void RegisterTestScenes(Journal* j) {
  SceneManager::Register("One", [j] { MakeRecorded("one", *j); });
  SceneManager::Register("Two", [j] { MakeRecorded("two", *j); });
  Engine::RegisterTemplate("Pair", [] {
    GameObject* root = GameObject::Create("pairRoot");
    GameObject::Create("pairChild", root->transform());
    return root;
  });
}

TEST(Scenes, LoadReplacesAtEndOfFrameAndKeptObjectsSurvive) {
  Journal j;  // outlives the harness, whose teardown still writes to it
  engine::testing::Harness h;
  RegisterTestScenes(&j);
  h.Load("One");
  GameObject* kept = GameObject::Create("kept");
  // An object made after the load would otherwise go away with scene One when Two replaces it.
  DontDestroyOnLoad(kept);
  Ref<GameObject> one(GameObject::Find("one"));
  h.Step();
  // The step before let one get its Start, so from here the journal holds only the frame in which
  // the scenes change.
  j.clear();
  SceneManager::LoadScene("Two");
  EXPECT_EQ(SceneManager::GetActiveScene().name, "One") << "the load waits for the end of the frame";
  h.Step();
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Two");
  EXPECT_FALSE(one);
  EXPECT_NE(GameObject::Find("kept"), nullptr);
  // Within the frame: one updates, then is torn down, then two is built.
  EXPECT_EQ(j,
            (Journal{"one.Update", "one.LateUpdate", "one.OnDisable", "one.OnDestroy", "two.Awake", "two.OnEnable"}));
  // Both loads leave an event, the harness's own load of One first, so Two is at index 1.
  auto scenes = h.Events("scene");
  ASSERT_EQ(scenes.size(), 2u);
  EXPECT_EQ(scenes[1]["name"], "Two");
  EXPECT_EQ(scenes[1]["mode"], "single");
}

TEST(Scenes, AsyncLoadHeldAtNinetyPercentUntilActivationAllowed) {
  Journal j;  // outlives the harness, whose teardown still writes to it
  engine::testing::Harness h;
  RegisterTestScenes(&j);
  h.Load("One");
  auto op = SceneManager::LoadSceneAsync("Two");
  // This has to be set before any Step, or the load could finish at the end of the next frame.
  // While it is false, progress stays at 0.9 however many frames pass.
  op->allowSceneActivation = false;
  h.Step(10);
  EXPECT_FLOAT_EQ(op->progress(), 0.9f);
  EXPECT_FALSE(op->isDone());
  EXPECT_EQ(SceneManager::GetActiveScene().name, "One");
  op->allowSceneActivation = true;
  // One frame is enough to finish once activation is allowed.
  h.Step();
  EXPECT_TRUE(op->isDone());
  EXPECT_FLOAT_EQ(op->progress(), 1.0f);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "Two");
}

TEST(Scenes, AdditiveLoadKeepsTheActiveSceneAndUnloadRemovesOnlyItsObjects) {
  Journal j;  // outlives the harness, whose teardown still writes to it
  engine::testing::Harness h;
  RegisterTestScenes(&j);
  h.Load("One");
  SceneManager::LoadScene("Two", LoadSceneMode::Additive);
  h.Step();
  // The second scene adds to the count but does not become the active one.
  EXPECT_EQ(SceneManager::sceneCount(), 2);
  EXPECT_EQ(SceneManager::GetActiveScene().name, "One");
  // Unloading goes by scene name and takes effect in the next Step.
  SceneManager::UnloadSceneAsync("Two");
  h.Step();
  EXPECT_EQ(GameObject::Find("two"), nullptr);
  EXPECT_NE(GameObject::Find("one"), nullptr);
}

TEST(Scenes, UnknownSceneAndTemplateAreLoggedNotFatal) {
  engine::testing::Harness h;
  SceneManager::LoadScene("Nowhere");
  EXPECT_EQ(Instantiate("NoSuchTemplate"), nullptr);
  // The frame still runs after both failed requests.
  h.Step();
  EXPECT_TRUE(h.HasLog("no scene named \"Nowhere\""));
  EXPECT_TRUE(h.HasLog("no template named \"NoSuchTemplate\""));
}

TEST(Templates, InstantiateUnderParentAtWorldPosition) {
  Journal j;  // outlives the harness, whose teardown still writes to it
  engine::testing::Harness h;
  RegisterTestScenes(&j);
  GameObject* parent = GameObject::Create("holder");
  parent->transform()->localPosition = {50, 50, 0};
  // The position is in world space even though a parent is given: with the holder at (50, 50),
  // world (0, 100) becomes local (-50, 50).
  GameObject* made = Instantiate("Pair", parent->transform(), Vector3{0, 100, 0});
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->transform()->parent(), parent->transform());
  EXPECT_NEAR(made->transform()->position().y, 100, 1e-3);
  EXPECT_NEAR(made->transform()->localPosition.x, -50, 1e-3);
  EXPECT_NE(GameObject::Find("holder/pairRoot/pairChild"), nullptr);
}

// Receives messages; the second method destroys its own object while handling it.
struct Receiver : Component {
  std::vector<std::string> got;
  // Registering in Awake means the handler exists as soon as AddComponent returns, before the test
  // sends anything.
  void Awake() override {
    RegisterMessage("OnPayResult", [this](const std::string& t) { got.push_back(t); });
  }
};

TEST(Messages, DeliveredNextFrameToTheNamedObjectAndUnknownOnesDropped) {
  engine::testing::Harness h;
  auto* r = GameObject::Create("VornakPaymentAndroidMgr")->AddComponent<Receiver>();
  // Three messages are queued: one that can be delivered, one for a missing object, and one for an
  // object without that method.
  Engine::SendMessage("VornakPaymentAndroidMgr", "OnPayResult", "ok,1,2");
  Engine::SendMessage("Ghost", "OnPayResult", "x");
  Engine::SendMessage("VornakPaymentAndroidMgr", "NoSuchMethod", "y");
  EXPECT_TRUE(r->got.empty()) << "messages wait for step 2 of the next frame";
  h.Step();
  EXPECT_EQ(r->got, (std::vector<std::string>{"ok,1,2"}));
  EXPECT_TRUE(h.HasLog("no active object named \"Ghost\""));
  EXPECT_TRUE(h.HasLog("has no operation NoSuchMethod"));
  auto delivered = h.Events("message");
  // Only the delivered message leaves an event; the two dropped ones appear in the log alone.
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0]["text"], "ok,1,2");
}

}  // namespace
