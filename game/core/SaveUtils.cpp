/*
 * Checks for, writes and reads whole files as raw bytes, reporting the outcome through the return
 * value.
 */
#include "core/SaveUtils.h"

#include <filesystem>
#include <string_view>

#include "engine/platform/AtomicFile.h"

bool SaveUtils::ExistsSaveData(const std::string& filePath) {
  // With an error code, a failed check gives false instead of throwing.
  std::error_code ec;
  return std::filesystem::exists(filePath, ec);
}

bool SaveUtils::WriteAllBytes(const std::string& filePath, const std::vector<uint8_t>& bytes) {
  return engine::WriteFileAtomic(filePath, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool SaveUtils::ReadAllBytes(const std::string& filePath, std::vector<uint8_t>& bytes) {
  auto text = engine::ReadFileBounded(filePath);
  if (!text) {
    engine::Log::Error("SaveUtils: cannot read " + filePath);
    return false;
  }
  // Reached only after a successful read, so a failure leaves the caller's bytes unchanged.
  bytes.assign(text->begin(), text->end());
  return true;
}
