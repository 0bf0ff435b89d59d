/*
 * Keeps one random player id in the settings store and strips byte-order marks from text. An id is
 * drawn only when none is stored, and is then saved so that later calls return the same one.
 */
#include "framework/FrameworkUtils.h"

#include <openssl/rand.h>

#include "core/SaveData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Application.h"
#include "engine/platform/PlayerPrefs.h"

namespace com::zorbel::vornaks {
namespace {
constexpr std::string_view kBom = "\xEF\xBB\xBF";

// 32 hexadecimal digits of a random (version 4) GUID, without its dashes.
std::string NewGuidDigits() {
  unsigned char bytes[16];
  if (RAND_bytes(bytes, sizeof bytes) != 1) {
    engine::Log::Error("FrameworkUtils: the random source failed; using the engine's generator");
    for (auto& b : bytes) b = static_cast<unsigned char>(engine::Random::gen()());
  }
  // The high half of byte 6 becomes 4 and the top two bits of byte 8 become binary 10: 0xAB turns
  // into 0x4B, and 0xFF into 0xBF.
  bytes[6] = static_cast<unsigned char>((bytes[6] & 0x0F) | 0x40);
  bytes[8] = static_cast<unsigned char>((bytes[8] & 0x3F) | 0x80);
  static const char* kDigits = "0123456789abcdef";
  std::string out;
  for (unsigned char b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 0xF]);
  }
  return out;
}
}  // namespace

std::string FrameworkUtils::GetRandomUserId() {
  using engine::RuntimePlatform;
  RuntimePlatform platform = engine::Application::platform();
  const char* prefix = platform == RuntimePlatform::IPhone    ? "ios"
                       : platform == RuntimePlatform::Android ? "android"
                                                              : "player";
  std::string stored = engine::PlayerPrefs::GetString(SaveData::PlayerUuid, "");
  if (!stored.empty()) {
    engine::Log::Info(stored);
    return stored;
  }
  // The prefix reflects the platform at creation; an id already stored was returned above whatever
  // its prefix.
  std::string id = prefix + NewGuidDigits();
  engine::PlayerPrefs::SetString(SaveData::PlayerUuid, id);
  engine::PlayerPrefs::Save();
  return id;
}

// Repeated marks go too, and text made only of marks ends up empty. The result points into the
// caller's bytes, which must outlive it.
std::string_view FrameworkUtils::TrimByteOrderMarks(std::string_view text) {
  while (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  while (text.ends_with(kBom)) text.remove_suffix(kBom.size());
  return text;
}

}  // namespace com::zorbel::vornaks
