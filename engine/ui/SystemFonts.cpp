/*
 * Finds an installed font file by exact family name and weight through fontconfig, held from
 * constructor to destructor. If initialisation failed, Find returns false at once. The outputs are
 * written only on success.
 */
#include "engine/ui/SystemFonts.h"

#include <fontconfig/fontconfig.h>

namespace engine {

SystemFonts::SystemFonts() : open_(FcInit()) {}

SystemFonts::~SystemFonts() {
  if (open_) FcFini();
}

bool SystemFonts::Find(const std::string& family, bool bold, std::string& file, int& index) const {
  if (!open_) return false;
  FcPattern* pat = FcPatternCreate();
  FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
  // Both substitutions complete the pattern and must come before FcFontMatch.
  FcConfigSubstitute(nullptr, pat, FcMatchPattern);
  FcDefaultSubstitute(pat);
  FcResult res;
  FcPattern* match = FcFontMatch(nullptr, pat, &res);
  bool found = false;
  if (match) {
    FcChar8* fam = nullptr;
    FcChar8* path = nullptr;
    int idx = 0, weight = 0;
    // fontconfig answers with some other font when the family is missing: check it.
    if (FcPatternGetString(match, FC_FAMILY, 0, &fam) == FcResultMatch &&
        FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch &&
        std::string(reinterpret_cast<char*>(fam)) == family) {
      FcPatternGetInteger(match, FC_INDEX, 0, &idx);
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      // A family lacking a bold face can be answered with a lighter one, which is rejected here.
      // Weights below bold count as regular.
      if ((weight >= FC_WEIGHT_BOLD) == bold) {
        // The path belongs to the match, so it is copied before the match is destroyed.
        file = reinterpret_cast<char*>(path);
        index = idx;
        found = true;
      }
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pat);
  return found;
}

}  // namespace engine
