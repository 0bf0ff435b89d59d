#pragma once
// The type keys of the catalogue's rows.
#include <cstdint>

namespace Game::Managers {

/// The rows' type keys. ITEMTEST shares ITEM9600's value, so a lookup by type finds row 6 for both.
enum class E_ITEMIAPType : int32_t {
  ITEM0 = 0,
  ITEM120 = 1,
  ITEM600 = 2,
  ITEM1200 = 3,
  ITEM2400 = 4,
  ITEM4800 = 5,
  ITEM9600 = 6,
  ITEMTEST = 6,
};

}  // namespace Game::Managers
