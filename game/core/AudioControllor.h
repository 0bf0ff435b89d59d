#pragma once
// Music and sound effects of a scene: source 0 plays the music, sources 1 to 3 play effects in
// rotation so that up to three overlap without cutting each other or the music off.
#include <string>
#include <vector>

#include "engine/audio/AudioSource.h"

/// The audio component of a scene (and of the persistent special-services object).
class AudioControllor : public engine::Component {
 public:
  std::vector<engine::AudioClipPtr> BGM_Clip;
  std::vector<engine::AudioClipPtr> SE_Clip;
  std::vector<engine::AudioClipPtr> BattleSE_Clip = std::vector<engine::AudioClipPtr>(6);
  std::vector<engine::Ref<engine::AudioSource>> AudioS;
  std::vector<engine::Ref<engine::AudioSource>> AudioS2;
  int SeChannel = 1;

  void Awake() override;
  /// Plays music piece n from its start on source 0.
  void SetBGM(int n, bool lp);
  void StopBGM();
  void MuteBgm();
  void UnmuteBgm();
  /// Plays effect n once on the next effect source.
  void SetSE(int n);
  /// Plays battle effect n once on the next effect source.
  void SetBattleSE(int n);

 private:
  void FetchSources();
  void PlayEffect(const std::vector<engine::AudioClipPtr>& clips, int n, const char* what);
  engine::AudioSource* Source(int i) const;
};
