/*
 * Keeps a product catalogue and runs one purchase at a time through a confirm dialog. Two
 * function-local statics hold the state: C() the products, filled from the catalogue file on first
 * use, and W() the purchase that waits for an answer. Purchasing::Purchase fills W() and builds
 * the dialog, whose buttons lead through Confirm or Cancel to Finish, which clears W(), writes a
 * receipt on success and calls the matching handler. If the dialog vanishes without an answer, the
 * next call of Purchase or purchasing() notices and fails the purchase through DropOrphan.
 */
#include "engine/platform/iap/InAppPurchasing.h"

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/core/Trace.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/DateTime.h"
#include "engine/platform/mobile/Dialog.h"
#include "engine/ui/BackKey.h"
#include "engine/ui/Selectable.h"

namespace engine::iap {
namespace {

constexpr size_t kMaxCatalogBytes = 256 * 1024;
constexpr size_t kMaxReceiptBytes = 4u << 20;

struct CatalogState {
  bool loaded = false;
  std::vector<Product> products;
};

CatalogState& C() {
  static CatalogState state;
  return state;
}

void EnsureLoaded() {
  if (C().loaded) return;
  // Set before loading, because LoadFile calls Add and Add calls back into here. It also means
  // that a file that failed to load is not tried again.
  C().loaded = true;
  Catalog::LoadFile(Application::assetPath() + "/iap/catalog.json");
}

// The flag `active` is kept apart from `dialog` on purpose: active with an empty dialog reference
// is how a purchase whose dialog was destroyed is recognised.
struct Waiting {
  Product product;
  Purchasing::CompleteHandler onComplete;
  Purchasing::FailHandler onFailed;
  Ref<GameObject> dialog;
  bool active = false;
};

Waiting& W() {
  static Waiting waiting;
  return waiting;
}

// A purchase whose dialog went away with its scene is over: it failed as cancelled.
void DropOrphan() {
  Waiting& w = W();
  if (!w.active || w.dialog) return;
  w.active = false;
  auto onFailed = std::move(w.onFailed);
  std::string id = w.product.id;
  // The state is emptied before the handler runs, so the handler may start a new purchase without
  // being told that one is pending. The id is copied out first because this line wipes it.
  w = Waiting{};
  Log::Warning("IAP: the purchase of " + id + " was left unanswered");
  Trace::Emit("iap", {{"product", id}, {"outcome", "failed"}, {"reason", "UserCancelled"}});
  if (onFailed) onFailed(id, PurchaseFailureReason::UserCancelled);
}

// The texts of a catalogue entry's title by language tag (a plain text: one without a tag).
std::map<std::string, std::string> ReadTitles(const nlohmann::json& t) {
  std::map<std::string, std::string> titles;
  if (t.is_string()) titles[""] = t.get<std::string>();
  // Entries whose value is not a string are skipped; a title that is neither a string nor an
  // object gives an empty map.
  if (t.is_object())
    for (auto& [k, v] : t.items())
      if (v.is_string()) titles[k] = v.get<std::string>();
  return titles;
}

// The title in a language: that tag, its primary language, else English, else any.
std::string PickTitle(const std::map<std::string, std::string>& titles, const std::string& tag) {
  // For "zh-Hant" this gives "zh". A tag without a hyphen stays whole, since find returns npos and
  // substr then takes everything.
  std::string primary = tag.substr(0, tag.find('-'));
  for (const std::string& key : {tag, primary, std::string("en"), std::string()})
    if (auto it = titles.find(key); it != titles.end()) return it->second;
  // With none of the four keys present, the first tag in the map's sorted order wins: titles in
  // "fr" and "ja" asked for "de" give the "fr" text.
  return titles.empty() ? std::string() : titles.begin()->second;
}

std::string ReceiptPath() { return Application::persistentDataPath() + "/iap_receipts.jsonl"; }

// Adds one JSON line by reading the whole store, extending the text in memory and writing it back
// in one atomic replacement. A failure is only logged; the purchase still completes.
void RecordReceipt(const Product& p) {
  std::string path = ReceiptPath();
  StoreFile file = ReadStoreFile(path, kMaxReceiptBytes);
  if (file.state == StoreFile::State::Unreadable || file.state == StoreFile::State::TooLarge) {
    // the receipts that could not be read are not written over with this one alone
    LogUnreadableStore("IAP", path, file.problem);
    Log::Error("IAP: cannot record the receipt in " + path);
    return;
  }
  std::string text = std::move(file.content);
  nlohmann::ordered_json line = {{"product", p.id}, {"price", p.price}, {"time", DateTime::Now().ToString()}};
  text += line.dump() + "\n";
  MakeDirectories(Application::persistentDataPath());
  if (!WriteFileAtomic(path, text)) Log::Error("IAP: cannot record the receipt in " + path);
}

// Ends the waiting purchase for both buttons. With nothing waiting it does nothing, so a second
// press cannot record a second receipt.
void Finish(bool completed) {
  Waiting& w = W();
  if (!w.active) return;
  // Moved out and reset before anything else runs: the handlers below work on the local copy and
  // may call Purchase again at once.
  Waiting done = std::move(w);
  w = Waiting{};
  if (GameObject* d = done.dialog.get()) Engine::Destroy(d);
  if (completed) {
    // The receipt is written before the handler is called, so a ReceiptCount inside the handler
    // already includes this purchase if the write succeeded.
    RecordReceipt(done.product);
    Log::Info("IAP: purchase complete: " + done.product.id);
    Trace::Emit("iap", {{"product", done.product.id}, {"outcome", "complete"}});
    if (done.onComplete) done.onComplete(done.product);
  } else {
    Log::Info("IAP: purchase cancelled: " + done.product.id);
    Trace::Emit("iap", {{"product", done.product.id}, {"outcome", "failed"}, {"reason", "UserCancelled"}});
    if (done.onFailed) done.onFailed(done.product.id, PurchaseFailureReason::UserCancelled);
  }
}

}  // namespace

std::string Product::TitleIn(const std::string& tag) const {
  return tag.empty() || titles.empty() ? title : PickTitle(titles, tag);
}

const char* FailureReasonName(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
  }
  return "?";
}

// The pointer aims into the catalogue's vector, so it must not be kept across an Add: a push_back
// may move the elements, and a replacement changes the product it points to.
const Product* Catalog::Find(const std::string& id) {
  EnsureLoaded();
  for (auto& p : C().products)
    if (p.id == id) return &p;
  return nullptr;
}

const std::vector<Product>& Catalog::Products() {
  EnsureLoaded();
  return C().products;
}

void Catalog::Add(Product product) {
  // The file is loaded first, so that a product added in code replaces the file's entry of the
  // same id instead of being overwritten by a later first load.
  EnsureLoaded();
  for (auto& p : C().products)
    if (p.id == product.id) {
      // Replacing in place keeps the product's position in the list.
      p = std::move(product);
      return;
    }
  C().products.push_back(std::move(product));
}

bool Catalog::LoadFile(const std::string& path) {
  // Stops the Add calls below from starting a load of their own. Calling this directly before any
  // other use therefore takes the place of loading the default catalogue.
  C().loaded = true;
  auto text = ReadFileBounded(path, kMaxCatalogBytes);
  // A file that could not be read becomes a null JSON value, which fails the object test below and
  // shares its error path.
  auto j = text ? ParseJson(*text, path) : nlohmann::json();
  if (!j.is_object() || !j.contains("products") || !j["products"].is_array()) {
    Log::Error("IAP: cannot read the catalogue " + path);
    return false;
  }
  for (auto& e : j["products"]) {
    if (!e.is_object() || !e.contains("id") || !e["id"].is_string() || e["id"].get<std::string>().empty()) {
      Log::Warning("IAP: a catalogue entry of " + path + " has no id");
      continue;
    }
    auto titles = e.contains("title") ? ReadTitles(e["title"]) : std::map<std::string, std::string>();
    // `title` is fixed here in the system language at load time; TitleIn chooses again from
    // `titles` when the dialog is shown.
    std::string title = PickTitle(titles, Application::systemLanguageTag());
    std::string price = e.contains("price") && e["price"].is_string() ? e["price"].get<std::string>() : "";
    Add(Product{e["id"].get<std::string>(), std::move(title), std::move(price), std::move(titles)});
  }
  return true;
}

void Purchasing::Purchase(const std::string& productId, CompleteHandler onComplete, FailHandler onFailed) {
  // An abandoned purchase must be cleared before the tests below, or it would count as pending. It
  // also has to precede Find, because its fail handler may change the catalogue and so invalidate
  // the pointer.
  DropOrphan();
  const Product* product = Catalog::Find(productId);
  PurchaseFailureReason reason{};
  bool refused = true;
  if (!product)
    reason = PurchaseFailureReason::ProductUnavailable;
  else if (W().active)
    reason = PurchaseFailureReason::ExistingPurchasePending;
  else
    refused = false;
  if (refused) {
    Log::Warning(std::string("IAP: purchase of ") + productId + " refused: " + FailureReasonName(reason));
    Trace::Emit("iap", {{"product", productId}, {"outcome", "failed"}, {"reason", FailureReasonName(reason)}});
    if (onFailed) onFailed(productId, reason);
    return;
  }
  Waiting& w = W();
  // A copy, so that the receipt and the handlers do not depend on the catalogue staying unchanged
  // while the dialog is open.
  w.product = *product;
  w.onComplete = std::move(onComplete);
  w.onFailed = std::move(onFailed);
  w.active = true;

  GameObject* root = ServiceDialog::MakeOverlay("IapDialog", 950);
  w.dialog = root;
  constexpr Vector2 kSize{900, 620};
  DialogCard card{"Panel", DialogKind::Purchase, {0, 0},
                  kSize,   "IapHeading",         ServiceDialog::Word(DialogWord::PurchaseHeading),
                  nullptr};
  Transform* panel = ServiceDialog::Card(root->transform(), card)->transform();
  ServiceDialog::Label(panel, "IapTitle", product->TitleIn(ServiceDialog::Language()), {0, 100}, {780, 110}, 50,
                       DialogLabelRole::Body);
  ServiceDialog::Label(panel, "IapPrice", product->price, {0, -10}, {780, 90}, 60, DialogLabelRole::Figure);
  ServiceDialog::Action(panel, "IapOK", ServiceDialog::Word(DialogWord::PurchaseConfirm), {-200, -180}, {340, 120},
                        DialogButtonRole::Confirm, [] { Confirm(); });
  ServiceDialog::Action(panel, "IapCancel", ServiceDialog::Word(DialogWord::Cancel), {200, -180}, {340, 120},
                        DialogButtonRole::Dismiss, [] { Cancel(); })
      ->gameObject()
      ->AddComponent<BackKey>();
  Log::Info("IAP: confirm the purchase of " + product->id);
  Trace::Emit("iap", {{"product", product->id}, {"outcome", "confirm"}, {"price", product->price}});
}

bool Purchasing::purchasing() {
  // Even this query can run a fail handler, when it finds that the dialog has gone.
  DropOrphan();
  return W().active;
}

void Purchasing::Confirm() { Finish(true); }
void Purchasing::Cancel() { Finish(false); }

int Purchasing::ReceiptCount(const std::string& productId) {
  StoreFile file = ReadStoreFile(ReceiptPath(), kMaxReceiptBytes);
  // A store in any state other than Read counts as no receipts.
  if (file.state != StoreFile::State::Read) return 0;
  std::istringstream in(file.content);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    auto j = ParseJson(line, ReceiptPath());
    // Lines that are not objects or that name another product are passed over.
    if (j.is_object() && j.contains("product") && j["product"] == productId) ++n;
  }
  return n;
}

void IAPButton::Awake() {
  if (auto* button = gameObject()->GetComponent<Button>())
    button->onClick.Connect(this, [this] { Buy(); });
  else
    Log::Warning("IAPButton on " + gameObject()->name + " has no Button");
  if (const Product* p = Catalog::Find(productId)) {
    if (titleText) titleText->text = p->title;
    if (priceText) priceText->text = p->price;
  } else {
    Log::Warning("IAPButton: no product " + productId + " in the catalogue");
  }
}

void IAPButton::Buy() {
  // The answer may come after the button was destroyed, so the handlers hold a Ref and test it
  // instead of capturing a bare `this`. The purchase itself still finishes; only the signal is
  // left out.
  Ref<IAPButton> self(this);
  Purchasing::Purchase(
      productId,
      [self](const Product& p) {
        if (self) self->onPurchaseComplete.Invoke(p);
      },
      [self](const std::string& id, PurchaseFailureReason reason) {
        if (self) self->onPurchaseFailed.Invoke(id, reason);
      });
}

}  // namespace engine::iap
