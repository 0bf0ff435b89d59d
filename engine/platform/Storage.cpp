/*
 * Desktop storage needs no write-back step, so these calls answer at once.
 */
#include "engine/platform/Storage.h"

namespace engine {

void Storage::Changed() {}

bool Storage::flushed() { return true; }

long long Storage::writtenBack() { return 0; }

}  // namespace engine
