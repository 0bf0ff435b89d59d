// The scenes of the journey that later work was to fill in. Every scene of the journey has its
// own builder now; none is provisional any more.
#include "scenes/Scenes.h"

namespace scenes {

void RegisterJourneyScenes() {}

}  // namespace scenes
