#include "engine/platform/mobile/AnalyticsSdk.h"

#include <map>

#include "engine/core/RecentList.h"
#include "engine/platform/mobile/Analytics.h"

namespace engine {
namespace {
std::vector<nlohmann::ordered_json>& calls() {
  static std::vector<nlohmann::ordered_json> c;
  return c;
}
std::map<std::string, bool>& started() {
  static std::map<std::string, bool> s;
  return s;
}
// Records a call of a started SDK; calls before the start are ignored.
void Call(const std::string& sdk, const std::string& call, nlohmann::ordered_json arguments) {
  if (AnalyticsSdkLog::Started(sdk)) AnalyticsSdkLog::Record(sdk, call, std::move(arguments));
}
}  // namespace

const std::vector<nlohmann::ordered_json>& AnalyticsSdkLog::Calls() { return calls(); }

void AnalyticsSdkLog::Reset() {
  calls().clear();
  started().clear();
}

void AnalyticsSdkLog::ClearCalls() { calls().clear(); }

bool AnalyticsSdkLog::Started(const std::string& sdk) {
  auto it = started().find(sdk);
  return it != started().end() && it->second;
}

void AnalyticsSdkLog::SetStarted(const std::string& sdk, bool on) { started()[sdk] = on; }

void AnalyticsSdkLog::Record(const std::string& sdk, const std::string& call, nlohmann::ordered_json arguments) {
  nlohmann::ordered_json r = {{"sdk", sdk}, {"call", call}};
  if (arguments.is_object())
    for (auto& [k, v] : arguments.items()) r[k] = v;
  KeepRecent(calls(), r, Analytics::kKept);
  Analytics::Record("analytics_sdk", "analytics_sdk.jsonl", r);
}

AnalyticsOrder AnalyticsOrder::Create(std::string orderId, int64_t total, std::string currency) {
  AnalyticsOrder o;
  o.orderId = std::move(orderId);
  o.total = total;
  o.currency = std::move(currency);
  return o;
}

AnalyticsOrder& AnalyticsOrder::AddItem(std::string id, std::string category, std::string name, int64_t unitPrice,
                                        int amount) {
  items.push_back({std::move(id), std::move(category), std::move(name), unitPrice, amount});
  return *this;
}

nlohmann::ordered_json AnalyticsOrder::ToJson() const {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const Item& i : items)
    list.push_back(
        {{"id", i.id}, {"category", i.category}, {"name", i.name}, {"unitPrice", i.unitPrice}, {"amount", i.amount}});
  return {{"orderId", orderId}, {"total", total}, {"currency", currency}, {"items", list}};
}

void EventAnalyticsSdk::Start(const std::string& appKey, const std::string& channel) {
  AnalyticsSdkLog::SetStarted("td", true);
  AnalyticsSdkLog::Record("td", "start", {{"appKey", appKey}, {"channel", channel}});
}

void EventAnalyticsSdk::RegisterAccount(const std::string& accountId, const std::string& accountType,
                                        const std::string& name) {
  Call("td", "account", {{"accountId", accountId}, {"accountType", accountType}, {"name", name}});
}

void EventAnalyticsSdk::TrackEvent(const std::string& eventId, const std::string& label,
                                   const nlohmann::ordered_json& params) {
  Call("td", "event", {{"eventId", eventId}, {"label", label}, {"params", params}});
}

void EventAnalyticsSdk::OrderPlaced(const std::string& accountId, const AnalyticsOrder& order) {
  Call("td", "order_placed", {{"accountId", accountId}, {"order", order.ToJson()}});
}

void EventAnalyticsSdk::OrderPaid(const std::string& accountId, const std::string& paymentType,
                                  const AnalyticsOrder& order) {
  Call("td", "order_paid", {{"accountId", accountId}, {"paymentType", paymentType}, {"order", order.ToJson()}});
}

void ChargeAnalyticsSdk::Start(const std::string& appId, const std::string& channel, const std::string& version,
                               bool flag) {
  AnalyticsSdkLog::SetStarted("tapdb", true);
  AnalyticsSdkLog::Record("tapdb", "start",
                          {{"appId", appId}, {"channel", channel}, {"version", version}, {"flag", flag}});
}

void ChargeAnalyticsSdk::Stop() {
  Call("tapdb", "stop", nlohmann::ordered_json::object());
  AnalyticsSdkLog::SetStarted("tapdb", false);
}

void ChargeAnalyticsSdk::SetUser(const std::string& userId, const std::string& userType, int sex, int age,
                                 const std::string& name) {
  Call("tapdb", "set_user", {{"userId", userId}, {"userType", userType}, {"sex", sex}, {"age", age}, {"name", name}});
}

void ChargeAnalyticsSdk::SetServer(const std::string& server) { Call("tapdb", "set_server", {{"server", server}}); }

namespace {
nlohmann::ordered_json Charge(const std::string& orderId, const std::string& product, int64_t amount,
                              const std::string& currency, int64_t virtualAmount, const std::string& payment) {
  return {{"orderId", orderId},
          {"product", product},
          {"amount", amount},
          {"currency", currency},
          {"virtualAmount", virtualAmount},
          {"payment", payment}};
}
}  // namespace

void ChargeAnalyticsSdk::ChargeRequest(const std::string& orderId, const std::string& product, int64_t amount,
                                       const std::string& currency, int64_t virtualAmount, const std::string& payment) {
  Call("tapdb", "charge_request", Charge(orderId, product, amount, currency, virtualAmount, payment));
}

void ChargeAnalyticsSdk::ChargeSuccess(const std::string& orderId, const std::string& product, int64_t amount,
                                       const std::string& currency, int64_t virtualAmount, const std::string& payment) {
  Call("tapdb", "charge_success", Charge(orderId, product, amount, currency, virtualAmount, payment));
}

void ChargeAnalyticsSdk::ChargeFail(const std::string& orderId, const std::string& reason) {
  Call("tapdb", "charge_fail", {{"orderId", orderId}, {"reason", reason}});
}

}  // namespace engine
