#pragma once
// The game-services login of the mobile services. Initialize() signs the player in with the
// device's local profile (DATA_DIR/game_services.json: a player id made once and kept): on the
// next frame, once the profile is ready, UserLoginSucceeded is raised, or UserLoginFailed when
// the profile cannot be read or written (a damaged one is kept aside as game_services.json.bad
// and replaced; one that cannot be read is left as it is). Both events take handlers without arguments; each
// initialisation and its outcome is logged and traced ("game_services").
#include <string>

#include "engine/ui/Signal.h"

namespace engine {

/// Game-services initialisation and login events.
class GameServices {
 public:
  /// Whether Initialize has been called in this run.
  [[nodiscard]] static bool IsInitialized();
  /// Starts the services and signs the local player in (a second call does nothing).
  static void Initialize();
  /// Raised when the player has signed in.
  [[nodiscard]] static Signal<>& UserLoginSucceeded();
  /// Raised when signing in failed.
  [[nodiscard]] static Signal<>& UserLoginFailed();
  /// The signed-in player's id (empty before).
  [[nodiscard]] static const std::string& PlayerId();
  /// Forgets the initialisation, the player and every handler (tests).
  static void Reset();
};

}  // namespace engine
