#pragma once
// The native-advert hooks the story scenes call at fixed points. No native advert network is
// part of the game: the hooks do nothing. The component exists once per run and survives scene
// changes; a later copy removes its own object.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/ui/Text.h"

/// Native-advert hooks.
class Reviri_Main : public engine::Component {
 public:
  /// The first instance of the run.
  static inline engine::Ref<Reviri_Main> instance;
  /// A label of the scene; not used.
  engine::Ref<engine::Text> ddd;

  /// Registers the first instance and keeps it across scene loads; removes a later copy's object.
  void Awake() override;

  /// Where a native video would play in the tea break.
  static void PlayNative(engine::GameObject* /*moviePlace*/) {}
  /// Hides a native video.
  static void HideNative() {}
  /// Prepares the next native advert.
  static void EveryNativeInit() {}
  void InitNativeMovie() {}
  void PlayNativeMovie(engine::GameObject* /*moviePlace*/) {}
  void HideNativeMovie() {}
  void HandlerNativeLoadError(const std::string& /*appId*/, int /*errorCode*/) {}
};
