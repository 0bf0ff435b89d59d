#include "engine/platform/iap/InAppPurchasing.h"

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
  C().loaded = true;
  Catalog::LoadFile(Application::assetPath() + "/iap/catalog.json");
}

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
  w = Waiting{};
  Log::Warning("IAP: the purchase of " + id + " was left unanswered");
  Trace::Emit("iap", {{"product", id}, {"outcome", "failed"}, {"reason", "UserCancelled"}});
  if (onFailed) onFailed(id, PurchaseFailureReason::UserCancelled);
}

// The title of a catalogue entry: a text, or texts by language tag (the device's language, its
// primary language, else English, else the first).
std::string ReadTitle(const nlohmann::json& t) {
  if (t.is_string()) return t.get<std::string>();
  if (!t.is_object() || t.empty()) return {};
  const std::string& tag = Application::systemLanguageTag();
  std::string primary = tag.substr(0, tag.find('-'));
  for (const std::string& key : {tag, primary, std::string("en")})
    if (auto it = t.find(key); it != t.end() && it->is_string()) return it->get<std::string>();
  for (auto& [k, v] : t.items())
    if (v.is_string()) return v.get<std::string>();
  return {};
}

std::string ReceiptPath() { return Application::persistentDataPath() + "/iap_receipts.jsonl"; }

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

void Finish(bool completed) {
  Waiting& w = W();
  if (!w.active) return;
  Waiting done = std::move(w);
  w = Waiting{};
  if (GameObject* d = done.dialog.get()) Engine::Destroy(d);
  if (completed) {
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

const char* FailureReasonName(PurchaseFailureReason reason) {
  switch (reason) {
    case PurchaseFailureReason::UserCancelled: return "UserCancelled";
    case PurchaseFailureReason::ExistingPurchasePending: return "ExistingPurchasePending";
    case PurchaseFailureReason::ProductUnavailable: return "ProductUnavailable";
  }
  return "?";
}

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
  EnsureLoaded();
  for (auto& p : C().products)
    if (p.id == product.id) {
      p = std::move(product);
      return;
    }
  C().products.push_back(std::move(product));
}

bool Catalog::LoadFile(const std::string& path) {
  C().loaded = true;
  auto text = ReadFileBounded(path, kMaxCatalogBytes);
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
    Product p{e["id"].get<std::string>(), e.contains("title") ? ReadTitle(e["title"]) : std::string(),
              e.contains("price") && e["price"].is_string() ? e["price"].get<std::string>() : std::string()};
    Add(std::move(p));
  }
  return true;
}

void Purchasing::Purchase(const std::string& productId, CompleteHandler onComplete, FailHandler onFailed) {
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
  w.product = *product;
  w.onComplete = std::move(onComplete);
  w.onFailed = std::move(onFailed);
  w.active = true;

  GameObject* root = ServiceDialog::MakeOverlay("IapDialog", 950);
  w.dialog = root;
  Transform* panel = ServiceDialog::MakePanel(root->transform(), "Panel", {0, 0}, {860, 560})->transform();
  ServiceDialog::MakeLabel(panel, "IapTitle", product->title, {0, 160}, {800, 100}, 50, nullptr);
  ServiceDialog::MakeLabel(panel, "IapPrice", product->price, {0, 40}, {800, 90}, 56, nullptr);
  ServiceDialog::MakeButton(panel, "IapOK", "OK", {-190, -160}, {320, 120}, nullptr, [] { Confirm(); });
  ServiceDialog::MakeButton(panel, "IapCancel", "Cancel", {190, -160}, {320, 120}, nullptr, [] { Cancel(); });
  Log::Info("IAP: confirm the purchase of " + product->id);
  Trace::Emit("iap", {{"product", product->id}, {"outcome", "confirm"}, {"price", product->price}});
}

bool Purchasing::purchasing() {
  DropOrphan();
  return W().active;
}

void Purchasing::Confirm() { Finish(true); }
void Purchasing::Cancel() { Finish(false); }

int Purchasing::ReceiptCount(const std::string& productId) {
  StoreFile file = ReadStoreFile(ReceiptPath(), kMaxReceiptBytes);
  if (file.state != StoreFile::State::Read) return 0;
  std::istringstream in(file.content);
  std::string line;
  int n = 0;
  while (std::getline(in, line)) {
    auto j = ParseJson(line, ReceiptPath());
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
