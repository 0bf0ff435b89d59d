#pragma once
// Audio sources: components that play clips. An object may carry several.
//
// Play starts the clip from the beginning (stopping what Play started before); PlayOneShot
// plays a clip over whatever plays, without stopping it; Stop ends both. isPlaying is true
// while anything started by this source still sounds (a clip that does not loop ends after
// its length divided by the pitch; looping ones until Stop). mute keeps the sound running
// silently. Changes to volume and mute apply to sounds already playing at the end of the
// frame; pitch applies from the next Play, except that a pitch of 0 holds the sounds already
// playing still at the end of the frame (and a pitch above 0 again lets them go on). With playOnAwake the clip plays
// each time the source becomes enabled. Disabling or destroying the source stops it.
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"

namespace engine {

/// Plays clips.
class AudioSource : public Component {
 public:
  /// The clip Play plays.
  AudioClipPtr clip;
  /// Play repeats the clip until Stop.
  bool loop = false;
  /// Plays silently.
  bool mute = false;
  /// Plays the clip whenever the source becomes enabled.
  bool playOnAwake = false;
  /// Speed factor (0.01 to 3; also raises or lowers the tone).
  float pitch = 1;
  /// Loudness, 0 to 1.
  float volume = 1;

  /// Starts `clip` from the beginning.
  void Play();
  /// Plays a clip once over whatever plays, at volume * volumeScale.
  void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1);
  /// Stops every sound of this source.
  void Stop();
  /// Pauses what Play started.
  void Pause();
  /// Resumes after Pause.
  void UnPause();
  /// Whether a sound of this source is playing.
  [[nodiscard]] bool isPlaying() const;
  /// Index of this source among the AudioSources of its object.
  [[nodiscard]] int sourceIndex() const;

  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;
  ~AudioSource() override;

 private:
  void Note(int kind) const;
  int voice_ = 0;  // voice of Play
  std::vector<int> oneShots_;
  bool paused_ = false;
  float sentVolume_ = 1, sentPitch_ = 1;
  bool sentMute_ = false;
};

}  // namespace engine
