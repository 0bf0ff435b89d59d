// The runner's input-script parser over arbitrary text; every parsed step keeps its line.
#include <cstdlib>

#include "FuzzSupport.h"
#include "app/InputScript.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto steps = velmora::ParseInputScript(fuzz::Text(data, size), error);
  if (!steps && error.empty()) std::abort();  // a refused script always says why
  if (steps)
    for (const auto& s : *steps)
      if (s.line <= 0) std::abort();
  return 0;
}
