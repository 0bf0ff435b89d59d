/*
 * Holds two ordered lists of named actions and runs one of them when focus changes while the
 * application counts as paused. The pause callback just records its flag; the focus callback
 * decides and sends a bus event, which reaches the listeners subscribed in Awake, and these run
 * the bound actions. OnDestroy ends the subscriptions and empties both lists.
 */
#include "framework/VXAppState.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace com::zorbel::vornaks {
namespace {
// Searches linearly and replaces in place, so rebinding a name does not change when its action
// runs relative to the others.
void Bind(VXAppState::NamedActions& map, std::function<void()> action, const std::string& name) {
  for (auto& [n, a] : map)
    if (n == name) {
      a = std::move(action);
      return;
    }
  map.emplace_back(name, std::move(action));
}

void RunAll(const VXAppState::NamedActions& map) {
  auto actions = map;  // an action may bind or unbind while the others wait
  for (auto& [name, action] : actions)
    if (action) action();
}
}  // namespace

void VXAppState::BindEvent_OnGameInBackgroud(std::function<void()> action, const std::string& eventName) {
  Bind(OnGameInBackgroudEvents, std::move(action), eventName);
}

void VXAppState::BindEvent_OnGameIsFocused(std::function<void()> action, const std::string& eventName) {
  Bind(OnGameIsFocusedEvents, std::move(action), eventName);
}

void VXAppState::UnBindEvent(const std::string& eventName) {
  auto named = [&](const auto& entry) { return entry.first == eventName; };
  std::erase_if(OnGameInBackgroudEvents, named);
  std::erase_if(OnGameIsFocusedEvents, named);
}

void VXAppState::OnGameInBackgroud(int32_t, const EventParams&) {
  engine::Log::Info("[VXAppState]应用切入到了后台");
  RunAll(OnGameInBackgroudEvents);
}

void VXAppState::OnGameIsFocused(int32_t, const EventParams&) {
  engine::Log::Info("[VXAppState]应用回到了前台");
  RunAll(OnGameIsFocusedEvents);
}

void VXAppState::RegisterInternalEvents() {
  auto* bus = GameEventMgr::Instance();
  bus->Subscribe(TGlobalEvents::APP_ISBACKGROUND, OnEvent::Bind<&VXAppState::OnGameInBackgroud>(this),
                 TEventLayer::LayerEnum::KERNEL_EVT);
  bus->Subscribe(TGlobalEvents::APP_ISFOCUS, OnEvent::Bind<&VXAppState::OnGameIsFocused>(this),
                 TEventLayer::LayerEnum::KERNEL_EVT);
}

void VXAppState::UnRegisterInternalEvents() {
  auto* bus = GameEventMgr::Instance();
  bus->Unsubscribe(TGlobalEvents::APP_ISBACKGROUND, OnEvent::Bind<&VXAppState::OnGameInBackgroud>(this),
                   TEventLayer::LayerEnum::KERNEL_EVT);
  bus->Unsubscribe(TGlobalEvents::APP_ISFOCUS, OnEvent::Bind<&VXAppState::OnGameIsFocused>(this),
                   TEventLayer::LayerEnum::KERNEL_EVT);
  // Bindings go together with the subscriptions, so after a new RegisterInternalEvents the
  // services have to bind their actions again.
  OnGameInBackgroudEvents.clear();
  OnGameIsFocusedEvents.clear();
}

void VXAppState::Awake() { RegisterInternalEvents(); }

void VXAppState::OnDestroy() {
  SingletonMono::OnDestroy();
  UnRegisterInternalEvents();
}

void VXAppState::OnApplicationPause(bool state) { isPause = state; }

void VXAppState::OnApplicationFocus(bool state) {
  isFocus = state;
  auto* bus = GameEventMgr::Instance();
  if (state) {
    // Focus that returns without a recorded pause, for example after a brief focus loss, announces
    // nothing.
    if (!isPause) return;
    bus->Send(TGlobalEvents::APP_ISFOCUS, TEventLayer::LayerEnum::KERNEL_EVT, {});
  }
  // Needs the pause callback to have come before the focus loss. When focus was just gained
  // isFocus is true, so this sends nothing.
  if (isPause && !isFocus) bus->Send(TGlobalEvents::APP_ISBACKGROUND, TEventLayer::LayerEnum::KERNEL_EVT, {});
}

}  // namespace com::zorbel::vornaks
