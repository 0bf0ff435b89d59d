/*
 * Finds or adds the tracker component on the manager's object and starts it once, whether Init or
 * GetPlugin is called first.
 */
#include "services/trackers/VornaksTrackerMgr.h"

#include "services/trackers/VornaksTrackerTD.h"

namespace com::zorbel::vornaks {

void VornaksTrackerMgr::Init() {
  if (isInit) return;
  // Set before GetPlugin, which calls Init again and would otherwise recurse without end.
  isInit = true;
  gameObject()->name = "VornaksTrackerMgr";
  if (!template_)
    if (VornaksTrackerTemplate* plugin = GetPlugin()) plugin->Init();
}

VornaksTrackerTemplate* VornaksTrackerMgr::GetPlugin() {
  Init();
  auto* td = gameObject()->GetComponent<VornaksTrackerTD>();
  if (!td) td = gameObject()->AddComponent<VornaksTrackerTD>();
  template_ = td;
  return td;
}

std::string VornaksTrackerMgr::GetChannelID() {
  VornaksTrackerTemplate* plugin = GetPlugin();
  return plugin ? plugin->GetChannelID() : VornaksTrackerTemplate::kDefaultChannelID;
}

}  // namespace com::zorbel::vornaks
