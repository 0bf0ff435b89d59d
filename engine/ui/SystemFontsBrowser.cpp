// The page has no font configuration: its fonts are in its own folder (see SystemFonts.h).
#include "engine/ui/SystemFonts.h"

namespace engine {

SystemFonts::SystemFonts() = default;

SystemFonts::~SystemFonts() = default;

bool SystemFonts::Find(const std::string&, bool, std::string&, int&) const { return false; }

}  // namespace engine
