#pragma once
// The loading scene between the story and a duel.
#include <string>

/// The loading scene's component.
class LoadingScene {
 public:
  /// The scene the loading scene opens; set by the caller before loading "Loading".
  static inline std::string LoadingSceneName;
};
