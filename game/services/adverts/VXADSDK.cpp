/*
 * Carries static advert calls over to a Java SDK and brings its messages back. A show call stores
 * its success and fail actions on the single component, then Call finds the Java object and
 * invokes the named method. The outcome arrives later as one of the messages registered in Awake,
 * whose handlers run a stored action or inform the banner listener. Interstitials and videos share
 * one slot for each action, so a new show replaces the actions of the one before.
 */
#include "services/adverts/VXADSDK.h"

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"

using engine::java::Failure;
using engine::java::JavaClass;
using engine::java::JavaObject;
using engine::java::Status;
using engine::java::Value;

namespace com::zorbel::vornaks::plugin {

// Creates the host object on first use, and again if OnDestroy has cleared the instance since.
VXADSDK* VXADSDK::Instance() {
  if (!s_instance) {
    engine::GameObject* host = engine::GameObject::Create(HOST_OBJECT_NAME);
    host->AddComponent<VXADSDK>();
    // Inside a scene build the new component wakes with the build; it is the instance already.
    if (!s_instance)
      if (auto* sdk = host->GetComponent<VXADSDK>()) s_instance = sdk;
  }
  return s_instance.get();
}

void VXADSDK::Awake() {
  // A second copy removes its whole host object and returns before registering, so the first one
  // stays the receiver of messages.
  if (s_instance && s_instance.get() != this) {
    engine::Destroy(gameObject());
    return;
  }
  s_instance = this;
  // Only a root object is kept across scene loads; under a parent, the host shares the parent's
  // lifetime.
  if (!gameObject()->transform()->parent()) engine::DontDestroyOnLoad(gameObject());
  m_bInitialized = true;
  // The strings are the keys under which messages arrive, so renaming a handler must leave its
  // string unchanged.
  RegisterMessage("onShowSuccessCallback", [this](const std::string& t) { onShowSuccessCallback(t); });
  RegisterMessage("onShowFailedCallback", [this](const std::string& t) { onShowFailedCallback(t); });
  RegisterMessage("onADCompleteCallback", [this](const std::string& t) { onADCompleteCallback(t); });
  RegisterMessage("onADClickCallback", [this](const std::string& t) { onADClickCallback(t); });
  RegisterMessage("onADCloseCallback", [this](const std::string& t) { onADCloseCallback(t); });
  RegisterMessage("onBannerLoadedCallback", [this](const std::string& t) { onBannerLoadedCallback(t); });
  RegisterMessage("onBannerShowCallback", [this](const std::string& t) { onBannerShowCallback(t); });
  RegisterMessage("onBannerCloseCallback", [this](const std::string& t) { onBannerCloseCallback(t); });
  RegisterMessage("onBannerErrorCallback", [this](const std::string& t) { onBannerErrorCallback(t); });
}

void VXADSDK::OnEnable() {
  // Fills an empty slot only; an instance already in place is not displaced.
  if (!s_instance) s_instance = this;
}

void VXADSDK::OnDestroy() {
  // The test matters for duplicates: one destroyed by Awake would otherwise clear the reference to
  // the live instance.
  if (s_instance.get() == this) s_instance = nullptr;
}

// Logs every failure before returning it, which is why callers with nothing to undo can discard
// the status.
Status VXADSDK::Call(const std::string& method, std::vector<Value> args) {
  if (engine::Application::platform() != engine::RuntimePlatform::Android) {
    engine::Log::Warning("[VXADSDK] " + method + ": the advert SDK runs on Android only; nothing was called");
    return Failure{"not on Android"};
  }
  JavaClass bridge(MGR_CLASS_NAME);
  // Nothing is cached between calls: each one makes a manager object and asks it for the SDK
  // instance through the static GetInstance.
  auto made = bridge.New();
  if (!made) {
    engine::Log::Error("[VXADSDK] " + method + ": " + made.error());
    return Failure{made.error()};
  }
  auto instance = made.value().CallStatic<JavaObject>("GetInstance");
  if (!instance || instance.value().isNull()) {
    std::string why = instance ? "GetInstance returned null" : instance.error();
    engine::Log::Error("[VXADSDK] " + method + ": " + why);
    return Failure{why};
  }
  // Only zero or one argument can be forwarded; with two or more the call fails without reaching
  // Java.
  Status s = args.empty()       ? instance.value().Call(method)
             : args.size() == 1 ? instance.value().Call(method, args[0])
                                : Status(Failure{"too many arguments"});
  if (!s) engine::Log::Error("[VXADSDK] " + method + ": " + s.error());
  return s;
}

// The actions are stored before the call, so that a message arriving early already finds them. If
// the call itself fails, as it does off Android, no message will follow, so the fail action runs
// at once.
void VXADSDK::ShowAdvert(const std::string& method, Action success, Action fail) {
  VXADSDK* sdk = Instance();
  if (sdk) {
    sdk->successAction = std::move(success);
    sdk->failAction = std::move(fail);
  }
  if (!Call(method) && sdk && sdk->failAction) {
    Action onFail = sdk->failAction;  // the stored action may be replaced while it runs
    onFail();
  }
}

void VXADSDK::Initialize() { (void)Call("initialize"); }
void VXADSDK::EnableDebugOutput() { (void)Call("enableDebugOutput"); }
void VXADSDK::ShowInterstitialAd(Action success, Action fail) {
  ShowAdvert("showInterstitialAd", std::move(success), std::move(fail));
}
void VXADSDK::ShowInterstitialAdWithTimeInterval(Action success, Action fail) {
  ShowAdvert("showInterstitialAdWithTimeInterval", std::move(success), std::move(fail));
}
void VXADSDK::ShowVideoAd(Action success, Action fail) {
  ShowAdvert("showVideoAd", std::move(success), std::move(fail));
}
void VXADSDK::ShowTestPanel() { (void)Call("showTestPanel"); }
// The gravity crosses to Java as its 32-bit integer value.
void VXADSDK::SetBannerLayoutGravity(VXADBannerGravity gravity) {
  (void)Call("setBannerLayoutGravity", {Value(static_cast<int32_t>(gravity))});
}
void VXADSDK::ShowBannerAd() { (void)Call("showBannerAd"); }
void VXADSDK::HideBannerAd() { (void)Call("hideBannerAd"); }
// Creates the host if needed, so a listener can be set before any advert is shown. Passing null
// stops the forwarding of banner messages.
void VXADSDK::SetBannerListener(IVXADSDKBannerCallback* listener) {
  if (VXADSDK* sdk = Instance()) sdk->bannerListener = listener;
}

void VXADSDK::onShowSuccessCallback(const std::string& /*text*/) {}

void VXADSDK::onShowFailedCallback(const std::string& /*text*/) {
  engine::Log::Info("onShowFailedCallback");
  if (failAction) {
    // Runs a copy, because the action may start another show and so overwrite failAction while it
    // is still running.
    Action run = failAction;
    run();
  }
}

void VXADSDK::onADCompleteCallback(const std::string& /*text*/) { engine::Log::Info("onADCompleteCallback"); }

void VXADSDK::onADClickCallback(const std::string& /*text*/) { engine::Log::Info("onADClickCallback"); }

void VXADSDK::onADCloseCallback(const std::string& /*text*/) {
  engine::Log::Info("onADCloseCallback");
  // Success is reported when the advert closes; the show and complete messages run no action.
  if (successAction) {
    Action run = successAction;
    run();
  }
}

void VXADSDK::onBannerLoadedCallback(const std::string& /*text*/) {}

void VXADSDK::onBannerShowCallback(const std::string& text) {
  // Without a listener the message is dropped; the same holds for the close and error handlers
  // below.
  if (bannerListener) bannerListener->onBannerShow(text);
}

void VXADSDK::onBannerCloseCallback(const std::string& text) {
  if (bannerListener) bannerListener->onBannerClose(text);
}

void VXADSDK::onBannerErrorCallback(const std::string& text) {
  if (bannerListener) bannerListener->onBannerError(text);
}

}  // namespace com::zorbel::vornaks::plugin
