/*
 * Turns a source's fields and calls into voices of the backend in use. Play owns one voice, kept
 * in voice_ with 0 for none, while one-shots gather in a list, and Stop ends both kinds. The sent
 * fields hold what the backend was last told, so LateUpdate passes on only what changed since.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/Audio.h"
#include "engine/core/Time.h"

namespace engine {

int AudioSource::sourceIndex() const {
  if (!gameObject()) return 0;
  auto all = gameObject()->GetComponents<AudioSource>();
  for (size_t i = 0; i < all.size(); ++i)
    if (all[i] == this) return static_cast<int>(i);
  return 0;
}

void AudioSource::Note(int kind) const {
  if (SilentAudio* r = Audio::recorder()) {
    AudioEvent e;
    e.kind = static_cast<AudioEvent::Kind>(kind);
    e.frame = Time::frameCount;
    e.object = gameObject() ? gameObject()->name : "";
    e.sourceIndex = sourceIndex();
    e.clip = clip ? clip->name : "";
    e.loop = loop, e.mute = mute, e.volume = volume, e.pitch = pitch;
    r->Record(std::move(e));
  }
}

void AudioSource::Play() {
  AudioBackend& b = Audio::backend();
  if (voice_) b.StopVoice(voice_);
  // Cleared before the clip is checked, so Play without a clip still ends the former sound and
  // leaves no voice behind.
  voice_ = 0;
  paused_ = false;
  if (!clip) return;
  voice_ = b.StartVoice({this, clip, loop, mute, false, volume, pitch});
  sentVolume_ = volume, sentPitch_ = pitch, sentMute_ = mute;
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
  if (!oneShot) return;
  AudioBackend& b = Audio::backend();
  // Finished shots are dropped here, so the list does not grow with every shot of a long-lived
  // source.
  std::erase_if(oneShots_, [&b](int v) { return !b.VoicePlaying(v); });
  if (int v = b.StartVoice({this, oneShot, false, mute, true, volume * volumeScale, pitch})) oneShots_.push_back(v);
}

void AudioSource::Stop() {
  AudioBackend& b = Audio::backend();
  bool any = voice_ != 0 || !oneShots_.empty();
  if (voice_) b.StopVoice(voice_);
  for (int v : oneShots_) b.StopVoice(v);
  voice_ = 0;
  oneShots_.clear();
  paused_ = false;
  // Recorded only if there was something to stop: OnDisable calls Stop on silent sources too.
  if (any) Note(static_cast<int>(AudioEvent::Kind::Stop));
}

void AudioSource::Pause() {
  if (!voice_ || paused_) return;
  Audio::backend().PauseVoice(voice_, true);
  paused_ = true;
  Note(static_cast<int>(AudioEvent::Kind::Pause));
}

void AudioSource::UnPause() {
  if (!voice_ || !paused_) return;
  Audio::backend().PauseVoice(voice_, false);
  paused_ = false;
  Note(static_cast<int>(AudioEvent::Kind::UnPause));
}

bool AudioSource::isPlaying() const {
  AudioBackend& b = Audio::backend();
  if (voice_ && !paused_ && b.VoicePlaying(voice_)) return true;
  for (int v : oneShots_)
    if (b.VoicePlaying(v)) return true;
  return false;
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::LateUpdate() {
  // A pitch of 0 holds what plays still; a pitch above 0 again lets it go on.
  if ((pitch <= 0) != (sentPitch_ <= 0)) {
    AudioBackend& b = Audio::backend();
    // From pitch 1 to 0 this pauses, from 0 to 0.5 it resumes, and from 1 to 2 it is not reached.
    // A voice held by Pause stays held until UnPause.
    if (voice_ && !paused_) b.PauseVoice(voice_, pitch <= 0);
    for (int v : oneShots_) b.PauseVoice(v, pitch <= 0);
  }
  sentPitch_ = pitch;
  if (volume == sentVolume_ && mute == sentMute_) return;
  sentVolume_ = volume, sentMute_ = mute;
  AudioBackend& b = Audio::backend();
  if (voice_) b.UpdateVoice(voice_, volume, pitch, mute);
  for (int v : oneShots_) b.UpdateVoice(v, volume, pitch, mute);
}

void AudioSource::OnDisable() { Stop(); }

AudioSource::~AudioSource() {
  // Stops the voices directly, without Stop's event; each was started with a plain pointer to this
  // source.
  AudioBackend& b = Audio::backend();
  if (voice_) b.StopVoice(voice_);
  for (int v : oneShots_) b.StopVoice(v);
}

}  // namespace engine
