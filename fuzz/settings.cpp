// The settings store's file: settings.json written from the input, then loaded and read back.
#include "FuzzSupport.h"
#include "engine/platform/PlayerPrefs.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  fuzz::QuietLog();
  return 0;
}

// The static store outlives a single run, so what one input loads stays there until Reset.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using engine::PlayerPrefs;
  const std::string& dir = fuzz::ScratchDir();
  fuzz::WriteFile(dir + "/settings.json", fuzz::Text(data, size));
  PlayerPrefs::Load(dir);
  auto snapshot = PlayerPrefs::Snapshot();
  // Each stored key goes through the getters of all three kinds, so a value also meets getters
  // that do not match its type. A kind absent from the snapshot is skipped.
  for (const char* kind : {"int", "float", "string"})
    if (auto it = snapshot.find(kind); it != snapshot.end())
      for (auto& [key, value] : it->items()) {
        (void)PlayerPrefs::HasKey(key);
        (void)PlayerPrefs::GetInt(key, 1);
        (void)PlayerPrefs::GetFloat(key, 1);
        (void)PlayerPrefs::GetString(key, "x");
      }
  (void)snapshot.dump();
  // Emptied so that this input's keys cannot reach the next run.
  PlayerPrefs::Reset();
  return 0;
}
