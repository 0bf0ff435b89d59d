#include "engine/platform/java/SimulatedPayment.h"

#include <cstdio>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Engine.h"
#include "engine/core/Json.h"
#include "engine/core/Log.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/platform/java/Java.h"
#include "engine/platform/java/SimulatedDevice.h"
#include "engine/platform/mobile/Dialog.h"
#include "engine/ui/BackKey.h"

namespace engine::java {
namespace {

constexpr const char* kInventoryFile = "vornaks_payment_inventory.json";
constexpr const char* kPriceFile = "vornaks_payment_prices.json";
constexpr size_t kMaxFileBytes = 1u << 20;

// One order as the game sends it: "id,name,desc,true|false," (the trailing comma optional).
struct Order {
  std::string productId;
  std::string name;
  bool consumable = true;
};

std::optional<Order> ReadOrder(const std::string& text) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (size_t comma; (comma = text.find(',', start)) != std::string::npos; start = comma + 1)
    fields.push_back(text.substr(start, comma - start));
  fields.push_back(text.substr(start));
  if (fields.size() < 4 || fields[0].empty() || (fields[3] != "true" && fields[3] != "false")) return std::nullopt;
  return Order{fields[0], fields[1].empty() ? fields[0] : fields[1], fields[3] == "true"};
}

// What the plug-in keeps: the device's inventory of non-consumable products, the order counter,
// the open payment sheet.
struct PaymentState {
  std::string loadedFrom;
  std::map<std::string, bool> owned;
  long long nextOrder = 1;
  // The inventory file could not be read: it is left as it is (not written over).
  bool unreadable = false;
  bool sandbox = false;
  JavaObject bridge;
  struct Pending {
    std::string orderId;
    Order order;
  };
  std::optional<Pending> pending;
  Ref<GameObject> sheet;

  std::string InventoryPath() const { return Application::persistentDataPath() + "/" + kInventoryFile; }

  // The inventory of the data directory in use (read again when the directory changed).
  void Load() {
    if (loadedFrom == Application::persistentDataPath()) return;
    loadedFrom = Application::persistentDataPath();
    owned.clear();
    nextOrder = 1;
    unreadable = false;
    StoreFile file = ReadStoreFile(InventoryPath(), kMaxFileBytes);
    if (file.state == StoreFile::State::Missing) return;
    if (file.state == StoreFile::State::Unreadable) {
      LogUnreadableStore("[HostBridge]", InventoryPath(), file.problem);
      unreadable = true;
      return;
    }
    auto doc =
        file.state == StoreFile::State::Read ? ParseJson(file.content, InventoryPath()) : nlohmann::json();
    if (!doc.is_object()) {
      unreadable = !SetDamagedStoreAside("[HostBridge]", InventoryPath(),
                                         file.state == StoreFile::State::Read ? "not a JSON object" : file.problem);
      return;
    }
    if (auto it = doc.find("owned"); it != doc.end() && it->is_array())
      for (const auto& id : *it)
        if (id.is_string()) owned[id.get<std::string>()] = true;
    if (auto it = doc.find("nextOrder"); it != doc.end() && it->is_number_integer() && it->get<long long>() > 0)
      nextOrder = it->get<long long>();
  }

  bool Save() {
    Load();
    if (unreadable) return false;
    nlohmann::json doc = {{"owned", nlohmann::json::array()}, {"nextOrder", nextOrder}};
    for (const auto& [id, has] : owned)
      if (has) doc["owned"].push_back(id);
    MakeDirectories(Application::persistentDataPath());
    return WriteFileAtomic(InventoryPath(), doc.dump(2) + "\n");
  }

  std::string NewOrderId() {
    Load();
    char text[32];
    std::snprintf(text, sizeof text, "VXPAY%08lld", nextOrder++);
    return text;
  }
};

// The reported prices: the packed price file, re-written compactly; "{}" when it does not read.
nlohmann::json PriceTable() {
  std::string path = Application::assetPath() + "/android/" + kPriceFile;
  auto text = ReadFileBounded(path, kMaxFileBytes);
  auto doc = text ? ParseJson(*text, path) : nlohmann::json();
  if (!doc.is_object()) return nlohmann::json::object();
  return doc;
}

std::string PriceOf(const std::string& productId) {
  nlohmann::json prices = PriceTable();
  auto it = prices.find(productId);
  if (it == prices.end() || !it->is_object()) return "0";
  auto price = it->find("Price");
  return price != it->end() && price->is_string() ? price->get<std::string>() : "0";
}

void Answer(const char* method, const std::string& text) { SendMessageToGame(kPaymentReceiverName, method, text); }

void CloseSheet(PaymentState& s, bool confirmed) {
  if (!s.pending) return;
  PaymentState::Pending p = std::move(*s.pending);
  s.pending.reset();
  if (GameObject* sheet = s.sheet.get()) Destroy(sheet);
  s.sheet = nullptr;
  if (confirmed && !p.order.consumable) {
    s.owned[p.order.productId] = true;
    if (!s.Save()) Log::Error("[HostBridge] cannot write the payment inventory");
  }
  Log::Info(std::string("[HostBridge] payment ") + (confirmed ? "confirmed: " : "cancelled: ") + p.orderId);
  Answer("OnProcessPurchaseCallback", p.order.productId + "," + (confirmed ? "9000" : "6001") + "," + p.orderId);
}

// The payment sheet over the game: the product, its price, confirm and cancel. It is kept across
// scene loads, so that an open payment always ends with an answer.
void ShowSheet(const std::shared_ptr<PaymentState>& state, const std::string& price) {
  const PaymentState::Pending& p = *state->pending;
  auto font = Font::Get(FontFace::SC);
  GameObject* root = ServiceDialog::MakeOverlay(kPaymentSheetName, 2000);
  if (!root) return;
  DontDestroyOnLoad(root);
  GameObject* panel = ServiceDialog::MakePanel(root->transform(), "Panel", {0, -520}, {1000, 760});
  ServiceDialog::MakeLabel(panel->transform(), "Title", "收银台", {0, 280}, {900, 90}, 56, font);
  ServiceDialog::MakeLabel(panel->transform(), "Product", p.order.name, {0, 160}, {900, 80}, 44, font);
  ServiceDialog::MakeLabel(panel->transform(), "Price", "￥" + price, {0, 60}, {900, 90}, 64, font);
  ServiceDialog::MakeLabel(panel->transform(), "Order", p.orderId, {0, -40}, {900, 60}, 30, font);
  std::weak_ptr<PaymentState> weak = state;
  ServiceDialog::MakeButton(panel->transform(), "PaySheetConfirm", "确认支付", {0, -160}, {800, 110}, font, [weak] {
    if (auto s = weak.lock()) CloseSheet(*s, true);
  });
  ServiceDialog::MakeButton(panel->transform(), "PaySheetCancel", "取消", {0, -290}, {800, 110}, font,
                            [weak] {
                              if (auto s = weak.lock()) CloseSheet(*s, false);
                            })
      ->gameObject()
      ->AddComponent<BackKey>();
  state->sheet = root;
}

Result<Value> Logged(const std::string& what) {
  Log::Info("[HostBridge] " + what);
  return Value();
}

}  // namespace

void RegisterSimulatedPayment() {
  auto state = std::make_shared<PaymentState>();
  auto p = std::make_shared<Plugin>(kPaymentBridgeClassName);
  p->Static("GetInstance",
            [state](const Call&) -> Result<Value> {
              if (state->bridge.isNull()) state->bridge = JavaObject::Make(kPaymentBridgeClassName);
              return Value(state->bridge);
            })
      .Instance("InitPlugin", [](const Call&) { return Logged("payment plug-in initialised"); })
      .Instance("SetEnvironment", [](const Call&) { return Logged("payment environment set"); })
      .Instance("Login",
                [](const Call&) -> Result<Value> {
                  Answer("OnLoginComplete", "android" + SimulatedAndroidId());
                  return Value();
                })
      .Instance("GetNetworkAndIMEI",
                [](const Call&) -> Result<Value> { return Value(Application::internetReachable()); })
      .Instance("ShowAlartDialog",
                [](const Call& c) -> Result<Value> {
                  auto title = c.StringArg(0);
                  auto desc = c.StringArg(1);
                  if (!title || !desc) return c.BadArgument("expects (String, String)");
                  return Logged("alert dialog: " + *title + " / " + *desc);
                })
      .Instance("PurchaseItem",
                [state](const Call& c) -> Result<Value> {
                  auto text = c.StringArg(0);
                  if (!text) return c.BadArgument("expects (String)");
                  auto order = ReadOrder(*text);
                  if (!order) {
                    Answer("OnPurchaseFailedCallback", "bad order: " + *text);
                    return Value();
                  }
                  if (state->pending && !state->sheet) state->pending.reset();  // left from an earlier run
                  if (state->pending) {
                    Answer("OnPurchaseFailedCallback", "a payment is already open: " + state->pending->orderId);
                    return Value();
                  }
                  std::string price = PriceOf(order->productId);
                  state->pending = PaymentState::Pending{state->NewOrderId(), *order};
                  Answer("OnRequestPurchaseCallback",
                         state->pending->orderId + "," + order->productId + "," + price + ",alipay");
                  ShowSheet(state, price);
                  return Value();
                })
      .Instance("RestorePurchase",
                [state](const Call&) -> Result<Value> {
                  state->Load();
                  nlohmann::ordered_json owned = nlohmann::ordered_json::object();
                  for (const auto& [id, has] : state->owned) owned[id] = has ? "true" : "false";
                  Answer("OnRestoreCallback", owned.dump());
                  return Value();
                })
      .Instance("SaveInventory",
                [state](const Call&) -> Result<Value> {
                  if (!state->Save()) return Failure{"java.io.IOException: cannot write " + state->InventoryPath()};
                  return Value();
                })
      .Instance("GetPriceTable",
                [](const Call&) -> Result<Value> {
                  Answer("OnPriceGetCallback", PriceTable().dump());
                  return Value();
                })
      .Instance(
          "ReadTextFileFromAssets",
          [](const Call& c) -> Result<Value> {
            auto name = c.StringArg(0);
            if (!name) return c.BadArgument("expects (String)");
            auto text =
                JavaClass(kDeviceUtilsClassName).CallStatic<std::string>("readTextFileFromAssets", JavaObject(), *name);
            if (!text) return Failure{text.error()};
            return Value(text.value());
          })
      .Instance("EnablePaymentSandbox", [state](const Call& c) -> Result<Value> {
        auto flag = c.BoolArg(0);
        if (!flag) return c.BadArgument("expects (boolean)");
        state->sandbox = *flag;
        return Logged(std::string("payment sandbox ") + (*flag ? "on" : "off"));
      });
  RegisterPlugin(p);
}

}  // namespace engine::java
