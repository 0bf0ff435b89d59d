#pragma once
// The game's advert facade. For now only whether advert removal has been bought.
#include "engine/platform/PlayerPrefs.h"

/// What the game's scenes ask about adverts.
class AdsManager {
 public:
  /// True once the store has recorded a purchase ("C_sv_00_rc" is not 0).
  [[nodiscard]] static bool hasPurchased() { return engine::PlayerPrefs::GetInt("C_sv_00_rc", 0) != 0; }
};
