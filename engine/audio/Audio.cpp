/*
 * Sends sound requests to one replaceable backend: a silent one that records what would play,
 * SDL2_mixer, or a placeholder that opens the mixer at the first sound. The backend starts out
 * silent and is swapped by the Use methods, so a reference to it must not be kept across a swap.
 * Voice ids come from one counter shared by the backends, and the mute flag is kept outside them
 * so that a new silent or mixer backend can take it over.
 */
#include "engine/audio/Audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/core/RecentList.h"
#include "engine/core/Time.h"
#include "engine/platform/SharedLibrary.h"

namespace engine {
namespace {
// Starts at 1 because StartVoice returns 0 for no voice.
int nextVoice = 1;
bool mutedAll = false;

// SDL2_mixer, opened when the window first asks for sound: a headless run never maps it or the
// decoders it brings.
// clang-format off
#define MIXER_FUNCTIONS(X) \
  X(AllocateChannels, Mix_AllocateChannels) \
  X(CloseAudio, Mix_CloseAudio) \
  X(FreeChunk, Mix_FreeChunk) \
  X(GetChunk, Mix_GetChunk) \
  X(HaltChannel, Mix_HaltChannel) \
  X(Init, Mix_Init) \
  X(LoadWAV, Mix_LoadWAV) \
  X(OpenAudio, Mix_OpenAudio) \
  X(Pause, Mix_Pause) \
  X(PlayChannel, Mix_PlayChannel) \
  X(Playing, Mix_Playing) \
  X(QuerySpec, Mix_QuerySpec) \
  X(QuickLoadRaw, Mix_QuickLoad_RAW) \
  X(Resume, Mix_Resume) \
  X(Volume, Mix_Volume)
// clang-format on
VELMORA_LIBRARY_API(MixerApi, MIXER_FUNCTIONS)
// The mixer once opened (UseMixer opens it before any backend calls it).
const MixerApi* mix = nullptr;

std::unique_ptr<AudioBackend>& backendPtr() {
  static std::unique_ptr<AudioBackend> b = std::make_unique<SilentAudio>();
  return b;
}

// ---- SDL2_mixer ----

// The decoded clip, and copies resampled for other pitches.
struct MixerClip : AudioClip::BackendData {
  // Null when decoding failed. The entry is kept all the same, so ChunkFor does not decode and log
  // again at each play.
  Mix_Chunk* chunk = nullptr;
  std::map<int, std::pair<Mix_Chunk*, std::vector<uint8_t>>> pitched;  // pitch in hundredths
  // A pitched chunk made by Mix_QuickLoad_RAW points into the vector beside it without copying.
  // The chunks are freed here, before the members and their buffers go.
  ~MixerClip() override {
    for (auto& [k, v] : pitched) mix->FreeChunk(v.first);
    if (chunk) mix->FreeChunk(chunk);
  }
};

class MixerAudio : public AudioBackend {
 public:
  explicit MixerAudio(int channels) : channels_(channels) {}
  ~MixerAudio() override {
    mix->HaltChannel(-1);
    mix->CloseAudio();
  }

  int StartVoice(const VoiceSpec& spec) override {
    Mix_Chunk* chunk = ChunkFor(*spec.clip, spec.pitch);
    if (!chunk) return 0;
    int channel = mix->PlayChannel(-1, chunk, spec.loop ? -1 : 0);
    if (channel < 0) {
      // All channels are busy. AllocateChannels(-1) just returns the current count, so this
      // doubles it, say from 32 to 64, and the sound is tried once more.
      mix->AllocateChannels(mix->AllocateChannels(-1) * 2);
      channel = mix->PlayChannel(-1, chunk, spec.loop ? -1 : 0);
    }
    if (channel < 0) return 0;
    int id = Audio::NextVoiceId();
    // Channels are reused after a sound ends, so the chunk is stored to tell later whether the
    // channel has moved on to another sound.
    voices_[id] = {channel, chunk, spec.volume, spec.mute};
    Apply(voices_[id]);
    return id;
  }
  void StopVoice(int voice) override {
    if (Voice* v = Find(voice)) mix->HaltChannel(v->channel);
    voices_.erase(voice);
  }
  void PauseVoice(int voice, bool paused) override {
    if (Voice* v = Find(voice)) paused ? mix->Pause(v->channel) : mix->Resume(v->channel);
  }
  void UpdateVoice(int voice, float volume, float, bool mute) override {
    if (Voice* v = Find(voice)) {
      v->volume = volume, v->mute = mute;
      Apply(*v);
    }
  }
  // Makes the same chunk test as Find, which cannot be called here because it erases entries and
  // this method is const. SDL_mixer counts a paused channel as playing.
  bool VoicePlaying(int voice) const override {
    auto it = voices_.find(voice);
    return it != voices_.end() && mix->Playing(it->second.channel) &&
           mix->GetChunk(it->second.channel) == it->second.chunk;
  }
  void SetMasterMute(bool muted) override {
    master_ = muted;
    for (auto& [id, v] : voices_)
      if (Find(id)) Apply(v);
  }

 private:
  struct Voice {
    int channel;
    Mix_Chunk* chunk;
    float volume;
    bool mute;
  };
  Voice* Find(int voice) {
    auto it = voices_.find(voice);
    if (it == voices_.end()) return nullptr;
    if (mix->GetChunk(it->second.channel) != it->second.chunk) {  // the channel was reused
      voices_.erase(it);
      return nullptr;
    }
    return &it->second;
  }
  // A volume of 0.5 becomes 64 of 128. Muting sends 0 but leaves v.volume alone, so unmuting
  // brings the old level back.
  void Apply(const Voice& v) const {
    int vol = master_ || v.mute ? 0 : static_cast<int>(std::lround(std::clamp(v.volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
    mix->Volume(v.channel, vol);
  }
  Mix_Chunk* ChunkFor(AudioClip& clip, float pitch) {
    if (clip.path().empty()) return nullptr;  // made in code: nothing to play
    // The cast gives null for a clip not loaded yet and for data of another type, which is then
    // replaced.
    auto* data = dynamic_cast<MixerClip*>(clip.backendData.get());
    if (!data) {
      auto fresh = std::make_unique<MixerClip>();
      fresh->chunk = mix->LoadWAV(clip.path().c_str());
      if (!fresh->chunk) Log::Error("AudioClip: cannot decode " + clip.path() + ": " + SDL_GetError());
      data = fresh.get();
      clip.backendData = std::move(fresh);
    }
    if (!data->chunk) return nullptr;
    // Pitch is rounded to hundredths from 1 to 300, so near values share one copy: 1.004 gives 100
    // and plays the original. Zero and negative pitches become 0.01.
    int key = static_cast<int>(std::lround(std::clamp(pitch, 0.01f, 3.0f) * 100));
    if (key == 100) return data->chunk;
    auto it = data->pitched.find(key);
    if (it != data->pitched.end()) return it->second.first;
    // Resample the device-format (16-bit) frames linearly.
    const auto* src = reinterpret_cast<const int16_t*>(data->chunk->abuf);
    size_t frames = data->chunk->alen / (sizeof(int16_t) * size_t(channels_));
    float step = static_cast<float>(key) / 100.0f;
    // 1000 frames at pitch 2 give 500, at pitch 0.5 they give 2000.
    size_t outFrames = static_cast<size_t>(static_cast<float>(frames) / step);
    std::vector<uint8_t> buf(outFrames * size_t(channels_) * sizeof(int16_t));
    auto* dst = reinterpret_cast<int16_t*>(buf.data());
    for (size_t f = 0; f < outFrames; ++f) {
      float pos = static_cast<float>(f) * step;
      // The clamps keep both neighbours inside the source at its end. At pitch 1.5, output frame 3
      // reads position 4.5, halfway between frames 4 and 5. An empty source gives no output
      // frames, so frames - 1 is not reached.
      size_t i0 = std::min(static_cast<size_t>(pos), frames - 1), i1 = std::min(i0 + 1, frames - 1);
      float t = pos - static_cast<float>(i0);
      for (int c = 0; c < channels_; ++c)
        dst[f * size_t(channels_) + size_t(c)] = static_cast<int16_t>(
            src[i0 * size_t(channels_) + size_t(c)] * (1 - t) + src[i1 * size_t(channels_) + size_t(c)] * t);
    }
    Mix_Chunk* chunk = mix->QuickLoadRaw(buf.data(), static_cast<Uint32>(buf.size()));
    if (!chunk) return data->chunk;
    // Moving the vector keeps its heap block, so the chunk's pointer into it stays valid.
    data->pitched[key] = {chunk, std::move(buf)};
    return chunk;
  }
  std::unordered_map<int, Voice> voices_;
  int channels_;
  bool master_ = false;
};
// The window's sound before its mixer is open: nothing sounds and nothing is recorded. The
// first sound started opens the mixer (and plays on it), unless the run opened it before.
class PendingMixer : public AudioBackend {
 public:
  int StartVoice(const VoiceSpec& spec) override {
    // This backend is replaced (and gone) once the mixer is open.
    AudioBackend& opened = Audio::OpenPendingMixer();
    // This object may be destroyed by now, so just its address is compared and no member is
    // touched. Without the test, getting the same backend back would recurse without end.
    return &opened == this ? 0 : opened.StartVoice(spec);
  }
  void StopVoice(int) override {}
  void PauseVoice(int, bool) override {}
  void UpdateVoice(int, float, float, bool) override {}
  [[nodiscard]] bool VoicePlaying(int) const override { return false; }
  void SetMasterMute(bool) override {}  // the mixer takes Audio::muted() when it opens
};
}  // namespace

// ---- the silent recorder ----

std::vector<AudioEvent> SilentAudio::plays() const {
  std::vector<AudioEvent> out;
  for (auto& e : events_)
    if (e.kind == AudioEvent::Kind::Play || e.kind == AudioEvent::Kind::PlayOneShot) out.push_back(e);
  return out;
}

void SilentAudio::Record(AudioEvent e) { KeepRecent(events_, std::move(e), kKept); }

int SilentAudio::StartVoice(const VoiceSpec& spec) {
  if (!spec.clip) return 0;
  AudioEvent e;
  e.kind = spec.oneShot ? AudioEvent::Kind::PlayOneShot : AudioEvent::Kind::Play;
  e.frame = Time::frameCount;
  if (spec.source) {
    e.object = spec.source->gameObject() ? spec.source->gameObject()->name : "";
    e.sourceIndex = spec.source->sourceIndex();
  }
  e.clip = spec.clip->name;
  e.loop = spec.loop, e.mute = spec.mute, e.volume = spec.volume, e.pitch = spec.pitch;
  Record(std::move(e));
  int id = Audio::NextVoiceId();
  float pitch = std::clamp(std::abs(spec.pitch), 0.01f, 3.0f);
  // A 2 second clip at pitch 0.5 lasts 4 seconds; -1 marks a loop, which has no end.
  double length = spec.loop ? -1.0 : static_cast<double>(spec.clip->length()) / pitch;
  voices_.push_back({id, Time::unscaledTime, length});
  // Voices that ended over 60 seconds ago are dropped so that the list does not keep growing.
  // VoicePlaying answers false for them either way.
  std::erase_if(voices_, [](const Voice& v) {
    return v.length >= 0 && !v.paused && Time::unscaledTime > v.start + v.length + 60;
  });
  return id;
}

void SilentAudio::StopVoice(int voice) {
  std::erase_if(voices_, [voice](const Voice& v) { return v.id == voice; });
}

void SilentAudio::PauseVoice(int voice, bool paused) {
  for (auto& v : voices_)
    if (v.id == voice && v.paused != paused) {
      // Resuming moves the start forward by the time spent paused. A 5 second voice started at 10,
      // paused at 12 and resumed at 20 gets start 18 and ends at 23. Repeated calls with the same
      // flag are ignored, or pausedAt would move.
      if (paused)
        v.pausedAt = Time::unscaledTime;
      else
        v.start += Time::unscaledTime - v.pausedAt;
      v.paused = paused;
    }
}

void SilentAudio::UpdateVoice(int, float, float, bool) {}

bool SilentAudio::VoicePlaying(int voice) const {
  for (auto& v : voices_)
    if (v.id == voice) {
      if (v.length < 0 || v.paused) return true;
      return Time::unscaledTime < v.start + v.length;
    }
  return false;
}

// ---- Audio ----

AudioBackend& Audio::backend() { return *backendPtr(); }

SilentAudio* Audio::recorder() { return dynamic_cast<SilentAudio*>(backendPtr().get()); }

int Audio::NextVoiceId() { return nextVoice++; }

void Audio::UseSilent() {
  backendPtr() = std::make_unique<SilentAudio>();
  backendPtr()->SetMasterMute(mutedAll);
}

bool Audio::UseMixer(std::string& error) {
  std::string why;
  if (!mix) mix = LateLibrary<MixerApi>(VELMORA_MIXER_LIBRARY, &why);
  if (!mix) {
    error = "cannot load the sound mixer: " + why;
    return false;
  }
  if (SDL_WasInit(SDL_INIT_AUDIO) == 0 && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = std::string("cannot start the sound device: ") + SDL_GetError();
    return false;
  }
  mix->Init(MIX_INIT_OGG);
  // ChunkFor reads the decoded samples as int16_t, so the format asked for here must stay 16-bit.
  if (mix->OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
    error = std::string("cannot open the sound device: ") + SDL_GetError();
    return false;
  }
  mix->AllocateChannels(32);
  int freq = 44100, channels = 2;
  Uint16 format = 0;
  // The resampler needs the channel count the device really has, which may differ from the 2 asked
  // for.
  mix->QuerySpec(&freq, &format, &channels);
  backendPtr() = std::make_unique<MixerAudio>(channels);
  backendPtr()->SetMasterMute(mutedAll);
  return true;
}

void Audio::UseMixerWhenNeeded() { backendPtr() = std::make_unique<PendingMixer>(); }

AudioBackend& Audio::OpenPendingMixer() {
  if (!dynamic_cast<PendingMixer*>(backendPtr().get())) return *backendPtr();
  std::string error;
  // On failure the silent backend takes over for good, so the game runs on and later sounds do not
  // try the device again.
  if (!UseMixer(error)) {
    Log::Warning("no sound: " + error);
    UseSilent();
  }
  return *backendPtr();
}

void Audio::SetMuted(bool muted) {
  mutedAll = muted;
  backendPtr()->SetMasterMute(muted);
}

bool Audio::muted() { return mutedAll; }

}  // namespace engine
