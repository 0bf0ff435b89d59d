/*
 * Drives an adapter through load, show and reload with `status` as the gate: Load is refused while
 * an advert is being prepared or is ready, and ShowAds needs Prepared. The usual round is
 * OnInitialized, OnLoaded, ShowAds, OnClosed, and OnClosed starts the next load itself. Setup
 * leaves `status` alone, so Load does nothing until the adapter or OnInitialized has moved it on
 * from NotSetup.
 */
#include "store/AdsBase.h"

#include "engine/core/Log.h"

using engine::Debug;

const char* ToString(AdsNetworkType v) {
  switch (v) {
    case AdsNetworkType::None: return "None";
    case AdsNetworkType::Admob: return "Admob";
    case AdsNetworkType::Host: return "Host";
    case AdsNetworkType::Pangle: return "Pangle";
  }
  return "?";
}

const char* ToString(AdsFormatType v) {
  switch (v) {
    case AdsFormatType::Reward: return "Reward";
    case AdsFormatType::Interstitial: return "Interstitial";
    case AdsFormatType::Native: return "Native";
  }
  return "?";
}

const char* ToString(AdsStatusType v) {
  switch (v) {
    case AdsStatusType::NotSetup: return "NotSetup";
    case AdsStatusType::Setup: return "Setup";
    case AdsStatusType::Preparing: return "Preparing";
    case AdsStatusType::Prepared: return "Prepared";
    case AdsStatusType::Showing: return "Showing";
    case AdsStatusType::Closed: return "Closed";
  }
  return "?";
}

const char* ToString(AdsResultType v) {
  switch (v) {
    case AdsResultType::None: return "None";
    case AdsResultType::Success: return "Success";
    case AdsResultType::Fails: return "Fails";
  }
  return "?";
}

void AdsBase::Setup() {
  if (isSetup) return;
  Debug::Log(std::string("AdsBase.Setup: ") + ToString(networkType));
  SetupInner();
  isSetup = true;
}

void AdsBase::Load() {
  if (status != AdsStatusType::Setup && status != AdsStatusType::Showing && status != AdsStatusType::Closed) return;
  // Set before LoadInner, so that an adapter that calls OnLoaded from inside it ends in Prepared
  // instead of being put back to Preparing.
  status = AdsStatusType::Preparing;
  LoadInner();
}

bool AdsBase::ShowAds() {
  Debug::Log(std::string("ShowAds: ") + ToString(networkType) + ", " + ToString(status));
  if (status == AdsStatusType::Prepared && ShowInner()) {
    // Written after ShowInner returns, so an adapter has to report OnClosed later, not from inside
    // ShowInner. A refusal leaves the status at Prepared, and a later ShowAds tries again.
    status = AdsStatusType::Showing;
    latestResult = AdsResultType::None;
    return true;
  }
  return false;
}

void AdsBase::OnInitialized() {
  Debug::Log(std::string("Ads Initialized: ") + ToString(networkType));
  status = AdsStatusType::Preparing;
  LoadInner();
}

void AdsBase::OnLoaded() {
  Debug::Log(std::string("OnLoaded completed: ") + ToString(networkType));
  status = AdsStatusType::Prepared;
}

void AdsBase::OnClosed() {
  Debug::Log(std::string("OnClosed: ") + ToString(networkType) + ", result: " + ToString(latestResult));
  status = AdsStatusType::Preparing;
  latestResult = AdsResultType::Success;
  LoadInner();
}
