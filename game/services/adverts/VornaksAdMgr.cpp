/*
 * Binds the three kinds of advert to plug-in components and starts them. Init walks the kinds and
 * fills an empty slot through its getter; each getter hands its own configuration field and slot
 * to Choose. Choose finds or adds the component on the manager's object, so kinds that pick the
 * same plug-in share one component.
 */
#include "services/adverts/VornaksAdMgr.h"

#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "services/adverts/VornaksAdPlugins.h"

namespace com::zorbel::vornaks {

using plugin::VornaksAdPCStub;
using plugin::VornaksVXADSDKAndroid;

void VornaksAdMgr::Init() {
  if (isInit) return;
  isInit = true;
  gameObject()->name = "VornaksAdMgr";
  struct Kind {
    engine::Ref<VornaksAdTemplate>* slot;
    VornaksAdTemplate* (VornaksAdMgr::*get)();
  } kinds[] = {{&bannerAdTemplateTemplate, &VornaksAdMgr::GetBannerPlugin},
               {&instAdTemplateTemplate, &VornaksAdMgr::GetInstPlugin},
               {&rewardAdTemplate, &VornaksAdMgr::GetRewardPlugin}};
  // When the three kinds choose the same plug-in, its Init runs three times on one component, so a
  // plug-in's Init must tolerate repeated calls.
  for (Kind& k : kinds) {
    if (!*k.slot) (this->*k.get)();
    if (VornaksAdTemplate* plugin = k.slot->get()) plugin->Init();
  }
  engine::Log::Info(
      "[VornaksAdMgr]ENABLE_AD_TEST is disabled, if you wanner show ad TEST,add ENABLE_AD_TEST to Host build options");
  engine::Log::Info(
      "[VornaksAdMgr]ENABLE_AD_LOG is disabled, if you wanner show ad log,add ENABLE_AD_LOG to Host build options");
}

ScriptableVXADConfig* VornaksAdMgr::GetConfig() {
  // A failed load leaves the pointer empty, so the next call tries again; the JSON is read right
  // after a successful load.
  if (!mScriptableVXADConfig) {
    mScriptableVXADConfig = ScriptableVXADConfig::LoadAsset();
    if (mScriptableVXADConfig) mScriptableVXADConfig->LoadConfigureJson();
  }
  return mScriptableVXADConfig.get();
}

VornaksAdTemplate* VornaksAdMgr::Choose(E_AndroidAdPlatform ScriptableVXADConfig::*field,
                                        engine::Ref<VornaksAdTemplate>& slot) {
  bool android = false;
  // In the editor the configuration is not consulted and the stub is taken; elsewhere a missing
  // configuration also ends at the stub, after a warning.
  if (!engine::Application::isEditor()) {
    if (ScriptableVXADConfig* config = GetConfig())
      android = config->*field == E_AndroidAdPlatform::VXADSDK;
    else
      engine::Log::Warning("Ad config ScriptableVXADConfig not found");
  }
  VornaksAdTemplate* chosen = android
                                  ? static_cast<VornaksAdTemplate*>(GetAdComponent<VornaksVXADSDKAndroid>(gameObject()))
                                  : GetAdComponent<VornaksAdPCStub>(gameObject());
  slot = chosen;
  return chosen;
}

VornaksAdTemplate* VornaksAdMgr::GetBannerPlugin() {
  return Choose(&ScriptableVXADConfig::AndroidBannerPlatform, bannerAdTemplateTemplate);
}

VornaksAdTemplate* VornaksAdMgr::GetInstPlugin() {
  return Choose(&ScriptableVXADConfig::AndroidInstPlatform, instAdTemplateTemplate);
}

VornaksAdTemplate* VornaksAdMgr::GetRewardPlugin() {
  return Choose(&ScriptableVXADConfig::AndroidVideoPlatform, rewardAdTemplate);
}

}  // namespace com::zorbel::vornaks
