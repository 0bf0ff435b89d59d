#include "engine/platform/mobile/ShareSheet.h"

namespace engine {

void ShareSheet::Show(const std::string&, const std::string&, const std::string&) {}

}  // namespace engine
