/*
 * Classifies an identifier by scanning the catalogue, case-sensitively; an unknown identifier
 * gives false, like a consumable one.
 */
#include "store/GameProducts.h"

#include "store/IAPProductstTable.h"

namespace Game::Managers {

bool GameProducts::IsNoncosumable(const std::string& id) {
  for (const IAPProdcutItem& row : IAPProductstTable::Data)
    if (row.PurchaseID == id) return !row.IsConsumable;
  return false;
}

}  // namespace Game::Managers
