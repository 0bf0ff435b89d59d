#include "services/VornaksAppRate.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"

namespace com::zorbel::vornaks {

void VornaksAppRate::Init() {
  using engine::Application;
  using engine::RuntimePlatform;
  bool device =
      Application::platform() == RuntimePlatform::Android || Application::platform() == RuntimePlatform::IPhone;
  // A run never changes platform, so a device run simply keeps the flag clear.
  isPCEditor = !(device && !Application::isEditor());
}

void VornaksAppRate::ShowRateApp() {
  if (isPCEditor) {
    engine::Log::Info("[VornaksAppRate] ShowRateApp: no rating prompt in the editor");
    return;
  }
  if (engine::Application::platform() == engine::RuntimePlatform::Android && !engine::Application::isEditor())
    engine::Log::Warning("Show RateApp");
}

}  // namespace com::zorbel::vornaks
