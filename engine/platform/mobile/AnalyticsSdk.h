#pragma once
// Stand-ins of the two analytics SDKs the publisher's trackers drive on a device. Nothing is
// sent anywhere: every call is recorded as {"sdk": "td"|"tapdb", "call": NAME, ...arguments},
// traced (type "analytics_sdk"), appended as a JSON line to DATA_DIR/analytics_sdk.jsonl and kept
// in memory for tests. Like the real SDKs, each ignores every call until it has been started (and
// the second one again once stopped). The SDKs report nothing back.
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace engine {

/// The record of every analytics SDK call of this run.
class AnalyticsSdkLog {
 public:
  /// Every call of this run, oldest first.
  [[nodiscard]] static const std::vector<nlohmann::ordered_json>& Calls();
  /// Forgets the calls of this run and which SDKs were started (a new run, in tests).
  static void Reset();
  /// Forgets the recorded calls only; started SDKs keep running (tests).
  static void ClearCalls();
  /// Records one call of an SDK.
  static void Record(const std::string& sdk, const std::string& call, nlohmann::ordered_json arguments);
  /// Whether an SDK ("td", "tapdb") has been started (and not stopped).
  [[nodiscard]] static bool Started(const std::string& sdk);
  /// Marks an SDK started or stopped.
  static void SetStarted(const std::string& sdk, bool started);
};

/// An order of the first SDK: totals and prices in hundredths of the currency's main unit.
struct AnalyticsOrder {
  struct Item {
    std::string id, category, name;
    int64_t unitPrice = 0;
    int amount = 0;
  };
  std::string orderId;
  int64_t total = 0;
  std::string currency;
  std::vector<Item> items;
  /// Makes an order with its identifier, total and currency code.
  static AnalyticsOrder Create(std::string orderId, int64_t total, std::string currency);
  /// Adds an item.
  AnalyticsOrder& AddItem(std::string id, std::string category, std::string name, int64_t unitPrice, int amount);
  /// The order as recorded.
  [[nodiscard]] nlohmann::ordered_json ToJson() const;
};

/// The first analytics SDK: accounts, events with parameters and orders (sdk "td").
class EventAnalyticsSdk {
 public:
  /// Starts the SDK with an application key and a channel.
  static void Start(const std::string& appKey, const std::string& channel);
  /// Registers an account of a type with a name.
  static void RegisterAccount(const std::string& accountId, const std::string& accountType, const std::string& name);
  /// Tracks an event with a label and parameters.
  static void TrackEvent(const std::string& eventId, const std::string& label, const nlohmann::ordered_json& params);
  /// Reports an order as placed for an account.
  static void OrderPlaced(const std::string& accountId, const AnalyticsOrder& order);
  /// Reports an order as paid for an account with a payment type.
  static void OrderPaid(const std::string& accountId, const std::string& paymentType, const AnalyticsOrder& order);
};

/// The second analytics SDK: users, servers and charges (sdk "tapdb").
class ChargeAnalyticsSdk {
 public:
  /// Starts the SDK.
  static void Start(const std::string& appId, const std::string& channel, const std::string& version, bool flag);
  /// Stops the SDK.
  static void Stop();
  /// Sets the user: identifier, user type, sex and age values, name.
  static void SetUser(const std::string& userId, const std::string& userType, int sex, int age,
                      const std::string& name);
  /// Sets the server text.
  static void SetServer(const std::string& server);
  /// A charge was requested (amount in hundredths).
  static void ChargeRequest(const std::string& orderId, const std::string& product, int64_t amount,
                            const std::string& currency, int64_t virtualAmount, const std::string& payment);
  /// A charge succeeded without a request having been reported.
  static void ChargeSuccess(const std::string& orderId, const std::string& product, int64_t amount,
                            const std::string& currency, int64_t virtualAmount, const std::string& payment);
  /// A charge failed for a reason.
  static void ChargeFail(const std::string& orderId, const std::string& reason);
};

}  // namespace engine
