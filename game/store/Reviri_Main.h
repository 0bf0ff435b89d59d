#pragma once
// The native-advert hooks the story scenes call at fixed points. No native advert network is
// part of the game: the hooks do nothing.
#include "engine/core/GameObject.h"

/// Native-advert hooks.
class Reviri_Main {
 public:
  /// Where a native video would play in the tea break.
  static void PlayNative(engine::GameObject* /*moviePlace*/) {}
  /// Hides a native video.
  static void HideNative() {}
  /// Prepares the next native advert.
  static void EveryNativeInit() {}
};
