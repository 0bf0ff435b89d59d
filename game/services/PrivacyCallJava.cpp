/*
 * Looks up the current Android activity once on waking and connects the button to a handler that
 * calls into it.
 */
#include "services/PrivacyCallJava.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

void PrivacyCallJava::Awake() {
  if (engine::Application::platform() == engine::RuntimePlatform::Android) {
    auto current =
        engine::java::JavaClass(engine::java::kPlayerClassName).GetStatic<engine::java::JavaObject>("currentActivity");
    if (current)
      activity_ = current.value();
    else
      engine::Log::Error("[PrivacyCallJava] no current activity: " + current.error());
  }
  // Connected even when the lookup failed, so that a click then reaches the null check and leaves
  // a warning.
  if (button) button->onClick.Connect(this, [this] { ShowPrivacyPolicy(); });
}

void PrivacyCallJava::ShowPrivacyPolicy() {
  if (activity_.isNull()) {
    engine::Log::Warning("[PrivacyCallJava] no activity to show the privacy policy on this platform");
    return;
  }
  auto shown = activity_.Call("ShowPP");
  if (!shown) engine::Log::Error("[PrivacyCallJava] ShowPP failed: " + shown.error());
}
