/*
 * Exercises the event bus: subscribing, sending, unsubscribing and clearing by layer. A key and a
 * layer are combined into one number, which selects a listener list and is also what the listener
 * receives. Listener records each call and can run an action from inside it, which lets the tests
 * change the bus while a send is under way. The result of Send tells whether a list exists for
 * that number, not whether anybody was called. The bus is a process-wide singleton that the
 * fixture clears around each test.
 */
#include <gtest/gtest.h>

#include <any>

#include "FrameworkTestSupport.h"
#include "framework/GameEventMgr.h"

using namespace com::zorbel::vornaks;
using Layer = TEventLayer::LayerEnum;

namespace {

// Listeners that write what they saw into a shared journal.
struct Listener {
  explicit Listener(std::vector<std::string>* j = nullptr, std::string n = "") : journal(j), name(std::move(n)) {}
  std::vector<std::string>* journal;
  std::string name;
  std::vector<int32_t> keys;
  // The call is recorded before this runs, so the journal shows the listener even when the action
  // removes it.
  std::function<void()> during;  // runs inside the call
  void On(int32_t key, const EventParams&) {
    keys.push_back(key);
    if (journal) journal->push_back(name);
    if (during) during();
  }
  // Binds to this object's address, so the listener must not move or die while it is subscribed.
  // Two results for the same object count as equal, which is what lets a later Unsubscribe find
  // the entry.
  OnEvent Fn() { return OnEvent::Bind<&Listener::On>(this); }
};

class EventBus : public FrameworkTest {
 protected:
  GameEventMgr& bus() { return *GameEventMgr::Instance(); }
};

// The combined number is the layer's base plus the key. UI_LOCALIZE on the UI layer gives 65536 +
// 1004 = 66540, and PAUSE_GAME on the audio layer 131072 + 1000 = 132072. Listeners see this sum,
// so they cannot compare it directly with a plain key outside the kernel layer.
TEST_F(EventBus, ListenersReceiveTheCombinedKeyOfTheirKeyAndLayer) {
  struct Case {
    TGlobalEvents key;
    Layer layer;
    int32_t combined;
  };
  const Case cases[] = {
      {TGlobalEvents::APP_ISBACKGROUND, Layer::KERNEL_EVT, 1002},
      {TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT, 1003},
      {TGlobalEvents::PAUSE_GAME, Layer::AUDIO_EVT, 132072},
      {TGlobalEvents::LIVE_GAME, Layer::AUDIO_EVT, 132073},
      {TGlobalEvents::UI_LOCALIZE, Layer::UI_EVT, 66540},
      {TGlobalEvents::RECORD_PURCHASE_REQUEST, Layer::VORNAKS_INTERNAL, 268144},
      {TGlobalEvents::RECORD_PURCHASE_PURCHASE_SUCCESSONLY, Layer::GAMEPLAY_EVT, 202611},
  };
  for (const auto& c : cases) {
    Listener l;
    ASSERT_TRUE(bus().Subscribe(c.key, l.Fn(), c.layer));
    EXPECT_TRUE(bus().Send(c.key, c.layer, {}));
    EXPECT_EQ(l.keys, std::vector<int32_t>{c.combined}) << EventKeyName(c.key);
    // The listener ends with this pass of the loop, so its binding has to leave the bus first.
    bus().Unsubscribe(c.key, l.Fn(), c.layer);
  }
}

// The same key on another layer is a different event: the kernel send of APP_ISFOCUS must pass by
// the listener on the audio layer.
TEST_F(EventBus, KeysAndLayersReachOnlyTheirOwnListeners) {
  Listener background, focus, audioFocus;
  bus().Subscribe(TGlobalEvents::APP_ISBACKGROUND, background.Fn(), Layer::KERNEL_EVT);
  bus().Subscribe(TGlobalEvents::APP_ISFOCUS, focus.Fn(), Layer::KERNEL_EVT);
  bus().Subscribe(TGlobalEvents::APP_ISFOCUS, audioFocus.Fn(), Layer::AUDIO_EVT);
  bus().Send(TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT, {});
  EXPECT_TRUE(background.keys.empty());
  EXPECT_EQ(focus.keys, std::vector<int32_t>{1003});
  EXPECT_TRUE(audioFocus.keys.empty());
  EXPECT_FALSE(bus().Send(TGlobalEvents::APP_ISFOCUS, Layer::UI_EVT, {})) << "nobody subscribed there";
}

// 65536 is the last accepted key and combines to 65536 + 65536 = 131072 on the UI layer. For 65537
// both Subscribe and Send refuse and each logs the error, hence a count of 2.
TEST_F(EventBus, KeysAboveTheLayerBlockAreRejected) {
  Listener l;
  EXPECT_TRUE(bus().Subscribe(65536, l.Fn(), Layer::UI_EVT));
  EXPECT_TRUE(bus().Send(65536, Layer::UI_EVT, {}));
  EXPECT_EQ(l.keys, std::vector<int32_t>{131072});
  EXPECT_FALSE(bus().Subscribe(65537, l.Fn(), Layer::UI_EVT));
  EXPECT_FALSE(bus().Send(65537, Layer::UI_EVT, {}));
  EXPECT_EQ(h().CountLog("键值超出TEventLayer的极限范围:65537"), 2);
  EXPECT_TRUE(bus().Subscribe(-5, l.Fn(), Layer::UI_EVT)) << "there is no lower bound";
}

// Listeners are compared by object and method, not by the delegate value handed in, so a second
// binding made separately is still recognised as a duplicate.
TEST_F(EventBus, TheSameListenerIsSubscribedOnce) {
  Listener l;
  EXPECT_TRUE(bus().Subscribe(TGlobalEvents::APP_ISFOCUS, l.Fn(), Layer::KERNEL_EVT));
  EXPECT_FALSE(bus().Subscribe(TGlobalEvents::APP_ISFOCUS, OnEvent::Bind<&Listener::On>(&l), Layer::KERNEL_EVT));
  EXPECT_TRUE(h().HasLog("Already Register Same Event:APP_ISFOCUS"));
  bus().Send(TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT, {});
  EXPECT_EQ(l.keys.size(), 1u);
  Listener other;  // same method, another object: a different listener
  EXPECT_TRUE(bus().Subscribe(TGlobalEvents::APP_ISFOCUS, other.Fn(), Layer::KERNEL_EVT));
}

// The running send works on the live list. After a removes itself, b must still get its turn; b
// then drops c and appends late, so the journal reads a, b, late.
TEST_F(EventBus, ListenersMayChangeTheListWhileASendRuns) {
  std::vector<std::string> journal;
  Listener a(&journal, "a"), b(&journal, "b"), c(&journal, "c"), late(&journal, "late");
  const auto key = TGlobalEvents::PAUSE_GAME;
  const auto layer = Layer::AUDIO_EVT;
  // a removes itself, b removes c (which is then skipped) and adds `late` (called in this send).
  a.during = [&] { bus().Unsubscribe(key, a.Fn(), layer); };
  b.during = [&] {
    bus().Unsubscribe(key, c.Fn(), layer);
    bus().Subscribe(key, late.Fn(), layer);
  };
  for (Listener* l : {&a, &b, &c}) bus().Subscribe(key, l->Fn(), layer);
  EXPECT_TRUE(bus().Send(key, layer, {}));
  EXPECT_EQ(journal, (std::vector<std::string>{"a", "b", "late"}));
  journal.clear();
  // b runs its action again here: c is no longer there to remove, and the second subscription of
  // late is refused as a duplicate, so late is still called only once.
  bus().Send(key, layer, {});
  EXPECT_EQ(journal, (std::vector<std::string>{"b", "late"}));
}

// Removing the last listener leaves its empty list in place, so Send finds the key and answers
// true. That differs from a key nobody ever subscribed to and from a cleaned layer, which both
// give false.
TEST_F(EventBus, AnEmptiedListStillAnswersTrue) {
  Listener l;
  bus().Subscribe(TGlobalEvents::LIVE_GAME, l.Fn(), Layer::AUDIO_EVT);
  bus().Unsubscribe(TGlobalEvents::LIVE_GAME, l.Fn(), Layer::AUDIO_EVT);
  bus().Unsubscribe(TGlobalEvents::LIVE_GAME, l.Fn(), Layer::AUDIO_EVT);  // not there any more: nothing
  EXPECT_TRUE(bus().Send(TGlobalEvents::LIVE_GAME, Layer::AUDIO_EVT, {}));
  EXPECT_TRUE(l.keys.empty());
}

TEST_F(EventBus, ArgumentsReachTheListener) {
  std::vector<std::any> got;
  struct Capture {
    std::vector<std::any>* out;
    // Copies the arguments, so they can still be read after the send has returned.
    void On(int32_t, const EventParams& p) { *out = p; }
  } capture{&got};
  bus().Subscribe(7, OnEvent::Bind<&Capture::On>(&capture), Layer::GAMEPLAY_EVT);
  // The text is wrapped as std::string on purpose: any_cast needs the exact type, and a bare
  // literal would be stored as a character pointer.
  bus().Send(7, Layer::GAMEPLAY_EVT, {std::any(3), std::any(std::string("x"))});
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(std::any_cast<int>(got[0]), 3);
  EXPECT_EQ(std::any_cast<std::string>(got[1]), "x");
}

// Cleaning a layer removes its lists altogether, so Send answers false there, while the kernel and
// audio listeners are still called once each.
TEST_F(EventBus, CleanUpDropsOneLayerAndCleanUpAllDropsEverything) {
  Listener kernel, ui, audio;
  bus().Subscribe(TGlobalEvents::APP_ISFOCUS, kernel.Fn(), Layer::KERNEL_EVT);
  bus().Subscribe(TGlobalEvents::UI_LOCALIZE, ui.Fn(), Layer::UI_EVT);
  bus().Subscribe(TGlobalEvents::PAUSE_GAME, audio.Fn(), Layer::AUDIO_EVT);
  bus().CleanUp(Layer::UI_EVT);
  EXPECT_FALSE(bus().Send(TGlobalEvents::UI_LOCALIZE, Layer::UI_EVT, {}));
  EXPECT_TRUE(bus().Send(TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT, {}));
  EXPECT_TRUE(bus().Send(TGlobalEvents::PAUSE_GAME, Layer::AUDIO_EVT, {}));
  EXPECT_EQ(kernel.keys.size(), 1u);
  EXPECT_EQ(audio.keys.size(), 1u);
  EXPECT_TRUE(ui.keys.empty());
  bus().CleanUpAll();
  EXPECT_FALSE(bus().Send(TGlobalEvents::APP_ISFOCUS, Layer::KERNEL_EVT, {}));
  EXPECT_FALSE(bus().Send(TGlobalEvents::PAUSE_GAME, Layer::AUDIO_EVT, {}));
}

// The first listener clears the bus while the second is still waiting. The send has to go on with
// the list it started, so the second one is called; the next send then finds nothing.
TEST_F(EventBus, CleaningUpFromInsideASendIsSafe) {
  Listener first, second;
  first.during = [&] { bus().CleanUpAll(); };
  bus().Subscribe(1, first.Fn(), Layer::KERNEL_EVT);
  bus().Subscribe(1, second.Fn(), Layer::KERNEL_EVT);
  EXPECT_TRUE(bus().Send(1, Layer::KERNEL_EVT, {}));
  EXPECT_EQ(second.keys.size(), 1u) << "the running send finishes its own list";
  EXPECT_FALSE(bus().Send(1, Layer::KERNEL_EVT, {}));
}

}  // namespace
