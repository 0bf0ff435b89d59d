/*
 * Both functions write the shared interstitial time; Setup resets it once per object, so repeated
 * calls keep a recorded time.
 */
#include "store/AdsManager.h"

void AdsManager::Setup() {
  if (isSetup) return;
  latestInterstitialTime = engine::DateTime::MinValue();
  isSetup = true;
}

bool AdsManager::ShowInterstitialAds() {
  latestInterstitialTime = engine::DateTime::Now();
  return true;
}
