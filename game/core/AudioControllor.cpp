/*
 * Plays music on the object's first AudioSource and effects on the next three in turn.
 * FetchSources fills the list that Source indexes with a bounds check, so a missing source makes a
 * call do nothing instead of failing. SetSE and SetBattleSE share PlayEffect, and with it one
 * rotation.
 */
#include "core/AudioControllor.h"

#include "engine/core/Log.h"

using namespace engine;

void AudioControllor::Awake() { FetchSources(); }

void AudioControllor::FetchSources() {
  AudioS.clear();
  for (AudioSource* s : gameObject()->GetComponents<AudioSource>()) AudioS.emplace_back(s);
  SeChannel = 1;
}

AudioSource* AudioControllor::Source(int i) const {
  return i >= 0 && i < static_cast<int>(AudioS.size()) ? AudioS[i].get() : nullptr;
}

void AudioControllor::SetBGM(int n, bool lp) {
  int channel = SeChannel;
  FetchSources();
  SeChannel = channel;  // fetching the sources again keeps the effect rotation
  AudioSource* music = Source(0);
  if (!music) return;
  // A bad number leaves the current music playing.
  if (n < 0 || n >= static_cast<int>(BGM_Clip.size())) {
    Log::Warning("AudioControllor: no music piece " + std::to_string(n));
    return;
  }
  music->loop = lp;
  music->clip = BGM_Clip[n];
  music->Play();
}

void AudioControllor::StopBGM() {
  if (AudioSource* music = Source(0)) music->Stop();
}

void AudioControllor::MuteBgm() {
  if (AudioSource* music = Source(0)) music->mute = true;
}

void AudioControllor::UnmuteBgm() {
  if (AudioSource* music = Source(0)) music->mute = false;
}

void AudioControllor::SetSE(int n) {
  if (AudioS.empty()) FetchSources();
  PlayEffect(SE_Clip, n, "effect");
}

void AudioControllor::SetBattleSE(int n) { PlayEffect(BattleSE_Clip, n, "battle effect"); }

void AudioControllor::PlayEffect(const std::vector<AudioClipPtr>& clips, int n, const char* what) {
  // The null test matters for battle effects, whose list starts as six empty slots.
  if (n < 0 || n >= static_cast<int>(clips.size()) || !clips[n]) {
    Log::Warning(std::string("AudioControllor: no ") + what + " " + std::to_string(n));
    return;
  }
  if (AudioSource* s = Source(SeChannel)) s->PlayOneShot(clips[n]);
  // The channel runs 1, 2, 3, 1 and skips 0, which belongs to the music.
  SeChannel = SeChannel >= 3 ? 1 : SeChannel + 1;
}
