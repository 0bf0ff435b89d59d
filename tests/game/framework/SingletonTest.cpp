/*
 * Compares three kinds of singleton: plain objects, components made on demand, and components that
 * must be placed in a scene. Instance is the way in to all of them, but it differs in what it does
 * when nothing exists yet: the first two create an instance, the third logs and returns null. The
 * tests follow instances through disposal, scene loads and destruction. The counters are static
 * and outlast each test, so a test that reads one sets it to zero first.
 */
#include <gtest/gtest.h>

#include "FrameworkTestSupport.h"
#include "engine/core/Engine.h"
#include "framework/GameEventMgr.h"
#include "framework/Singleton.h"
#include "framework/SingletonSceneComponent.h"
#include "framework/VXAppState.h"

using namespace com::zorbel::vornaks;

namespace singleton_test {

// A plain singleton that counts its initialisations.
class Counted : public Singleton<Counted> {
 public:
  static inline int inits = 0;
  void OnSingletonInit() override { ++inits; }

 private:
  // The constructor is private, so the creator can reach it only as a friend; without this line
  // the class could not be built.
  friend class com::zorbel::vornaks::SingletonCreator;
  Counted() = default;
};

// Its parameterless constructor is public, so the creator must refuse it.
class PublicCtor : public Singleton<PublicCtor> {
 public:
  PublicCtor() = default;
};

// A component singleton that counts its initialisations.
class Service : public SingletonMono<Service> {
 public:
  // Rises only when the singleton makes its own component, not when it picks up one already placed
  // in a scene.
  static inline int inits = 0;
  void OnSingletonInit() override { ++inits; }
};

// A scene-placed singleton of the game.
class SceneService : public SingletonSceneComponent<SceneService> {};

}  // namespace singleton_test

namespace {
using singleton_test::Counted;
using singleton_test::PublicCtor;
using singleton_test::SceneService;
using singleton_test::Service;

class Singletons : public FrameworkTest {};

// Instance creates on the first call and then hands back the same object. Dispose clears it, so
// the next call creates and initialises again, bringing the count to 2.
TEST_F(Singletons, PlainSingletonIsMadeOnceUntilDisposed) {
  Counted::inits = 0;
  Counted* first = Counted::Instance();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(Counted::Instance(), first);
  EXPECT_EQ(Counted::inits, 1);
  first->Dispose();
  Counted* third = Counted::Instance();
  EXPECT_NE(third, first);
  EXPECT_EQ(Counted::inits, 2);
  // The bus is such a singleton too.
  EXPECT_EQ(GameEventMgr::Instance(), GameEventMgr::Instance());
}

// The refusal is not remembered: each call tries again, returns null and logs, so two calls leave
// two lines.
TEST_F(Singletons, PublicParameterlessConstructorIsRefusedEveryTime) {
  EXPECT_EQ(PublicCtor::Instance(), nullptr);
  EXPECT_EQ(PublicCtor::Instance(), nullptr);
  EXPECT_EQ(h().CountLog("Non-public ctor() not found! in singleton_test.PublicCtor"), 2);
}

TEST_F(Singletons, ComponentSingletonIsMadeOnAKeptObjectAndRemadeAfterDestruction) {
  engine::SceneManager::Register("SingletonA", [] {});
  engine::SceneManager::Register("SingletonB", [] {});
  h().Load("SingletonA");
  VXAppState* state = VXAppState::Instance();
  ASSERT_NE(state, nullptr);
  EXPECT_EQ(state->gameObject()->name, "[Singleton]VXAppState");
  // The carrier must outlast this load although neither scene contains it.
  engine::SceneManager::LoadScene("SingletonB");
  h().Step();
  EXPECT_EQ(VXAppState::Instance(), state) << "the carrier survives scene loads";
  // A Ref turns false once its object is destroyed, whereas the raw pointer would say nothing
  // about that.
  engine::Ref<engine::GameObject> carrier(state->gameObject());
  engine::Destroy(state->gameObject());
  h().Step();
  EXPECT_FALSE(carrier);
  VXAppState* fresh = VXAppState::Instance();
  ASSERT_NE(fresh, nullptr);
  EXPECT_TRUE(engine::Ref<VXAppState>(fresh));
  EXPECT_EQ(fresh->gameObject()->name, "[Singleton]VXAppState");
}

// An existing component is found rather than made, so it keeps its object's name and is not
// initialised by the singleton. It is not kept across loads either: once the next scene is in,
// Instance makes its own carrier and the count becomes 1.
TEST_F(Singletons, ComponentPlacedInASceneIsUsedAsItIsAndGoesWithTheScene) {
  Service::inits = 0;
  engine::SceneManager::Register("WithService", [] { engine::GameObject::Create("Placed")->AddComponent<Service>(); });
  engine::SceneManager::Register("Empty", [] {});
  h().Load("WithService");
  Service* placed = Service::Instance();
  ASSERT_NE(placed, nullptr);
  EXPECT_EQ(placed->gameObject()->name, "Placed");
  EXPECT_EQ(Service::inits, 0);
  engine::SceneManager::LoadScene("Empty");
  h().Step();
  Service* made = Service::Instance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->gameObject()->name, "[Singleton]Service");
  EXPECT_EQ(Service::inits, 1);
}

// The first component to come up claims the instance and is kept across loads. The later one is
// destroyed, and here its whole object is gone after a step; the log names the class and the
// object that holds the instance.
TEST_F(Singletons, SceneComponentKeepsTheFirstAndDestroysDuplicates) {
  engine::SceneManager::Register("Twice", [] {
    engine::GameObject::Create("First")->AddComponent<SceneService>();
    engine::GameObject::Create("Second")->AddComponent<SceneService>();
  });
  engine::SceneManager::Register("Later", [] {});
  h().Load("Twice");
  h().Step();
  EXPECT_EQ(engine::GameObject::Find("Second"), nullptr);
  ASSERT_NE(SceneService::Instance(), nullptr);
  EXPECT_EQ(SceneService::Instance()->gameObject()->name, "First");
  EXPECT_TRUE(h().HasLog(
      "singleton_test.SceneService は既に他のSceneObjectにアタッチされているため、コンポーネントを破棄しました. "
      "アタッチされているSceneObjectは First です."));
  engine::SceneManager::LoadScene("Later");
  h().Step();
  EXPECT_NE(engine::GameObject::Find("First"), nullptr) << "the instance is kept across loads";
}

// Unlike the component singleton above, this kind never makes a carrier, so callers have to expect
// null when no scene has provided one.
TEST_F(Singletons, SceneComponentWithoutCarrierLogsAndGivesNull) {
  EXPECT_EQ(SceneService::Instance(), nullptr);
  EXPECT_TRUE(h().HasLog("singleton_test.SceneService をアタッチしているSceneObjectはありません"));
}

}  // namespace
