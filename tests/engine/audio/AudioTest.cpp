/*
 * Checks clip loading, playback state and event recording, mostly through a silent backend that
 * records plays and stops. Helper functions build WAV and Ogg bytes, SetUp writes them to a
 * temporary folder, and tests load them as clips, hand them to AudioSource components and read
 * back isPlaying or the recorder's events. Time passes when the harness steps frames, so lengths
 * in seconds are checked as counts of steps. Backend, clip cache and master mute are reached
 * through static calls and outlive a test: SetUp selects the silent backend and empties the cache,
 * and a test that mutes or switches to the mixer undoes it.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "engine/audio/Audio.h"
#include "engine/audio/AudioSource.h"
#include "engine/platform/AtomicFile.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// Appends the value low byte first, the order RIFF, Ogg and Vorbis use for their numbers, whatever
// the host's own order. 8036 is 0x1F64 and becomes the bytes 64 1F 00 00.
void Put32(std::string& s, uint32_t v) {
  for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put16(std::string& s, uint16_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>(v >> 8);
}

// A 16-bit PCM WAV file of silence.
std::string Wav(int rate, int channels, float seconds) {
  // Half a second at 8000 Hz in mono gives 4000 frames and, at two bytes a sample, 8000 bytes of
  // data. A fraction of a frame is cut off.
  uint32_t frames = static_cast<uint32_t>(static_cast<float>(rate) * seconds);
  uint32_t bytes = frames * uint32_t(channels) * 2;
  std::string s = "RIFF";
  // The RIFF size leaves out its own eight-byte header: 4 bytes for "WAVE", 24 for the format
  // chunk and 8 for the data chunk's header make 36, and the samples come on top.
  Put32(s, 36 + bytes);
  s += "WAVEfmt ";
  Put32(s, 16);
  Put16(s, 1);
  Put16(s, uint16_t(channels));
  Put32(s, uint32_t(rate));
  // Bytes per second, followed by bytes per frame: 16000 and 2 for 8000 Hz mono.
  Put32(s, uint32_t(rate * channels * 2));
  Put16(s, uint16_t(channels * 2));
  Put16(s, 16);
  s += "data";
  Put32(s, bytes);
  s.append(bytes, '\0');
  return s;
}

// An Ogg page with one packet.
std::string OggPage(uint64_t granule, const std::string& packet) {
  std::string s = "OggS";
  s += '\0';
  s += '\0';
  for (int i = 0; i < 8; ++i) s += static_cast<char>((granule >> (8 * i)) & 0xFF);
  s.append(12, '\0');  // serial, sequence, checksum
  s += static_cast<char>(1);
  // One length byte describes the whole packet, so a packet must stay below 255 bytes: in Ogg a
  // length of 255 means that the packet goes on in the next segment.
  s += static_cast<char>(packet.size());
  return s + packet;
}

// The Vorbis identification header.
std::string VorbisId(int rate, int channels) {
  // The hex escape ends at the "v", which is no hex digit, so this is the type byte 1 followed by
  // the six letters.
  std::string id = "\x01vorbis";
  Put32(id, 0);
  id += static_cast<char>(channels);
  Put32(id, uint32_t(rate));
  id.append(13, '\0');
  return id;
}

// The length is the last page's granule position divided by the rate: 132300 / 44100 is 3 s. The
// middle page carries half of that, so a reader that stopped there would report 1.5 s.
std::string Ogg(int rate, int channels, uint64_t samples) {
  return OggPage(0, VorbisId(rate, channels)) + OggPage(samples / 2, std::string(40, 'x')) +
         OggPage(samples, std::string(40, 'y'));
}

class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Audio::UseSilent();
    // Loading a path again gives back the clip already held, so the cache is emptied before this
    // test's files are written.
    AudioClip::ClearCache();
    WriteFileAtomic(dir.path() + "/hit.wav", Wav(8000, 1, 0.5f));
    WriteFileAtomic(dir.path() + "/bgm.ogg", Ogg(44100, 2, 44100 * 3));
    WriteFileAtomic(dir.path() + "/junk.wav", "not a sound");
  }
  // Usable while the silent backend is selected; with the mixer the recorder is null and this
  // would dereference it.
  SilentAudio& rec() { return *Audio::recorder(); }
  engine::testing::TempDir dir;
  engine::testing::Harness h;
};

TEST_F(AudioTest, ClipsKnowTheirLengthFromTheFile) {
  auto wav = AudioClip::Load(dir.path() + "/hit.wav");
  ASSERT_TRUE(wav);
  EXPECT_EQ(wav->name, "hit");
  EXPECT_EQ(wav->frequency(), 8000);
  EXPECT_EQ(wav->channels(), 1);
  EXPECT_FLOAT_EQ(wav->length(), 0.5f);
  // Compares pointers: the second load must return the same clip object, not an equal one.
  EXPECT_EQ(AudioClip::Load(dir.path() + "/hit.wav"), wav) << "cached";
  auto ogg = AudioClip::Load(dir.path() + "/bgm.ogg");
  ASSERT_TRUE(ogg);
  EXPECT_EQ(ogg->channels(), 2);
  EXPECT_FLOAT_EQ(ogg->length(), 3.0f);
  EXPECT_EQ(AudioClip::Load(dir.path() + "/junk.wav"), nullptr);
  EXPECT_EQ(AudioClip::Load(dir.path() + "/none.wav"), nullptr);
  EXPECT_TRUE(h.HasLog("is not a WAV or Ogg Vorbis file"));
  EXPECT_TRUE(h.HasLog("cannot read"));
}

// A clip's length is read from the file's headers alone: chunks before a WAV's samples, a
// data chunk cut short, an Ogg stream whose last page lies far from its first.
TEST_F(AudioTest, ClipLengthsComeFromTheHeadersWhereverTheyLie) {
  std::string tagged = Wav(8000, 1, 0.25f);
  std::string list = "LIST";
  Put32(list, 300000);
  // Offset 12 is just past "RIFF", the size and "WAVE". The RIFF size stays at 4036 although
  // 300008 bytes were added, so the format chunk has to be found by walking from chunk to chunk.
  tagged.insert(12, list + std::string(300000, 'i'));  // a tag chunk before the format
  std::string cut = Wav(8000, 2, 1.0f);
  // The header still declares 32000 bytes, one second. Removing 16000 leaves 4000 stereo frames,
  // so the length must come out as 0.5 s, from the bytes really present.
  cut.resize(cut.size() - 8000 * 2 * 2 / 2);  // half the samples the data chunk declares
  std::string longOgg = OggPage(0, VorbisId(22050, 1));
  // The granule positions climb from 100 to 200000, about 9.07 s at 22050 Hz. Each page takes 228
  // bytes, which puts the last one some 456 kB behind the first.
  for (int i = 1; i <= 2000; ++i) longOgg += OggPage(uint64_t(i) * 100, std::string(200, 'z'));
  struct Case {
    const char* file;
    std::string content;
    int rate, channels;
    float seconds;
  } cases[] = {
      {"tagged.wav", tagged, 8000, 1, 0.25f},
      {"cut.wav", cut, 8000, 2, 0.5f},
      {"long.ogg", longOgg, 22050, 1, 200000.0f / 22050},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_TRUE(WriteFileAtomic(dir.path() + "/" + c.file, c.content));
    auto clip = AudioClip::Load(dir.path() + "/" + c.file);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->frequency(), c.rate);
    EXPECT_EQ(clip->channels(), c.channels);
    EXPECT_FLOAT_EQ(clip->length(), c.seconds);
  }
  // An Ogg stream of one page has no last page to tell its length.
  ASSERT_TRUE(WriteFileAtomic(dir.path() + "/one.ogg", OggPage(0, VorbisId(22050, 1)) + std::string(100000, 'q')));
  EXPECT_EQ(AudioClip::Load(dir.path() + "/one.ogg"), nullptr);
}

TEST_F(AudioTest, TheRecorderSeesEveryPlayWithItsSourceAndClip) {
  GameObject* go = GameObject::Create("Audio");
  std::vector<AudioSource*> sources;
  for (int i = 0; i < 4; ++i) sources.push_back(go->AddComponent<AudioSource>());
  auto bgm = AudioClip::Load(dir.path() + "/bgm.ogg");
  auto se = AudioClip::Load(dir.path() + "/hit.wav");
  sources[0]->clip = bgm;
  sources[0]->loop = true;
  // Moves the frame counter to 1, which the first play must carry as its frame.
  h.Step();
  sources[0]->Play();
  sources[2]->PlayOneShot(se, 0.5f);
  sources[3]->PlayOneShot(se);
  sources[1]->Play();  // no clip: nothing plays
  auto plays = rec().plays();
  // Four play calls give three events, because the source without a clip records none. The index
  // in an event is the source's position among the object's sources, in the order they were added.
  ASSERT_EQ(plays.size(), 3u);
  EXPECT_EQ(plays[0].object, "Audio");
  EXPECT_EQ(plays[0].sourceIndex, 0);
  EXPECT_EQ(plays[0].clip, "bgm");
  EXPECT_TRUE(plays[0].loop);
  EXPECT_EQ(plays[0].kind, AudioEvent::Kind::Play);
  EXPECT_EQ(plays[1].sourceIndex, 2);
  EXPECT_EQ(plays[1].clip, "hit");
  EXPECT_EQ(plays[1].kind, AudioEvent::Kind::PlayOneShot);
  EXPECT_FLOAT_EQ(plays[1].volume, 0.5f);
  EXPECT_EQ(plays[2].sourceIndex, 3);
  EXPECT_EQ(plays[0].frame, 1);
  sources[0]->Stop();
  sources[1]->Stop();  // played nothing: no event
  ASSERT_EQ(rec().events().size(), 4u);
  EXPECT_EQ(rec().events().back().kind, AudioEvent::Kind::Stop);
  EXPECT_EQ(rec().events().back().sourceIndex, 0);
}

TEST_F(AudioTest, ALongSessionKeepsOnlyTheRecentEvents) {
  auto* src = GameObject::Create("S")->AddComponent<AudioSource>();
  auto se = AudioClip::Load(dir.path() + "/hit.wav");
  // Several times the kept amount, and not a round multiple of it, so old events have to be
  // dropped along the way. Each shot's volume, its number modulo 100 in hundredths, serves as a
  // label to recognise it by later.
  const size_t played = 5 * SilentAudio::kKept + 7;
  for (size_t i = 0; i < played; ++i)
    rec().StartVoice({src, se, false, false, true, static_cast<float>(i % 100) / 100, 1});
  src->clip = se;
  src->Play();
  src->Stop();  // recorded by the source, not by a start
  const auto& kept = rec().events();
  EXPECT_GE(kept.size(), SilentAudio::kKept);
  EXPECT_LE(kept.size(), 2 * SilentAudio::kKept);
  // Guards the indexing and the unsigned subtraction below, which would wrap around for fewer than
  // two events.
  ASSERT_GE(kept.size(), 3u);
  EXPECT_EQ(kept.back().kind, AudioEvent::Kind::Stop) << "the newest is kept";
  EXPECT_EQ(kept[kept.size() - 2].kind, AudioEvent::Kind::Play);
  // The one-shots before them are the latest ones, oldest first.
  const size_t shots = kept.size() - 2;
  for (size_t k = 0; k < shots; ++k) {
    // Maps a kept position back to the shot's number. With 507 played and 107 kept, position 0 is
    // shot 400 with volume 0.00 and position 106 is shot 506 with volume 0.06.
    size_t i = played - shots + k;
    ASSERT_FLOAT_EQ(kept[k].volume, static_cast<float>(i % 100) / 100) << "event " << k;
  }
  rec().ClearEvents();
  EXPECT_TRUE(rec().events().empty());
}

TEST_F(AudioTest, IsPlayingLastsForTheClipDividedByThePitch) {
  auto* src = GameObject::Create("S")->AddComponent<AudioSource>();
  src->clip = AudioClip::Load(dir.path() + "/hit.wav");  // 0.5 s
  src->Play();
  // At 60 steps a second the 0.5 s clip lasts 30 steps, so it is checked one step before and one
  // step after its end. At pitch 2 it lasts 15 steps, hence 14 and then 2 more.
  h.Step(29);
  EXPECT_TRUE(src->isPlaying());
  h.Step(2);
  EXPECT_FALSE(src->isPlaying());
  src->pitch = 2;
  src->mute = true;  // muted sounds still play
  src->Play();
  h.Step(14);
  EXPECT_TRUE(src->isPlaying());
  h.Step(2);
  EXPECT_FALSE(src->isPlaying());
  src->pitch = 1;
  src->loop = true;
  src->Play();
  // Two seconds, four times the clip's length.
  h.Step(120);
  EXPECT_TRUE(src->isPlaying()) << "a loop plays until stopped";
  src->Pause();
  EXPECT_FALSE(src->isPlaying());
  src->UnPause();
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  // One-shots count, and Stop ends them too.
  src->PlayOneShot(src->clip);
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeAndDisabling) {
  GameObject* go = GameObject::Create("S");
  // The object is inactive while the source is added and set up; otherwise the source could awake
  // before it has its clip and playOnAwake.
  go->SetActive(false);
  auto* src = go->AddComponent<AudioSource>();
  src->clip = AudioClip::CreateSilent("beep", 10);
  src->playOnAwake = true;
  EXPECT_TRUE(rec().plays().empty());
  go->SetActive(true);
  EXPECT_TRUE(src->isPlaying());
  ASSERT_EQ(rec().plays().size(), 1u);
  EXPECT_EQ(rec().plays()[0].clip, "beep");
  go->SetActive(false);
  EXPECT_FALSE(src->isPlaying()) << "disabling stops the source";
  // Muting everything (the window's M key) is remembered across backends.
  Audio::SetMuted(true);
  // Selects the backend anew, and the mute must carry over to it. It is lifted afterwards because
  // it would stay on for later tests.
  Audio::UseSilent();
  EXPECT_TRUE(Audio::recorder()->masterMuted());
  Audio::SetMuted(false);
}

}  // namespace

namespace {

// The window's backend, through SDL's dummy sound driver (no device needed).
TEST_F(AudioTest, MixerBackendPlaysClipsFromFiles) {
  // Must come before UseMixer, since SDL reads the variable when it opens its audio.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  std::string error;
  ASSERT_TRUE(Audio::UseMixer(error)) << error;
  EXPECT_EQ(Audio::recorder(), nullptr);
  auto* src = GameObject::Create("S")->AddComponent<AudioSource>();
  src->clip = AudioClip::Load(dir.path() + "/hit.wav");
  src->Play();
  EXPECT_TRUE(src->isPlaying());
  src->pitch = 1.5f;
  src->PlayOneShot(src->clip);  // a resampled copy
  src->volume = 0.3f;
  src->mute = true;
  h.Step();
  EXPECT_TRUE(src->isPlaying());
  src->Stop();
  EXPECT_FALSE(src->isPlaying());
  // A clip that is not a sound file does not play.
  auto silent = AudioClip::CreateSilent("made", 1);
  src->clip = silent;
  src->Play();
  EXPECT_FALSE(src->isPlaying());
  // Puts the silent backend back before the driver variable is removed, so no later test meets the
  // mixer.
  Audio::UseSilent();
  unsetenv("SDL_AUDIODRIVER");
}

}  // namespace
