// The picture decoder over arbitrary bytes: the header checks, then PNG or JPEG decoding within
// the feed's limits.
#include <vector>

#include "FuzzSupport.h"
#include "engine/render/Texture.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<uint8_t> bytes(data, data + size);
  auto declared = engine::Texture2D::DecodedSize(bytes);
  engine::Texture2D picture(0, 0);
  if (picture.LoadImage(bytes, 1024, 1024)) {
    // A decoded picture is exactly the size its header gave.
    if (!declared || picture.width() != declared->width || picture.height() != declared->height) __builtin_trap();
  }
  return 0;
}
