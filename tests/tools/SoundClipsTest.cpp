// The sounds the build synthesises: every clip the game plays is there, as long as it should
// be, below full scale, and the music that repeats has no click at its seam.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "core/AudioControllor.h"
#include "engine/testing/Harness.h"
#include "scenes/Scenes.h"
#include "soundgen/Wav.h"

namespace {

struct Expected {
  const char* name;
  double minSeconds, maxSeconds;
  bool loop;
};

// Each clip of the game with the length its use allows: effects short enough not to trail
// behind the next action, music long enough not to tire in a loop.
const Expected kClips[] = {
    {"se_tap", 0.03, 0.3, false},          {"se_page", 0.05, 0.5, false},   {"se_ok", 0.1, 2.5, false},
    {"se_win", 1.0, 3.5, false},           {"se_lose", 1.0, 3.5, false},    {"se_stun", 0.4, 2.5, false},
    {"se_swing", 0.1, 0.5, false},         {"se_bloom", 0.05, 0.5, false},  {"se_bell", 0.4, 2.0, false},
    {"se_rush", 0.3, 2.0, false},          {"se_hit", 0.1, 0.6, false},     {"se_dodge", 0.15, 0.6, false},
    {"se_slap_rush", 0.1, 0.6, false},     {"se_counter", 0.2, 1.0, false}, {"se_block", 0.1, 0.6, false},
    {"se_critical_blow", 0.4, 2.5, false}, {"bgm_title", 10, 60, true},     {"bgm_story", 20, 90, true},
    {"bgm_battle", 20, 90, true},          {"bgm_ending", 20, 90, true},    {"bgm_continue", 15, 60, false},
};

std::string PathOf(const std::string& name) {
  return engine::Application::assetOverlayPath() + "/sound/" + name + ".wav";
}

// How far the step across the seam stands out from the signal's own steps nearby: the second
// difference at the seam over the RMS of the second differences within 10 ms on either side.
double SeamRatio(const soundgen::Buffer& b) {
  const size_t n = b.size(), window = 441;
  auto at = [&](long i) { return static_cast<double>(b[static_cast<size_t>((i % long(n) + long(n)) % long(n))]); };
  auto d2 = [&](long i) { return at(i + 1) - 2 * at(i) + at(i - 1); };
  double seam = std::max(std::abs(d2(0)), std::abs(d2(-1)));
  double sum = 0;
  int count = 0;
  for (long k = 2; k < long(window); ++k) {
    sum += d2(k) * d2(k) + d2(-1 - k) * d2(-1 - k);
    count += 2;
  }
  double rms = std::sqrt(sum / count);
  return rms > 0 ? seam / rms : (seam > 0 ? 1e9 : 0);
}

TEST(SoundClips, EveryClipIsGeneratedWithItsLengthAndHeadroom) {
  for (const Expected& e : kClips) {
    SCOPED_TRACE(e.name);
    soundgen::WavData wav;
    ASSERT_TRUE(soundgen::ReadWav(PathOf(e.name), wav)) << PathOf(e.name);
    EXPECT_EQ(wav.rate, soundgen::kRate);
    EXPECT_EQ(wav.channels, 1);
    double seconds = static_cast<double>(wav.samples.size()) / wav.rate;
    EXPECT_GE(seconds, e.minSeconds);
    EXPECT_LE(seconds, e.maxSeconds);
    float peak = soundgen::Peak(wav.samples);
    EXPECT_LT(peak, 0.99f) << "the clip reaches full scale";
    EXPECT_GT(peak, 0.1f) << "the clip is (nearly) silent";
    if (e.loop) {
      EXPECT_LT(SeamRatio(wav.samples), 6.0) << "the loop clicks at its seam";
    } else {
      // An effect starts and ends in silence, so that playing it never clicks either.
      EXPECT_LT(std::abs(wav.samples.front()), 0.01f);
      EXPECT_LT(std::abs(wav.samples.back()), 0.01f);
    }
  }
}

TEST(SoundClips, TheSeamCheckFindsAClickThatACutLoopWouldHave) {
  // A steady tone cut off mid-cycle: the kind of loop a plain render makes.
  soundgen::Buffer cut(soundgen::Samples(1.0));
  for (size_t i = 0; i < cut.size(); ++i)
    cut[i] = static_cast<float>(0.5 * std::sin(2 * soundgen::kPi * 437.3 * static_cast<double>(i) / soundgen::kRate));
  EXPECT_GT(SeamRatio(cut), 6.0);
  // The same tone over a whole number of cycles repeats without a seam.
  soundgen::Buffer whole(soundgen::kRate);
  for (size_t i = 0; i < whole.size(); ++i)
    whole[i] = static_cast<float>(0.5 * std::sin(2 * soundgen::kPi * 441 * static_cast<double>(i) / soundgen::kRate));
  EXPECT_LT(SeamRatio(whole), 6.0);
}

TEST(SoundClips, TheScenesAudioFindsEveryClipAmongTheGeneratedOnes) {
  scenes::RegisterAll();
  std::set<std::string> expected;
  for (const Expected& e : kClips) expected.insert(e.name);
  for (const char* scene : {"GameMainS1", "StaffRoll", "DemoMainContinue"}) {
    SCOPED_TRACE(scene);
    engine::testing::Harness h;
    h.Load(scene);
    auto audio = engine::FindObjectsOfType<AudioControllor>();
    ASSERT_FALSE(audio.empty());
    for (AudioControllor* a : audio)
      for (const auto* list : {&a->BGM_Clip, &a->SE_Clip, &a->BattleSE_Clip}) {
        ASSERT_FALSE(list->empty());
        for (const engine::AudioClipPtr& clip : *list) {
          ASSERT_NE(clip, nullptr);
          EXPECT_TRUE(expected.count(clip->name)) << clip->name << " is not a clip the build makes";
          EXPECT_EQ(clip->path(), PathOf(clip->name)) << "not taken from the generated assets";
        }
      }
  }
}

}  // namespace
