/*
 * Synthesises mono sounds and provides the operations that combine them. An instrument or drum
 * function sizes a buffer with Samples, then fills it from oscillators, noise or plain sines
 * shaped by filters and an envelope. Osc, Noise and Biquad carry state from sample to sample, so
 * they are created per call and stepped in time order. MixInto lays finished buffers into a longer
 * one, while Reverb and Echo work in place. Noise seeds are constant, passed in or taken from the
 * pitch, so equal arguments give equal samples.
 */
#include "soundgen/Synth.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace soundgen {
namespace {

double Clamp(double v, double lo, double hi) { return std::min(hi, std::max(lo, v)); }

// The polyBLEP correction that removes the aliasing of a jump at phase 0.
double PolyBlep(double t, double dt) {
  // Just after the jump the correction rises from -1 to 0, and just before it from 0 to 1, over
  // one sample on each side. With dt at 0 neither branch is taken, so nothing divides by zero.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1;
  }
  if (t > 1 - dt) {
    t = (t - 1) / dt;
    return t * t + t + t + 1;
  }
  return 0;
}

// Runs a processor over a signal that repeats forever: two passes warm it up, the third is kept,
// so its state at the start of the kept pass is the state the end of the signal leaves.
template <class Step>
void ProcessLoop(Buffer& b, Step&& step) {
  // The warm-up passes discard their output, so the buffer still holds the dry signal when the
  // kept pass starts.
  for (int pass = 0; pass < 2; ++pass)
    for (float x : b) (void)step(x);
  for (float& x : b) x = step(x);
}

// Runs a processor over a one-shot signal with room for its tail.
template <class Step>
void ProcessOnce(Buffer& b, double tailSeconds, Step&& step) {
  b.resize(b.size() + Samples(tailSeconds), 0.0f);
  for (float& x : b) x = step(x);
}

}  // namespace

size_t Samples(double seconds) { return static_cast<size_t>(std::max(0.0, seconds) * kRate + 0.5); }

double NoteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

float Noise::Next() {
  // Xorshift never leaves a state of zero, which is why the constructor replaces a zero seed with
  // 1. From any other state it never reaches zero.
  state_ ^= state_ << 13;
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(static_cast<double>(state_) / 2147483648.0 - 1.0);
}

float Osc::Next(double hz) {
  // A step below half a cycle keeps the two PolyBlep zones apart and lets a single subtraction
  // wrap the phase below.
  double dt = Clamp(hz / kRate, 0.0, 0.49);
  double t = phase_;
  double v = 0;
  switch (wave_) {
    case Wave::Sine: v = std::sin(2 * kPi * t); break;
    case Wave::Triangle: v = 2 * std::abs(2 * t - 1) - 1; break;
    // The saw falls from 1 to -1 at the wrap, so the correction is subtracted; both sides of the
    // jump then meet at 0.
    case Wave::Saw: v = 2 * t - 1 - PolyBlep(t, dt); break;
    case Wave::Pulse: {
      // The pulse has two jumps: it rises at phase 0, where the correction is added, and falls at
      // the pulse width, where it is subtracted. The fmod shifts the phase so that the falling
      // edge lies at 0 for PolyBlep.
      v = t < width_ ? 1 : -1;
      v += PolyBlep(t, dt);
      v -= PolyBlep(std::fmod(t + 1 - width_, 1.0), dt);
      break;
    }
  }
  phase_ += dt;
  if (phase_ >= 1) phase_ -= 1;
  return static_cast<float>(v);
}

float Adsr::At(double t, double hold) const {
  // The level while the note is held. A zero attack or decay makes its branch unreachable, so
  // neither division can be by zero.
  auto held = [this](double u) {
    if (u < 0) return 0.0;
    if (u < attack) return u / attack;
    if (u < attack + decay) return 1 - (1 - sustain) * (u - attack) / decay;
    return sustain;
  };
  if (t <= hold) return static_cast<float>(held(t));
  // The release starts from the level reached at the end of the hold, so a note let go halfway
  // through its attack fades from 0.5 rather than jumping to the sustain level.
  double r = release > 0 ? 1 - (t - hold) / release : 0;
  return static_cast<float>(held(hold) * std::max(0.0, r));
}

// Recomputes the coefficients from the kind, Q and frequency but leaves the sample history alone,
// so a sweep can call this for each sample without restarting the filter. The frequency is held
// between 10 Hz and 19845 Hz, below half the sample rate.
void Biquad::Set(double hz) {
  double w0 = 2 * kPi * Clamp(hz, 10.0, 0.45 * kRate) / kRate;
  double c = std::cos(w0), alpha = std::sin(w0) / (2 * q_);
  double a0 = 1 + alpha;
  switch (kind_) {
    case Kind::LowPass: b0_ = (1 - c) / 2, b1_ = 1 - c, b2_ = (1 - c) / 2; break;
    case Kind::HighPass: b0_ = (1 + c) / 2, b1_ = -(1 + c), b2_ = (1 + c) / 2; break;
    case Kind::BandPass: b0_ = alpha, b1_ = 0, b2_ = -alpha; break;
  }
  // Dividing by a0 here spares Process a division per sample. The feedback terms below are already
  // divided.
  b0_ /= a0, b1_ /= a0, b2_ /= a0;
  a1_ = -2 * c / a0, a2_ = (1 - alpha) / a0;
}

float Biquad::Process(float x) {
  double y = b0_ * x + b1_ * x1_ + b2_ * x2_ - a1_ * y1_ - a2_ * y2_;
  // The older values must move first, or both history slots would end up with the newest sample.
  x2_ = x1_, x1_ = x, y2_ = y1_, y1_ = y;
  return static_cast<float>(y);
}

void MixInto(Buffer& dst, const Buffer& src, size_t at, float gain, bool wrap) {
  // An empty source returns before the growth below, so it never lengthens the destination.
  if (src.empty()) return;
  if (wrap) {
    if (dst.empty()) return;
    // With 100 samples in dst and a 10-sample sound at 95, the last five land on 0 to 4. A source
    // longer than dst goes round again and adds to itself.
    for (size_t i = 0; i < src.size(); ++i) dst[(at + i) % dst.size()] += src[i] * gain;
    return;
  }
  if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.0f);
  for (size_t i = 0; i < src.size(); ++i) dst[at + i] += src[i] * gain;
}

void Scale(Buffer& b, float gain) {
  for (float& x : b) x *= gain;
}

float Peak(const Buffer& b) {
  float p = 0;
  for (float x : b) p = std::max(p, std::abs(x));
  return p;
}

void Normalise(Buffer& b, float target) {
  float p = Peak(b);
  // A peak of 0.5 with a target of 0.9 gives a gain of 1.8. Silence is skipped because its peak
  // would be the divisor.
  if (p > 0) Scale(b, target / p);
}

void Fades(Buffer& b, double inSeconds, double outSeconds) {
  // Each fade is limited to the buffer's length. If the two overlap, the shared samples are
  // multiplied by both.
  size_t in = std::min(b.size(), Samples(inSeconds)), out = std::min(b.size(), Samples(outSeconds));
  for (size_t i = 0; i < in; ++i) b[i] *= static_cast<float>(i) / static_cast<float>(in);
  for (size_t i = 0; i < out; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(out);
}

void Reverb(Buffer& b, float roomSize, float damping, float wet, bool loop) {
  // Delay lengths of the combs and allpasses, in samples at 44.1 kHz (mutually prime-ish).
  static constexpr std::array<int, 8> kCombs{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
  static constexpr std::array<int, 4> kAllpasses{556, 441, 341, 225};
  struct Comb {
    std::vector<float> line;
    size_t i = 0;
    float store = 0;
  };
  struct Allpass {
    std::vector<float> line;
    size_t i = 0;
  };
  std::array<Comb, 8> combs;
  std::array<Allpass, 4> allpasses;
  for (size_t k = 0; k < combs.size(); ++k) combs[k].line.assign(size_t(kCombs[k]), 0.0f);
  for (size_t k = 0; k < allpasses.size(); ++k) allpasses[k].line.assign(size_t(kAllpasses[k]), 0.0f);
  // Feedback stays below 1 so that the combs die away instead of building up.
  const float feedback = std::clamp(roomSize, 0.0f, 0.95f), damp = std::clamp(damping, 0.0f, 1.0f);
  auto step = [&](float x) {
    float in = x * 0.05f, out = 0;
    for (Comb& c : combs) {
      float y = c.line[c.i];
      // A one-pole low-pass inside the feedback path: each trip round the comb loses more treble.
      // With damp at 0 there is no filtering, and at 1 nothing is fed back.
      c.store = y * (1 - damp) + c.store * damp;
      c.line[c.i] = in + c.store * feedback;
      c.i = (c.i + 1) % c.line.size();
      out += y;
    }
    for (Allpass& a : allpasses) {
      float d = a.line[a.i];
      // The line must take the incoming value before the next lines replace out with the allpass
      // result.
      a.line[a.i] = out + d * 0.5f;
      a.i = (a.i + 1) % a.line.size();
      out = d - out;
    }
    // The dry part shrinks as wet grows, unlike in Echo, which adds the repeats on top of the full
    // dry signal.
    return x * (1 - wet) + out * wet;
  };
  // Looping keeps the buffer's length; otherwise 2.5 seconds are appended for the tail.
  if (loop)
    ProcessLoop(b, step);
  else
    ProcessOnce(b, 2.5, step);
}

void Echo(Buffer& b, double delaySeconds, float feedback, float wet, bool loop) {
  // At least one sample, so that the indexing and the modulo work with a delay of zero.
  std::vector<float> line(std::max<size_t>(1, Samples(delaySeconds)), 0.0f);
  size_t i = 0;
  Biquad tone(Biquad::Kind::LowPass, 3500);
  auto step = [&](float x) {
    float d = line[i];
    // The filter sits inside the feedback path, so each repeat is duller than the one before. The
    // repeats die away when feedback is below 1; at 0.5 the eighth is down to 0.5^7, under 1%.
    line[i] = tone.Process(x + d * feedback);
    i = (i + 1) % line.size();
    return x + d * wet;
  };
  if (loop)
    ProcessLoop(b, step);
  else
    ProcessOnce(b, delaySeconds * 8, step);
}

// ---------------- instruments ----------------

Buffer Lead(double hz, double seconds, float brightness) {
  Adsr env{0.008, 0.12, 0.75, 0.08};
  Buffer out(Samples(env.End(seconds)));
  Osc pulse(Wave::Pulse, 0.32f), saw(Wave::Saw);
  Biquad lp(Biquad::Kind::LowPass, hz * 6, 1.1);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Vibrato fades in between 0.18 s and 0.43 s, up to 0.45% of the pitch, so short notes stay
    // steady.
    double depth = std::clamp((t - 0.18) / 0.25, 0.0, 1.0) * 0.0045;
    double f = hz * (1 + depth * std::sin(2 * kPi * 5.6 * t));
    // At 440 Hz and brightness 1 the cutoff falls from 3292 Hz towards 1092 Hz, which gives the
    // bright start.
    lp.Set(hz * (1.8 + 5 * std::exp(-t * 9)) * brightness + 300);
    float v = pulse.Next(f) * 0.7f + saw.Next(f * 1.003) * 0.3f;
    out[i] = lp.Process(v) * env.At(t, seconds);
  }
  return out;
}

Buffer Stab(const std::vector<double>& hz, double seconds) {
  Adsr env{0.003, 0.07, 0.3, 0.05};
  // Longer notes are cut to 0.12 s, so with the release a stab lasts 0.17 s at most.
  double hold = std::min(seconds, 0.12);
  Buffer out(Samples(env.End(hold)), 0.0f);
  for (double f : hz) {
    Osc a(Wave::Saw), b(Wave::Saw);
    Biquad lp(Biquad::Kind::LowPass, 2400, 0.8);
    for (size_t i = 0; i < out.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      float v = (a.Next(f) + b.Next(f * 1.006)) * 0.5f;
      // Dividing by the number of notes keeps the level similar for small and large chords. An
      // empty chord gives silence, as the loop never runs.
      out[i] += lp.Process(v) * env.At(t, hold) / static_cast<float>(hz.size());
    }
  }
  return out;
}

Buffer Bass(double hz, double seconds) {
  Adsr env{0.004, 0.18, 0.55, 0.05};
  Buffer out(Samples(env.End(seconds)));
  Osc saw(Wave::Saw), sub(Wave::Sine);
  Biquad lp(Biquad::Kind::LowPass, 800, 1.3);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The cutoff follows the pitch: at 55 Hz it drops from 1065 Hz towards 165 Hz.
    lp.Set(hz * 3 + 900 * std::exp(-t * 14));
    float v = saw.Next(hz) * 0.6f + sub.Next(hz) * 0.6f;
    out[i] = lp.Process(v) * env.At(t, seconds);
  }
  return out;
}

Buffer EPiano(double hz, double seconds, float velocity) {
  double release = 0.3;
  Buffer out(Samples(seconds + release));
  // The tine partial is left out from about 1143 Hz up, where 14 times the pitch reaches 16000 Hz.
  bool tine = hz * 14 < 16000;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Velocity raises the modulation depth as well as the level, so harder notes are brighter, not
    // just louder.
    double index = (1.4 * velocity) * std::exp(-t * 3.5) + 0.15;
    double mod = std::sin(2 * kPi * hz * t) * index;
    double v = std::sin(2 * kPi * hz * t + mod);
    if (tine) v += std::sin(2 * kPi * hz * 14 * t) * 0.07 * std::exp(-t * 40);
    double amp = std::min(1.0, t / 0.002) * std::exp(-t * 1.1);
    if (t > seconds) amp *= std::max(0.0, 1 - (t - seconds) / release);
    out[i] = static_cast<float>(v * amp * velocity);
  }
  return out;
}

Buffer Flute(double hz, double seconds) {
  Adsr env{0.06, 0.1, 0.85, 0.12};
  Buffer out(Samples(env.End(seconds)));
  Noise noise(static_cast<uint32_t>(hz * 10));
  Biquad breath(Biquad::Kind::BandPass, hz * 2, 2);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double depth = std::clamp((t - 0.2) / 0.3, 0.0, 1.0) * 0.003;
    // The phase is summed step by step because the vibrato changes the frequency; multiplying the
    // current frequency by t would make the phase jump ever further as the note goes on.
    phase += hz * (1 + depth * std::sin(2 * kPi * 5 * t)) / kRate;
    double v = std::sin(2 * kPi * phase) + 0.12 * std::sin(4 * kPi * phase) + 0.05 * std::sin(6 * kPi * phase);
    v += breath.Process(noise.Next()) * 0.35;
    out[i] = static_cast<float>(v * env.At(t, seconds));
  }
  return out;
}

Buffer Pad(const std::vector<double>& hz, double seconds) {
  Adsr env{0.35, 0.3, 0.8, 0.6};
  Buffer out(Samples(env.End(seconds)), 0.0f);
  for (double f : hz) {
    std::array<Osc, 3> saws{Osc(Wave::Saw), Osc(Wave::Saw), Osc(Wave::Saw)};
    // The outer saws lie 0.4% to either side, so at 440 Hz they beat against the middle one about
    // 1.8 times a second.
    std::array<double, 3> detune{0.996, 1.0, 1.004};
    Biquad lp(Biquad::Kind::LowPass, 1100, 0.7);
    for (size_t i = 0; i < out.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      float v = 0;
      for (size_t k = 0; k < 3; ++k) v += saws[k].Next(f * detune[k]);
      out[i] += lp.Process(v / 3) * env.At(t, seconds) / static_cast<float>(hz.size());
    }
  }
  return out;
}

Buffer Piano(double hz, double seconds, float velocity) {
  double damper = 0.18, ring = std::max(seconds, 0.05);
  Buffer out(Samples(ring + damper), 0.0f);
  // Higher notes die sooner: the factor is 1 near middle C and 2 two octaves above.
  double pitchFactor = std::sqrt(hz / 261.6);
  for (int n = 1; n <= 10; ++n) {
    double fn = n * hz * std::sqrt(1 + 0.0001 * n * n);  // a slight stretch, as real strings have
    // Partials rise with n, so the first one too high ends the loop.
    if (fn > 16000) break;
    // Velocity acts more strongly on the partials above the third, so a hard strike has more
    // treble.
    double amp = std::pow(n, -1.2) * (0.6 + 0.4 * velocity * (n > 3 ? 1.0 : 0.5));
    double decay = (0.8 + 0.45 * n) * pitchFactor;
    for (size_t i = 0; i < out.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      double a = amp * std::exp(-t * decay) * std::min(1.0, t / 0.0015);
      if (t > ring) a *= std::max(0.0, 1 - (t - ring) / damper);
      out[i] += static_cast<float>(std::sin(2 * kPi * fn * t) * a * velocity);
    }
  }
  // A noise burst of 20 ms stands for the hammer's knock, seeded by the pitch so that a repeated
  // note sounds the same.
  Noise noise(static_cast<uint32_t>(hz * 3));
  Biquad hammer(Biquad::Kind::BandPass, std::min(hz * 8, 6000.0), 1);
  for (size_t i = 0; i < std::min(out.size(), Samples(0.02)); ++i) {
    double t = static_cast<double>(i) / kRate;
    out[i] += hammer.Process(noise.Next()) * static_cast<float>(0.15 * velocity * std::exp(-t * 250));
  }
  return out;
}

Buffer Bell(double hz, double seconds, float velocity) {
  static constexpr std::array<double, 4> kRatio{1, 2.756, 5.404, 8.933}, kAmp{1, 0.45, 0.22, 0.1},
      kDecay{2.4, 4.5, 8, 13};
  // The held length only sets how long the buffer is; the partials decay from the strike on,
  // without a release.
  Buffer out(Samples(std::max(seconds, 0.0) + 1.6), 0.0f);
  for (size_t k = 0; k < kRatio.size(); ++k) {
    double f = hz * kRatio[k];
    if (f > 18000) break;
    for (size_t i = 0; i < out.size(); ++i) {
      double t = static_cast<double>(i) / kRate;
      out[i] += static_cast<float>(std::sin(2 * kPi * f * t) * kAmp[k] * std::exp(-t * kDecay[k]) *
                                   std::min(1.0, t / 0.001) * velocity);
    }
  }
  return out;
}

Buffer Pluck(double hz, double seconds, float brightness, uint32_t seed) {
  // The loop delays by its line, half a sample for the two-point average and the allpass's
  // fraction; the fraction is kept in [0.1, 1.1) where the allpass behaves well.
  double delay = static_cast<double>(kRate) / hz - 0.5;
  // At 440 Hz the delay is 99.73 samples: the line holds 99 and the allpass supplies the remaining
  // 0.73, without which the note would be out of tune.
  size_t n = std::max<size_t>(2, static_cast<size_t>(std::floor(delay - 0.1)));
  double frac = delay - static_cast<double>(n);
  double c = (1 - frac) / (1 + frac);
  std::vector<float> line(n);
  Noise noise(seed);
  float lp = 0;
  for (float& x : line) {
    // Smoothing the starting noise sets the tone: brightness 1 leaves it raw, lower values dull
    // it. The lower limit keeps the line from staying silent.
    lp += (noise.Next() - lp) * std::clamp(brightness, 0.05f, 1.0f);
    x = lp;
  }
  double hold = std::max(seconds, 0.05), damp = 0.12;
  Buffer out(Samples(hold + damp));
  size_t i = 0;
  float prev = 0, apIn = 0, apOut = 0;
  for (size_t s = 0; s < out.size(); ++s) {
    double t = static_cast<double>(s) / kRate;
    float cur = line[i];
    float avg = 0.5f * (cur + prev);
    prev = cur;
    float ap = static_cast<float>(c * (avg - apOut) + apIn);
    apIn = avg, apOut = ap;
    // After the hold the string loses 4% per trip instead of 0.4%, on top of the output fade
    // below, which does not feed back into the line.
    float loss = t > hold ? 0.96f : 0.996f;
    line[i] = ap * loss;
    i = (i + 1) % n;
    double amp = t > hold ? std::max(0.0, 1 - (t - hold) / damp) : 1.0;
    out[s] = static_cast<float>(cur * amp);
  }
  return out;
}

// ---------------- drums and noises ----------------

Buffer Kick(float punch) {
  Buffer out(Samples(0.45));
  Noise noise(3);
  double phase = 0;
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The pitch drops from 168 Hz towards 48 Hz, summed into a phase so that the sweep has no
    // jumps.
    phase += (48 + 120 * std::exp(-t * 32)) / kRate;
    double v = std::sin(2 * kPi * phase) * std::exp(-t * 7) + noise.Next() * 0.25 * punch * std::exp(-t * 350);
    out[i] = static_cast<float>(v);
  }
  return out;
}

Buffer Snare(float tone, uint32_t seed) {
  Buffer out(Samples(0.3));
  Noise noise(seed);
  Biquad hp(Biquad::Kind::HighPass, 1400, 0.7);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Only the two drum-head sines scale with tone. They fade faster than the rattle, which is
    // left at the end.
    double body = (std::sin(2 * kPi * 185 * t) + 0.6 * std::sin(2 * kPi * 330 * t)) * std::exp(-t * 22) * tone;
    double rattle = hp.Process(noise.Next()) * std::exp(-t * 15);
    out[i] = static_cast<float>((body * 0.6 + rattle) * std::min(1.0, t / 0.0008));
  }
  return out;
}

Buffer HiHat(bool open, uint32_t seed) {
  Buffer out(Samples(open ? 0.5 : 0.08));
  Noise noise(seed);
  Biquad hp(Biquad::Kind::HighPass, 7000, 0.8);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    out[i] = hp.Process(noise.Next()) * static_cast<float>(std::exp(-t * (open ? 7 : 48)));
  }
  return out;
}

Buffer Clap(uint32_t seed) {
  Buffer out(Samples(0.3));
  Noise noise(seed);
  Biquad bp(Biquad::Kind::BandPass, 1150, 1.4);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    double env = std::exp(-t * 18);
    // Three bursts of 8 ms, starting 11 ms apart, rise to 1.3 above the common tail. Taking the
    // maximum lets the tail fill the gaps.
    for (double burst : {0.0, 0.011, 0.022})
      if (t >= burst && t < burst + 0.008) env = std::max(env, std::exp(-(t - burst) * 300) + 0.3);
    out[i] = bp.Process(noise.Next()) * static_cast<float>(env * 2.5);
  }
  return out;
}

Buffer Shaker(uint32_t seed) {
  Buffer out(Samples(0.12));
  Noise noise(seed);
  Biquad hp(Biquad::Kind::HighPass, 5000, 0.7);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The 15 ms rise makes a soft swell, with its peak of about 0.64 where the rise ends.
    double env = std::min(1.0, t / 0.015) * std::exp(-t * 30);
    out[i] = hp.Process(noise.Next()) * static_cast<float>(env);
  }
  return out;
}

Buffer Cymbal(double seconds, uint32_t seed) {
  Buffer out(Samples(seconds));
  Noise noise(seed);
  Biquad hp(Biquad::Kind::HighPass, 5000, 0.7), bp(Biquad::Kind::BandPass, 9000, 1.5);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    float n = noise.Next();
    // The decay is measured against the length, so a cymbal of any duration ends at e^-7.5, about
    // 0.0006.
    out[i] = (hp.Process(n) * 0.6f + bp.Process(n)) * static_cast<float>(std::exp(-t * 3.0 / seconds * 2.5));
  }
  return out;
}

Buffer Whoosh(double seconds, double fromHz, double peakHz, double toHz, uint32_t seed) {
  Buffer out(Samples(seconds));
  Noise noise(seed);
  Biquad bp(Biquad::Kind::BandPass, fromHz, 2.2);
  for (size_t i = 0; i < out.size(); ++i) {
    double u = static_cast<double>(i) / static_cast<double>(out.size());
    // Each half glides by equal ratios and both meet at the peak: from 400 Hz to 1600 Hz, a
    // quarter of the way is 800 Hz. The frequencies must be above zero.
    double centre = u < 0.5 ? fromHz * std::pow(peakHz / fromHz, 2 * u) : peakHz * std::pow(toHz / peakHz, 2 * u - 1);
    bp.Set(centre);
    out[i] = bp.Process(noise.Next()) * static_cast<float>(std::pow(std::sin(kPi * u), 1.5) * 2);
  }
  return out;
}

Buffer Glide(double fromHz, double toHz, double seconds, double decayPerSecond, Wave wave) {
  Buffer out(Samples(seconds));
  Osc osc(wave);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Equal times cover equal intervals: from 800 Hz to 200 Hz, the midpoint is 400 Hz.
    double f = fromHz * std::pow(toHz / fromHz, t / seconds);
    out[i] = osc.Next(f) * static_cast<float>(std::exp(-t * decayPerSecond) * std::min(1.0, t / 0.001));
  }
  return out;
}

Buffer Crack(double centreHz, double q, double seconds, double decayPerSecond, uint32_t seed) {
  Buffer out(Samples(seconds));
  Noise noise(seed);
  Biquad bp(Biquad::Kind::BandPass, centreHz, q);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // The rise of 0.5 ms avoids a click at the start while keeping the attack sharp.
    out[i] = bp.Process(noise.Next()) * static_cast<float>(std::exp(-t * decayPerSecond) * std::min(1.0, t / 0.0005));
  }
  return out;
}

}  // namespace soundgen
