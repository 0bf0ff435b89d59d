/*
 * Forwards the game's payment calls to platformPayMgr, which is looked up at the moment of each
 * use; while it is empty, the forwarded calls end without calling their callbacks. A purchase by
 * identifier is checked against the catalogue, packed into one options object and sent from a
 * coroutine after the delay. The catalogue is shared state: FacadeCatalogue hands out the table
 * itself, and AddProductOnce is the insert used both here and by the desktop stub.
 */
#include "services/payment/VornakPaymentMgr.h"

#include "engine/core/Log.h"
#include "services/payment/PlatformPaymentMgr.h"
#include "services/payment/VornakPaymentAndroidMgr.h"

namespace com::zorbel::vornaks {

// Returns a reference to the facade's own table, so whatever a caller adds is seen by the facade
// at once. Without a facade the caller gets a static table that is emptied on each such call, so
// the reference stays valid but earlier additions are dropped.
ProductTable& FacadeCatalogue() {
  static ProductTable none;
  VornakPaymentMgr* facade = VornakPaymentMgr::Instance();
  if (!facade) {
    none.clear();
    return none;
  }
  return facade->ProductDictionary;
}

// The first registration of an identifier wins. Adding "gem" as consumable and later as
// non-consumable leaves it consumable, without a log line.
void AddProductOnce(ProductTable& catalogue, const GameStoreProduct& product, const char* tag) {
  if (catalogue.contains(product.ProductID)) return;
  catalogue[product.ProductID] = product;
  engine::Log::Info(std::string(tag) + "add product " + product.ProductID);
}

void VornakPaymentMgr::Init(std::function<void()> onInitAction) {
  if (isInit) return;
  isInit = true;
  VornakPaymentAndroidMgr* android = VornakPaymentAndroidMgr::Instance();
  if (!android) return;
  android->Init(std::move(onInitAction));
  // Assigned after android->Init, so code that runs inside that call still sees platformPayMgr as
  // empty.
  platformPayMgr = android;
}

void VornakPaymentMgr::AddProducts(const GameStoreProduct& product) {
  if (IPaymentMgr* platform = platformPayMgr.get()) {
    platform->AddProducts(product);
    return;
  }
  AddProductOnce(ProductDictionary, product, "[VornaksPaymentAndroidMgr]");
}

void VornakPaymentMgr::SetEnvironment() {
  bIsEnvSet = true;
  if (IPaymentMgr* platform = platformPayMgr.get()) platform->SetEnvironment();
}

void VornakPaymentMgr::Login(std::shared_ptr<ILoginCallback> callback) {
  if (IPaymentMgr* platform = platformPayMgr.get()) platform->Login(std::move(callback));
}

void VornakPaymentMgr::GetPriceTable(std::function<void(const std::string&)> callback) {
  if (IPaymentMgr* platform = platformPayMgr.get()) platform->GetPriceTable(std::move(callback));
}

void VornakPaymentMgr::BuyProduct(const std::string& productID, PaymentCallback successCallback,
                                  PaymentCallback failCallback) {
  // A missing environment is only logged; the purchase carries on.
  if (!bIsEnvSet) engine::Log::Error("[VornaksPaymentMgr] ERROR : Please SetEnvironment first.");
  auto it = ProductDictionary.find(productID);
  if (it == ProductDictionary.end()) {
    engine::Log::Error("[VornaksPaymentMgr] product_id: [" + productID + "] not exist, please try AddProducts()");
    return;
  }
  // Exactly one success slot is filled. With Consumable true, successCallback goes into
  // consumableDelegate and nonconsumableDelegate stays as constructed; the receiver has to choose
  // its slot by the same flag.
  GameStorePurchaserOptions option;
  option.product = productID;
  (it->second.Consumable ? option.consumableDelegate : option.nonconsumableDelegate) = std::move(successCallback);
  option.failDelegate = std::move(failCallback);
  BuyProduct(option);
}

void VornakPaymentMgr::BuyProduct(const GameStorePurchaserOptions& option) {
  // The coroutine takes its own copy of the options, since the caller's object may be gone before
  // the delay ends.
  StartCoroutine(CBuyItemAsync(option, kRequestDelay));
}

void VornakPaymentMgr::BuyConsumable(const GameStorePurchaserOptions& option) {
  if (IPaymentMgr* platform = platformPayMgr.get()) platform->BuyConsumable(option);
}

void VornakPaymentMgr::RestorePurchases(std::function<void(const std::vector<std::string>&)> p,
                                        std::function<void(const std::string&)> onFail) {
  // Both callbacks move into the lambda because they must outlive this call.
  StartCoroutine(CallOnDelay(kRequestDelay, [this, p = std::move(p), onFail = std::move(onFail)] {
    if (IPaymentMgr* platform = platformPayMgr.get()) platform->RestorePurchases(p, onFail);
  }));
}

void VornakPaymentMgr::EnablePaymentSandbox(bool value) {
  if (IPaymentMgr* platform = platformPayMgr.get()) platform->EnablePaymentSandbox(value);
}

GProductPrice VornakPaymentMgr::GetLocalPrice(const std::string& productId) {
  // Uses find rather than operator[], so asking for an unknown product does not insert an empty
  // price into the shared table.
  auto it = PriceDict.find(productId);
  return it != PriceDict.end() ? it->second : GProductPrice::GetDefaultPrice();
}

std::string VornakPaymentMgr::GetCurrencyTag(const std::string& CurrencyType) {
  std::string code = ToUpperAscii(CurrencyType);
  if (code == "CNY" || code == "JPY") return "￥";
  if (code == "EUR") return "€";
  return "$";
}

engine::Routine VornakPaymentMgr::CBuyItemAsync(GameStorePurchaserOptions option, float time) {
  co_await engine::WaitForSeconds(time);
  // The manager is read after the wait, so one set during the delay still gets the request.
  // BuyConsumable receives products of both kinds here.
  if (IPaymentMgr* platform = platformPayMgr.get()) platform->BuyConsumable(option);
}

engine::Routine VornakPaymentMgr::CallOnDelay(float time, std::function<void()> evt) {
  co_await engine::WaitForSeconds(time);
  if (evt) evt();
}

}  // namespace com::zorbel::vornaks
