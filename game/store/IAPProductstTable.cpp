/*
 * Builds the catalogue from a constant table, finds rows in it and replaces their prices. Lookups
 * return pointers into the shared Data vector, so a holder sees later price updates; Reset
 * replaces the vector's contents, so no such pointer may be kept across it.
 */
#include "store/IAPProductstTable.h"

#include "services/payment/VornakPaymentMgr.h"
#include "store/GameProducts.h"

using com::zorbel::vornaks::ToLowerAscii;

namespace Game::Managers {

std::vector<IAPProdcutItem> IAPProductstTable::InitialRows() {
  struct Row {
    E_ITEMIAPType type;
    const char* icon;
    const char* id;
    bool consumable;
    const char* name;
    const char* price;
  };
  // Row order matters: GameIAPManager::GetPriceLabelByIndex uses the position as its row number,
  // so index 2 is ITEM600.
  static const Row kRows[] = {
      {E_ITEMIAPType::ITEM0, "ITEM0", GameProducts::ITEM0, true, "新手特惠礼包", "18"},
      {E_ITEMIAPType::ITEM120, "ITEM120", GameProducts::ITEM120, true, "100颗星钻", "3"},
      {E_ITEMIAPType::ITEM600, "ITEM600", GameProducts::ITEM600, true, "550颗星钻", "18"},
      {E_ITEMIAPType::ITEM1200, "ITEM1200", GameProducts::ITEM1200, true, "1150颗星钻", "30"},
      {E_ITEMIAPType::ITEM2400, "ITEM2400", GameProducts::ITEM2400, true, "2400颗星钻", "60"},
      {E_ITEMIAPType::ITEM4800, "ITEM4800", GameProducts::ITEM4800, true, "4800颗星钻", "118"},
      {E_ITEMIAPType::ITEM9600, "ITEM9600", GameProducts::ITEM9600, true, "10000颗星钻", "228"},
      {E_ITEMIAPType::ITEMTEST, "ITEMTEST", GameProducts::ITEMTEST, false, "星钻测试礼包", "228"},
  };
  std::vector<IAPProdcutItem> rows;
  for (const Row& r : kRows) {
    IAPProdcutItem item;
    item.GameIAPType = r.type;
    item.IconPath = r.icon;
    item.PurchaseID = r.id;
    item.IsConsumable = r.consumable;
    item.ItemName = r.name;
    item.ItemDesc = r.name;
    item.Price = r.price;
    // Until a price table arrives, the display price is the bare number without a currency sign,
    // such as "18".
    item.LocalizedPrice = r.price;
    item.CurrencyType = "CNY";
    rows.push_back(std::move(item));
  }
  return rows;
}

IAPProdcutItem* IAPProductstTable::GetItem(E_ITEMIAPType iaptype) {
  for (IAPProdcutItem& row : Data)
    if (row.GameIAPType == iaptype) return &row;
  return nullptr;
}

IAPProdcutItem* IAPProductstTable::GetItem(const std::string& key) {
  // The key is lowered once and each row's identifier during the scan, so the stored spelling
  // stays untouched.
  std::string wanted = ToLowerAscii(key);
  for (IAPProdcutItem& row : Data)
    if (ToLowerAscii(row.PurchaseID) == wanted) return &row;
  return nullptr;
}

void IAPProductstTable::UpdatePrice(const com::zorbel::vornaks::PriceTable& priceTable) {
  for (IAPProdcutItem& row : Data) {
    auto it = priceTable.find(row.PurchaseID);
    // A row missing from the table keeps its last price, so a partial table is acceptable.
    if (it == priceTable.end()) continue;
    // The three fields are replaced together, so an amount is not left beside the currency of an
    // earlier price.
    row.Price = it->second.Price;
    row.LocalizedPrice = it->second.LocalizedPrice;
    row.CurrencyType = it->second.CurrencyType;
  }
}

std::string IAPProductstTable::GetCurrencyTag(const std::string& c) {
  return com::zorbel::vornaks::VornakPaymentMgr::GetCurrencyTag(c);
}

}  // namespace Game::Managers
