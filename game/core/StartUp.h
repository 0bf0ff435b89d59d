#pragma once
// The start-up scene's component: creates the persistent objects once per run, decides the
// language, resets the story position, plays the logo and opens the title scene.
#include "engine/core/GameObject.h"

class PublicValeSc;

/// The start-up component and the registry of persistent objects.
class StartUp : public engine::Component {
 public:
  /// The persistent objects, set on the first pass and kept for the whole run.
  static inline engine::Ref<engine::GameObject> PV, FSc, AdC, PtC, SnC, FtC, Sps;
};
