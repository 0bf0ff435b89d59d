#pragma once
// The base of an advert-network adapter: its load and show state machine. A concrete adapter
// overrides the three inner operations and calls the notifications when its network reports.
#include <cstdint>

#include "engine/core/GameObject.h"

/// Advert networks.
enum class AdsNetworkType : int32_t { None = -1, Admob = 0, Host = 1, Pangle = 2 };
/// Advert formats.
enum class AdsFormatType : int32_t { Reward = 0, Interstitial = 1, Native = 2 };
/// Where an adapter is in its load and show cycle.
enum class AdsStatusType : int32_t { NotSetup = 0, Setup = 1, Preparing = 2, Prepared = 3, Showing = 4, Closed = 5 };
/// How the last advert ended.
enum class AdsResultType : int32_t { None = 0, Success = 1, Fails = 2 };

/// The names the log uses ("Admob", "Prepared", ...).
[[nodiscard]] const char* ToString(AdsNetworkType v);
[[nodiscard]] const char* ToString(AdsFormatType v);
[[nodiscard]] const char* ToString(AdsStatusType v);
[[nodiscard]] const char* ToString(AdsResultType v);

/// Base of an advert-network adapter.
class AdsBase : public engine::Component {
 public:
  AdsNetworkType networkType = AdsNetworkType::None;
  AdsFormatType formatType = AdsFormatType::Reward;
  AdsStatusType status = AdsStatusType::NotSetup;
  AdsResultType latestResult = AdsResultType::None;
  bool isSetup = false;

  /// On the first call: logs, runs SetupInner and marks the adapter set up.
  void Setup();
  /// From Setup, Showing or Closed: Preparing, and LoadInner. Otherwise nothing.
  void Load();
  /// Shows a prepared advert; true when ShowInner accepted it (then Showing).
  bool ShowAds();
  /// The network is ready: Preparing, and the first load.
  void OnInitialized();
  /// An advert has loaded: Prepared.
  void OnLoaded();
  /// The shown advert closed: Preparing, result Success, and the next load.
  void OnClosed();

 protected:
  virtual void SetupInner() {}
  virtual void LoadInner() {}
  virtual bool ShowInner() { return true; }
};
