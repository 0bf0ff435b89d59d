// The checksummed preference file and its backup. The first input byte picks what the rest is:
//   0  the file's raw bytes
//   1  the payload of a well-formed image (magic texts, CRC and length made to fit)
//   2  a well-formed image in the backup, beside a file too short to read
//   3  the backup's stored text as it is, with no file
// so that the JSON pools are reached past the checksum as well as the image's own checks.
#include "framework/XPlayerPrefs.h"

#include <filesystem>

#include "FuzzSupport.h"
#include "engine/platform/Base64.h"
#include "engine/platform/PlayerPrefs.h"
#include "framework/CRC32.h"

namespace {

constexpr const char* kFile = "xplayerprefs.sav";

void PutLE32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

std::string Image(std::string_view payload) {
  std::string image = "SAVEDATA";
  PutLE32(image, static_cast<uint32_t>(com::zorbel::vornaks::CRC32::GetCrc32(payload)));
  PutLE32(image, static_cast<uint32_t>(payload.size()));
  image.append(payload);
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace com::zorbel::vornaks;
  if (size == 0) return 0;
  const std::string& dir = fuzz::ScratchDir();
  const std::string file = dir + "/" + kFile;
  const std::string backupKey = std::string(kFile) + "_bkdata";
  std::string rest = fuzz::Text(data + 1, size - 1);
  engine::PlayerPrefs::Reset();
  std::error_code ec;
  switch (data[0] % 4) {
    case 0: fuzz::WriteFile(file, rest); break;
    case 1: fuzz::WriteFile(file, Image(rest)); break;
    case 2:
      fuzz::WriteFile(file, "SAVE");
      engine::PlayerPrefs::SetString(backupKey, engine::Base64Encode(Image(rest)));
      break;
    default:
      std::filesystem::remove(file, ec);
      engine::PlayerPrefs::SetString(backupKey, rest);
      break;
  }
  XPlayerPrefsSaveModel model;
  model.LoadFromData(dir, kFile);
  for (const auto& [key, e] : model.strPool) (void)model.GetString(key, "");
  for (const auto& [key, e] : model.intPool) (void)model.GetInt(key, 0);
  for (const auto& [key, e] : model.floatPool) (void)model.GetFloat(key, 0);
  for (const auto& [key, e] : model.boolPool) (void)model.GetBool(key, false);
  for (const auto& [key, e] : model.vector2Pool) (void)model.GetVector2(key, {});
  for (const auto& [key, e] : model.vector3Pool) (void)model.GetVector3(key, {});
  nlohmann::ordered_json j;
  to_json(j, model);
  (void)j.dump();
  engine::PlayerPrefs::Reset();
  return 0;
}
