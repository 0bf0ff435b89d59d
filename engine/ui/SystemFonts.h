#pragma once
// The system's font configuration: fontconfig on the desktop (SystemFonts.cpp); the page has none
// (SystemFontsBrowser.cpp) and carries its fonts in a folder of its own.
#include <string>

namespace engine {

/// The system's fonts, open while the object lives.
class SystemFonts {
 public:
  SystemFonts();
  ~SystemFonts();
  SystemFonts(const SystemFonts&) = delete;
  SystemFonts& operator=(const SystemFonts&) = delete;
  /// The file and face index of the family at the regular or bold weight; false when the system
  /// has no such face (it would answer with another family or weight).
  bool Find(const std::string& family, bool bold, std::string& file, int& index) const;

 private:
  [[maybe_unused]] bool open_ = false;  // the page has no configuration to open
};

}  // namespace engine
