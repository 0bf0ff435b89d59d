#pragma once
// Where sound goes: the silent recording backend (headless runs and tests) or SDL2_mixer (the
// window). The silent backend is in use until the window switches to the mixer, which it opens
// once its first frame is shown (or when a sound starts before that).
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

class AudioSource;

/// One sound started or stopped, as the recording backend saw it.
struct AudioEvent {
  enum class Kind { Play, PlayOneShot, Stop, Pause, UnPause };
  Kind kind = Kind::Play;
  /// Frame it happened in.
  long long frame = 0;
  /// Name of the source's object and the source's index among that object's sources.
  std::string object;
  int sourceIndex = 0;
  /// Clip name (empty for stops).
  std::string clip;
  bool loop = false, mute = false;
  float volume = 1, pitch = 1;
};

/// What a backend plays: a voice is one sound of one source.
class AudioBackend {
 public:
  virtual ~AudioBackend() = default;
  struct VoiceSpec {
    const AudioSource* source = nullptr;
    AudioClipPtr clip;
    bool loop = false, mute = false, oneShot = false;
    float volume = 1, pitch = 1;
  };
  /// Starts a voice; returns its id (0 when it could not start).
  virtual int StartVoice(const VoiceSpec& spec) = 0;
  /// Stops a voice.
  virtual void StopVoice(int voice) = 0;
  /// Pauses or resumes a voice.
  virtual void PauseVoice(int voice, bool paused) = 0;
  /// Changes the loudness, speed and mute of a voice.
  virtual void UpdateVoice(int voice, float volume, float pitch, bool mute) = 0;
  /// Whether a voice still sounds.
  [[nodiscard]] virtual bool VoicePlaying(int voice) const = 0;
  /// Silences everything (the window's mute key) or lifts it.
  virtual void SetMasterMute(bool muted) = 0;
};

/// The silent backend: plays nothing, records the starts and stops, and reports voices as
/// playing for the clip's length / pitch (looping ones until stopped), on the unscaled clock.
/// It also runs headless sessions, so it keeps only the recent events (kKept to 2 × kKept).
class SilentAudio : public AudioBackend {
 public:
  /// How many events the recorder keeps at least.
  static constexpr size_t kKept = 2048;
  /// The recent events, oldest first.
  [[nodiscard]] const std::vector<AudioEvent>& events() const { return events_; }
  /// Only the starts (Play and PlayOneShot).
  [[nodiscard]] std::vector<AudioEvent> plays() const;
  /// Forgets the events.
  void ClearEvents() { events_.clear(); }
  [[nodiscard]] bool masterMuted() const { return masterMute_; }

  int StartVoice(const VoiceSpec& spec) override;
  void StopVoice(int voice) override;
  void PauseVoice(int voice, bool paused) override;
  void UpdateVoice(int voice, float volume, float pitch, bool mute) override;
  [[nodiscard]] bool VoicePlaying(int voice) const override;
  void SetMasterMute(bool muted) override { masterMute_ = muted; }
  /// Records an event (the sources call this for stops and pauses).
  void Record(AudioEvent e);

 private:
  struct Voice {
    int id;
    double start, length;  // length < 0: loops
    bool paused = false;
    double pausedAt = 0;
  };
  std::vector<Voice> voices_;
  std::vector<AudioEvent> events_;
  bool masterMute_ = false;
};

/// The sound output of the process.
class Audio {
 public:
  /// The backend in use.
  [[nodiscard]] static AudioBackend& backend();
  /// The recording backend when it is the one in use, else null.
  [[nodiscard]] static SilentAudio* recorder();
  /// Switches to a fresh silent backend (stops everything playing).
  static void UseSilent();
  /// Opens the sound device through SDL2_mixer (loading the library first); false (the backend
  /// in use stays) with a message.
  static bool UseMixer(std::string& error);
  /// The mixer, opened when the first sound starts or OpenPendingMixer is called, whichever comes
  /// first (a window opens its first frame without waiting for the sound device). Until then
  /// nothing sounds; when the mixer cannot open, a warning is logged and the silent backend is
  /// used.
  static void UseMixerWhenNeeded();
  /// Opens the mixer UseMixerWhenNeeded left pending (nothing otherwise); the backend in use.
  static AudioBackend& OpenPendingMixer();
  /// Mutes or unmutes all sound.
  static void SetMuted(bool muted);
  /// Whether all sound is muted.
  [[nodiscard]] static bool muted();
  /// A voice id unique in the process (backends number their voices with it).
  [[nodiscard]] static int NextVoiceId();
};

}  // namespace engine
