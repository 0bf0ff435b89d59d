#pragma once
// The advert SDK bridge's manager: for banners, interstitials and rewarded videos it picks an
// advert plug-in (the Android one or the desktop stub) by the running platform and the advert
// configuration asset. Every plug-in lives as a component on the manager's own object.
#include <memory>

#include "framework/Singleton.h"
#include "services/adverts/ScriptableVXADConfig.h"
#include "services/adverts/VornaksAdTemplate.h"

namespace com::zorbel::vornaks {

/// The advert manager of the publisher's framework (a component singleton).
class VornaksAdMgr : public SingletonMono<VornaksAdMgr> {
 public:
  engine::Ref<VornaksAdTemplate> bannerAdTemplateTemplate;
  engine::Ref<VornaksAdTemplate> instAdTemplateTemplate;
  engine::Ref<VornaksAdTemplate> rewardAdTemplate;
  /// Init has run.
  bool isInit = false;
  /// The configuration asset, loaded on first use.
  static inline std::unique_ptr<ScriptableVXADConfig> mScriptableVXADConfig;

  /// On the first call: names the object "VornaksAdMgr" and initialises the three plug-ins.
  void Init();
  /// The plug-in for banners.
  VornaksAdTemplate* GetBannerPlugin();
  /// The plug-in for interstitials.
  VornaksAdTemplate* GetInstPlugin();
  /// The plug-in for rewarded videos.
  VornaksAdTemplate* GetRewardPlugin();
  /// The configuration asset (loaded from resources while none is loaded), or null.
  static ScriptableVXADConfig* GetConfig();
  /// Always false.
  [[nodiscard]] static bool IsModernModels() { return false; }
  /// The T on the object, added when there is none.
  template <class T>
  static T* GetAdComponent(engine::GameObject* go) {
    if (!go) return nullptr;
    if (T* found = go->GetComponent<T>()) return found;
    return go->AddComponent<T>();
  }

 private:
  VornaksAdTemplate* Choose(E_AndroidAdPlatform ScriptableVXADConfig::*field, engine::Ref<VornaksAdTemplate>& slot);
};

}  // namespace com::zorbel::vornaks
