#include "framework/GameEventMgr.h"

#include <iterator>

namespace com::zorbel::vornaks {
namespace {
constexpr size_t kInitialCapacity = 50;
}

std::string EventKeyName(TGlobalEvents key) {
  switch (key) {
    case TGlobalEvents::PAUSE_GAME: return "PAUSE_GAME";
    case TGlobalEvents::LIVE_GAME: return "LIVE_GAME";
    case TGlobalEvents::APP_ISBACKGROUND: return "APP_ISBACKGROUND";
    case TGlobalEvents::APP_ISFOCUS: return "APP_ISFOCUS";
    case TGlobalEvents::UI_LOCALIZE: return "UI_LOCALIZE";
    case TGlobalEvents::RECORD_PURCHASE_REQUEST: return "RECORD_PURCHASE_REQUEST";
    case TGlobalEvents::RECORD_PURCHASE_PURCHASE_SUCCESS: return "RECORD_PURCHASE_PURCHASE_SUCCESS";
    case TGlobalEvents::RECORD_PURCHASE_PURCHASE_FAIL: return "RECORD_PURCHASE_PURCHASE_FAIL";
    case TGlobalEvents::RECORD_PURCHASE_PURCHASE_SUCCESSONLY: return "RECORD_PURCHASE_PURCHASE_SUCCESSONLY";
  }
  return std::to_string(static_cast<int32_t>(key));
}

GameEventMgr::GameEventMgr() { mAllListenerMap.reserve(kInitialCapacity); }

// ---- the listener list ----

bool GameEventMgr::ListenerWrap::Add(const OnEvent& fun) {
  created_ = true;
  for (auto n = head_; n; n = n->next)
    if (n->fun == fun) return false;
  auto node = std::make_shared<Node>(Node{fun, nullptr, {}});
  if (auto last = tail_.lock()) {
    node->prev = last;
    last->next = node;
  } else {
    head_ = node;
  }
  tail_ = node;
  return true;
}

void GameEventMgr::ListenerWrap::Remove(const OnEvent& fun) {
  for (auto n = head_; n; n = n->next) {
    if (!(n->fun == fun)) continue;
    auto prev = n->prev.lock();
    if (prev)
      prev->next = n->next;
    else
      head_ = n->next;
    if (n->next)
      n->next->prev = prev;
    else
      tail_ = prev;
    n->next.reset();  // a removed node has no successor, so a running Fire goes on from its memory
    n->prev.reset();
    return;
  }
}

bool GameEventMgr::ListenerWrap::Fire(int32_t key, const EventParams& param) {
  if (!created_) return false;
  // A listener may remove itself or a later one, or add one, while it runs: continue with the
  // node's successor at that moment, or with the successor it had before the call.
  for (auto node = head_; node;) {
    auto remembered = node->next;
    OnEvent fun = node->fun;
    fun(key, param);
    node = node->next ? node->next : remembered;
  }
  return true;
}

// ---- the bus ----

bool GameEventMgr::SubscribeCombined(int32_t combined, const OnEvent& fun) {
  auto& wrap = mAllListenerMap[combined];
  if (!wrap) wrap = std::make_shared<ListenerWrap>();
  return wrap->Add(fun);
}

void GameEventMgr::UnsubscribeCombined(int32_t combined, const OnEvent& fun) {
  auto it = mAllListenerMap.find(combined);
  if (it != mAllListenerMap.end()) it->second->Remove(fun);
}

bool GameEventMgr::SendCombined(int32_t combined, const EventParams& param) {
  auto it = mAllListenerMap.find(combined);
  if (it == mAllListenerMap.end()) return false;
  std::shared_ptr<ListenerWrap> wrap = it->second;  // alive even if a listener cleans the map up
  return wrap->Fire(combined, param);
}

void GameEventMgr::CleanUp(TEventLayer::LayerEnum layer) {
  int64_t low = static_cast<int64_t>(Combine(0, layer));
  int64_t high = low + TEventLayer::maxEventCount;
  std::erase_if(mAllListenerMap, [&](const auto& entry) { return entry.first >= low && entry.first <= high; });
}

void GameEventMgr::CleanUpAll() {
  mAllListenerMap = {};
  mAllListenerMap.reserve(kInitialCapacity);
}

}  // namespace com::zorbel::vornaks
