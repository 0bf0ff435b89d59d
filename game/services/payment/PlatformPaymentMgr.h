#pragma once
// What the two platform payment managers share: one live instance per class on a kept object
// named "VornakPaymentAndroidMgr" (made on first use of Instance), the plug-in's answers received
// as engine messages of that name, and the facade's one catalogue.
//
// At creation a component whose class already has a live instance destroys its own object;
// otherwise it becomes the instance and its object survives scene loads. The instance is
// forgotten when it is destroyed, and a component enabled while none is registered registers.
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "services/payment/PaymentTypes.h"

namespace com::zorbel::vornaks {

/// Name of the object the platform managers live on and the plug-in answers to.
inline const std::string kPaymentMgrObjectName = "VornakPaymentAndroidMgr";

/// The payment facade's catalogue (an empty table when no engine runs).
[[nodiscard]] ProductTable& FacadeCatalogue();
/// Adds a product unless its identifier is known, logging `tag` + "add product " + identifier.
void AddProductOnce(ProductTable& catalogue, const GameStoreProduct& product, const char* tag);

/// Base of a platform payment manager T (T : PlatformPaymentMgr<T>).
template <class T>
class PlatformPaymentMgr : public engine::Component, public IStoreCallback, public IPaymentMgr {
 public:
  /// The one live instance.
  static inline engine::Ref<T> s_instance;
  /// Init has run.
  bool m_bInitialized = false;

  /// The instance, made on a new kept object "VornakPaymentAndroidMgr" when there is none.
  static T* Instance() {
    if (!s_instance) {
      engine::GameObject* go = engine::GameObject::Create(kPaymentMgrObjectName);
      if (!go) return nullptr;
      go->AddComponent<T>();
    }
    return s_instance.get();
  }
  /// Whether the instance has been initialised.
  [[nodiscard]] static bool Initialized() { return s_instance && s_instance->m_bInitialized; }

  /// The catalogue the manager adds to and reads: the facade's.
  [[nodiscard]] const ProductTable& GetProductDictionary() override { return FacadeCatalogue(); }

  void Awake() override {
    if (s_instance && s_instance.get() != this) {
      engine::Destroy(gameObject());
      return;
    }
    s_instance = static_cast<T*>(this);
    if (!transform()->parent()) engine::DontDestroyOnLoad(gameObject());
    RegisterMessage("OnRequestPurchaseCallback", [this](const std::string& t) { OnRequestPurchaseCallback(t); });
    RegisterMessage("OnProcessPurchaseCallback", [this](const std::string& t) { OnProcessPurchaseCallback(t); });
    RegisterMessage("OnPurchaseFailedCallback", [this](const std::string& t) { OnPurchaseFailedCallback(t); });
    RegisterMessage("OnRestoreCallback", [this](const std::string& t) { OnRestoreCallback(t); });
    RegisterMessage("OnPriceGetCallback", [this](const std::string& t) { OnPriceGetCallback(t); });
  }
  void OnEnable() override {
    if (!s_instance) s_instance = static_cast<T*>(this);
  }
  void OnDestroy() override {
    if (s_instance.get() == this) s_instance = nullptr;
  }
};

}  // namespace com::zorbel::vornaks
