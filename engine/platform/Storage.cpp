#include "engine/platform/Storage.h"

namespace engine {

void Storage::Changed() {}

bool Storage::flushed() { return true; }

}  // namespace engine
