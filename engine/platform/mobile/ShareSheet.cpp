/*
 * Ignores its arguments and returns false, leaving the share to the caller.
 */
#include "engine/platform/mobile/ShareSheet.h"

namespace engine {

bool ShareSheet::Show(const std::string&, const std::string&, const std::string&) { return false; }

}  // namespace engine
