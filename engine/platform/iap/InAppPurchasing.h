#pragma once
// The engine's in-app purchase package, as it stands in on this platform.
//
// Products (id, title, price) come from the catalogue ASSET_DIR/iap/catalog.json, or are added in
// code. A purchase shows a confirm dialog over the scene ("IapDialog": the product's title and
// price, an OK button "IapOK" and a cancel button "IapCancel"). OK completes the purchase: the
// purchase is recorded in DATA_DIR/iap_receipts.jsonl, logged, traced ("iap") and the caller's
// completion runs. Cancel, a second purchase while one is waiting, an unknown product or a scene
// change that removes the dialog fail the purchase with a reason. No money moves anywhere.
//
// IAPButton is the purchase button: placed on an object with a Button, a click buys its product;
// it writes the product's title and price into its labels when it wakes.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/ui/Signal.h"
#include "engine/ui/Text.h"

namespace engine::iap {

/// A product of the catalogue.
struct Product {
  std::string id;
  /// What the store shows as its name (the game may treat it as a text key).
  std::string title;
  /// The price as shown ("¥120").
  std::string price;
  /// The title by language tag, as the catalogue gives it ("" for a title without a tag).
  std::map<std::string, std::string> titles;
  /// The title in a language ("ja", "zh-Hant"; its primary language, else English); `title`
  /// for an empty tag or a product without titles by language.
  [[nodiscard]] std::string TitleIn(const std::string& tag) const;
};

/// Why a purchase did not complete.
enum class PurchaseFailureReason { UserCancelled, ExistingPurchasePending, ProductUnavailable };

/// The reason's name ("UserCancelled", ...).
[[nodiscard]] const char* FailureReasonName(PurchaseFailureReason reason);

/// The products on sale.
class Catalog {
 public:
  /// The product of that id (null when unknown). The catalogue file is read on first use.
  [[nodiscard]] static const Product* Find(const std::string& id);
  /// Every product, in catalogue order.
  [[nodiscard]] static const std::vector<Product>& Products();
  /// Adds or replaces a product.
  static void Add(Product product);
  /// Reads the products of a catalogue file ({"products": [{"id", "title", "price"}]}); false
  /// (logged) when it cannot be read.
  static bool LoadFile(const std::string& path);
};

/// Purchases.
class Purchasing {
 public:
  using CompleteHandler = std::function<void(const Product&)>;
  using FailHandler = std::function<void(const std::string& productId, PurchaseFailureReason)>;
  /// Starts a purchase: shows the confirm dialog. Fails at once (without touching a waiting
  /// purchase) for an unknown product or while another purchase waits.
  static void Purchase(const std::string& productId, CompleteHandler onComplete, FailHandler onFailed);
  /// Whether a purchase waits for the player's answer.
  [[nodiscard]] static bool purchasing();
  /// The OK button: completes the waiting purchase.
  static void Confirm();
  /// The cancel button: fails the waiting purchase with UserCancelled.
  static void Cancel();
  /// Completed purchases of a product recorded on this device.
  [[nodiscard]] static int ReceiptCount(const std::string& productId);
};

/// A purchase button.
class IAPButton : public Component {
 public:
  /// The product it buys.
  std::string productId;
  /// Labels it fills with the product's title and price (may be empty).
  Ref<Text> titleText;
  Ref<Text> priceText;
  /// Raised when a purchase of this button completes.
  Signal<const Product&> onPurchaseComplete;
  /// Raised when it fails.
  Signal<const std::string&, PurchaseFailureReason> onPurchaseFailed;

  /// Connects to the Button of its object and fills the labels.
  void Awake() override;
  /// Buys the product (what a click does).
  void Buy();
};

}  // namespace engine::iap
