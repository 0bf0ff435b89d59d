#pragma once
// The analytics tracker manager: it owns the selected tracker plug-in and answers the analytics
// channel identifier the publisher's services are asked for.
#include <string>

#include "framework/Singleton.h"
#include "services/trackers/VornaksTrackerTemplate.h"

namespace com::zorbel::vornaks {

/// The tracker manager (a component singleton on its own kept object).
class VornaksTrackerMgr : public SingletonMono<VornaksTrackerMgr> {
 public:
  /// The selected plug-in.
  engine::Ref<VornaksTrackerTemplate> template_;
  /// Init has run.
  bool isInit = false;

  /// On the first call: names the object "VornaksTrackerMgr" and starts the plug-in.
  void Init();
  /// The plug-in: the first-SDK tracker on this object (added when missing).
  VornaksTrackerTemplate* GetPlugin();
  /// The plug-in's channel identifier.
  [[nodiscard]] std::string GetChannelID();
};

}  // namespace com::zorbel::vornaks
