#pragma once
// The framework's layered publish/subscribe bus. A listener subscribes to an integer key on one of
// five layers; Send calls every listener of that key and layer synchronously, in order of
// registration, with the combined key (layer × 65536 + key) and the arguments. Main thread only.
#include <any>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"
#include "framework/Singleton.h"

namespace com::zorbel::vornaks {

/// The layers of the bus and the size of each layer's key block.
class TEventLayer {
 public:
  /// Keys per layer.
  static constexpr int32_t maxEventCount = 65536;
  /// The five layers.
  enum class LayerEnum : int32_t {
    KERNEL_EVT = 0,
    UI_EVT = 1,
    AUDIO_EVT = 2,
    GAMEPLAY_EVT = 3,
    VORNAKS_INTERNAL = 4,
  };
};

/// The framework's global event keys.
enum class TGlobalEvents : int32_t {
  PAUSE_GAME = 1000,
  LIVE_GAME = 1001,
  APP_ISBACKGROUND = 1002,
  APP_ISFOCUS = 1003,
  UI_LOCALIZE = 1004,
  RECORD_PURCHASE_REQUEST = 6000,
  RECORD_PURCHASE_PURCHASE_SUCCESS = 6001,
  RECORD_PURCHASE_PURCHASE_FAIL = 6002,
  RECORD_PURCHASE_PURCHASE_SUCCESSONLY = 6003,
};

/// The constant's name ("APP_ISFOCUS"), or its number for a value without a name.
[[nodiscard]] std::string EventKeyName(TGlobalEvents key);

/// The arguments of an event.
using EventParams = std::vector<std::any>;

/// A listener: a method of an object or a plain function. Two listeners are equal when they call
/// the same method on the same object, so a fresh OnEvent unsubscribes what an earlier one
/// subscribed.
class OnEvent {
 public:
  /// A listener that calls `(target->*Method)(key, param)`.
  template <auto Method, class C>
  [[nodiscard]] static OnEvent Bind(C* target) {
    OnEvent e;
    e.target_ = target;
    e.method_ = &Tag<Method>::id;
    e.call_ = [](void* t, int32_t key, const EventParams& param) { (static_cast<C*>(t)->*Method)(key, param); };
    return e;
  }
  /// A listener that calls `Function(key, param)`.
  template <auto Function>
  [[nodiscard]] static OnEvent Bind() {
    OnEvent e;
    e.method_ = &Tag<Function>::id;
    e.call_ = [](void*, int32_t key, const EventParams& param) { Function(key, param); };
    return e;
  }
  /// Calls the listener.
  void operator()(int32_t key, const EventParams& param) const {
    if (call_) call_(target_, key, param);
  }
  /// Same method on the same object.
  bool operator==(const OnEvent& o) const { return target_ == o.target_ && method_ == o.method_; }

 private:
  template <auto M>
  struct Tag {
    static inline const char id = 0;
  };
  void* target_ = nullptr;
  const void* method_ = nullptr;
  void (*call_)(void*, int32_t, const EventParams&) = nullptr;
};

/// Implemented by components that subscribe when created and unsubscribe when destroyed.
class IGameEventReceiver {
 public:
  virtual ~IGameEventReceiver() = default;
  virtual void RegisterEvents() = 0;
  virtual void UnRegisterEvents() = 0;
};

/// Marks a class that sends events.
class IGameEventSender {
 public:
  virtual ~IGameEventSender() = default;
};

/// Settings of the bus (none).
class TGameEventMgrSettings {};

/// The bus.
class GameEventMgr : public Singleton<GameEventMgr> {
 public:
  /// Adds a listener to (key, layer); false (with a warning) when the key is above 65536 or the
  /// listener is already there.
  template <class K>
  bool Subscribe(K key, OnEvent fun, TEventLayer::LayerEnum layer) {
    int32_t k = KeyValue(key);
    if (k > TEventLayer::maxEventCount) {
      engine::Log::Warning("键值超出TEventLayer的极限范围:" + KeyText(key));
      return false;
    }
    if (!SubscribeCombined(Combine(k, layer), fun)) {
      engine::Log::Warning("Already Register Same Event:" + KeyText(key));
      return false;
    }
    return true;
  }
  /// Removes the first listener equal to `fun` from (key, layer), if it is there.
  template <class K>
  void Unsubscribe(K key, OnEvent fun, TEventLayer::LayerEnum layer) {
    UnsubscribeCombined(Combine(KeyValue(key), layer), fun);
  }
  /// Calls every listener of (key, layer); true when the key has a list (even an empty one).
  template <class K>
  bool Send(K key, TEventLayer::LayerEnum layer, const EventParams& param) {
    int32_t k = KeyValue(key);
    if (k > TEventLayer::maxEventCount) {
      engine::Log::Warning("键值超出TEventLayer的极限范围:" + KeyText(key));
      return false;
    }
    return SendCombined(Combine(k, layer), param);
  }
  /// Drops every listener list whose combined key lies in [layer × 65536, layer × 65536 + 65536].
  void CleanUp(TEventLayer::LayerEnum layer);
  /// Drops every listener of every layer.
  void CleanUpAll();
  /// Does nothing.
  void InitModule() {}

  /// The combined key of a key value on a layer (wrapping like 32-bit arithmetic).
  [[nodiscard]] static int32_t Combine(int32_t key, TEventLayer::LayerEnum layer) {
    return static_cast<int32_t>(static_cast<uint32_t>(layer) * static_cast<uint32_t>(TEventLayer::maxEventCount) +
                                static_cast<uint32_t>(key));
  }

 private:
  friend class SingletonCreator;
  GameEventMgr();

  /// The listeners of one combined key: a doubly linked list in order of registration.
  class ListenerWrap {
   public:
    bool Add(const OnEvent& fun);
    void Remove(const OnEvent& fun);
    bool Fire(int32_t key, const EventParams& param);

   private:
    struct Node {
      OnEvent fun;
      std::shared_ptr<Node> next;  // null for the last node and for a removed one
      std::weak_ptr<Node> prev;
    };
    bool created_ = false;  // the list exists once something was added
    std::shared_ptr<Node> head_;
    std::weak_ptr<Node> tail_;
  };

  template <class K>
  static int32_t KeyValue(K key) {
    return static_cast<int32_t>(key);
  }
  template <class K>
  static std::string KeyText(K key) {
    if constexpr (requires { EventKeyName(key); })
      return EventKeyName(key);
    else if constexpr (std::is_enum_v<K>)
      return std::to_string(static_cast<std::underlying_type_t<K>>(key));
    else
      return std::to_string(key);
  }
  bool SubscribeCombined(int32_t combined, const OnEvent& fun);
  void UnsubscribeCombined(int32_t combined, const OnEvent& fun);
  bool SendCombined(int32_t combined, const EventParams& param);

  std::unordered_map<int32_t, std::shared_ptr<ListenerWrap>> mAllListenerMap;
};

}  // namespace com::zorbel::vornaks
