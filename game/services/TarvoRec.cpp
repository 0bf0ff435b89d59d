/*
 * Starts the publisher's services from Awake and counts the run in a coroutine that outlasts that
 * call. The static _rec decides which copy is the real one, so it is settled before any service is
 * touched. Later returns to the foreground come back through a handler bound to the application
 * state.
 */
#include "services/TarvoRec.h"

#include <algorithm>
#include <cstdint>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Math.h"
#include "engine/platform/Application.h"
#include "framework/VXAppState.h"
#include "framework/VornaksSystem.h"
#include "framework/XPlayerPrefs.h"
#include "services/VornaksAppRate.h"
#include "services/trackers/VornaksTrackerMgr.h"
#include "services/webview/SimpleWebview.h"
#include "store/GameAdManager.h"
#include "store/GameConsts.h"
#include "store/GameIAPManager.h"

using com::zorbel::vornaks::VornaksAppRate;
using com::zorbel::vornaks::VornaksSystem;
using com::zorbel::vornaks::VXAppState;
using com::zorbel::vornaks::XPlayerPrefs;

TarvoRec* TarvoRec::Instance() {
  if (!_rec) {
    _rec = engine::FindObjectOfType<TarvoRec>();
    if (!_rec) engine::Log::Error("TarvoRecis nothing");
  }
  return _rec.get();
}

void TarvoRec::ShowTarvoAd() {
  auto* trackers = com::zorbel::vornaks::VornaksTrackerMgr::Instance();
  com::zorbel::vornaks::webview::SimpleWebview::ShowWebviewInformation(
      GameConsts::BUNDLE_ID(), trackers ? trackers->GetChannelID() : std::string("tarvo8"),
      engine::Application::platform(), [] {});
}

void TarvoRec::OnGameRefocused() {
  ++count;
  if (count > 1 && !isShownAd && !engine::Application::isEditor()) {
    engine::Log::Info("OnGameRefocused");
    isShownAd = true;
  }
}

void TarvoRec::Awake() {
  if (Instance() != this) {
    engine::Destroy(gameObject());
    return;
  }
  engine::DontDestroyOnLoad(gameObject());
  VornaksSystem::InitAllSystem();
  // The start counter reads and writes this store, so it is initialised before the coroutine
  // starts.
  XPlayerPrefs::Init();
  if (VornaksAppRate* rate = VornaksAppRate::Instance()) rate->Init();
  StartCoroutine(StartCounter());
  if (VXAppState* state = VXAppState::Instance()) {
    state->Initialize();
    // The handler keeps a Ref instead of a bare pointer and tests it on each call, because the
    // binding can outlast this object.
    engine::Ref<TarvoRec> self(this);
    state->BindEvent_OnGameIsFocused(
        [self] {
          if (TarvoRec* rec = self.get()) rec->OnGameRefocused();
        },
        "TarvoRec->OnGameRefocused");
  }
  if (GameAdManager* adverts = GameAdManager::Instance()) adverts->Init();
  Game::Managers::GameIAPManager::Init();
}

engine::Routine TarvoRec::StartCounter() {
  // Checked once, before the delay; a connection that appears during the wait does not count this
  // start.
  if (!engine::Application::internetReachable()) co_return;
  co_await engine::WaitForSeconds(kCountDelay);
  int starts = engine::SaturatingIncrement(XPlayerPrefs::GetInt(kStartTimesKey, 0));
  ShowTarvoAd();
  // Judged on the uncapped number: a stored 3 gives 4 and calls the hook, while a stored 7 gives 8
  // and does not. A stored 100 gives 101, which is cut back to 100 below.
  if (starts > 3 && starts <= 7)
    if (VornaksAppRate* rate = VornaksAppRate::Instance()) rate->ShowRateApp();
  app_start_times = std::min(starts, kMaxStartTimes);
  XPlayerPrefs::SetInt(kStartTimesKey, app_start_times);
  XPlayerPrefs::Save();
  engine::Log::Info("app start times" + std::to_string(app_start_times));
}
