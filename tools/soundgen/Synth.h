#pragma once
// The building blocks of Velmora's sound: oscillators, envelopes, filters, drums, a small reverb
// and the buffer operations that lay notes into a piece. Everything works on mono float samples
// at kRate; a piece that loops is mixed circularly, so that the tail of a note that runs past the
// end sounds again at the start and the loop point is continuous.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace soundgen {

/// Samples per second of every clip.
constexpr int kRate = 44100;
constexpr double kPi = 3.14159265358979323846;

/// A mono signal.
using Buffer = std::vector<float>;

/// Number of samples in a time.
[[nodiscard]] size_t Samples(double seconds);
/// Frequency of a MIDI note number (69 = A4 = 440 Hz).
[[nodiscard]] double NoteHz(double midi);

/// A small, repeatable random source (xorshift), so that every build makes the same sound.
class Noise {
 public:
  explicit Noise(uint32_t seed = 1) : state_(seed ? seed : 1) {}
  /// A uniform value in [-1, 1].
  float Next();

 private:
  uint32_t state_;
};

/// Oscillator shapes; the saw and pulse are band-limited (polyBLEP) so that high notes stay clean.
enum class Wave { Sine, Triangle, Saw, Pulse };

/// A running oscillator.
class Osc {
 public:
  explicit Osc(Wave wave, float pulseWidth = 0.5f) : wave_(wave), width_(pulseWidth) {}
  /// The next sample at a frequency.
  float Next(double hz);

 private:
  Wave wave_;
  float width_;
  double phase_ = 0;
};

/// Attack, decay to a sustain level, and release after `hold` seconds; the value at a time.
struct Adsr {
  double attack = 0.005, decay = 0.1, sustain = 0.7, release = 0.1;
  [[nodiscard]] float At(double t, double hold) const;
  /// Time after which the envelope is silent.
  [[nodiscard]] double End(double hold) const { return hold + release; }
};

/// A second-order filter (the usual "cookbook" biquads); the cutoff may change per sample.
class Biquad {
 public:
  enum class Kind { LowPass, HighPass, BandPass };
  Biquad(Kind kind, double hz, double q = 0.707) : kind_(kind), q_(q) { Set(hz); }
  /// Moves the cutoff (or centre) frequency.
  void Set(double hz);
  [[nodiscard]] float Process(float x);

 private:
  Kind kind_;
  double q_;
  double b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0;
  double x1_ = 0, x2_ = 0, y1_ = 0, y2_ = 0;
};

/// Adds `src` into `dst` from sample `at`; with `wrap` the part past the end continues at the
/// start (pieces that loop), else `dst` grows to hold it.
void MixInto(Buffer& dst, const Buffer& src, size_t at, float gain, bool wrap);
/// Multiplies every sample.
void Scale(Buffer& b, float gain);
/// The largest absolute sample.
[[nodiscard]] float Peak(const Buffer& b);
/// Scales so that the peak is `target` (a silent buffer stays silent).
void Normalise(Buffer& b, float target);
/// Fades the first and last samples in and out (for effects, which start and end in silence).
void Fades(Buffer& b, double inSeconds, double outSeconds);

/// A mono room reverb (parallel combs into allpasses). `wet` is the reverb's share. With `loop`
/// the signal is treated as endlessly repeating, so the reverb of the end flows into the start.
void Reverb(Buffer& b, float roomSize, float damping, float wet, bool loop);
/// An echo with feedback, with the same `loop` meaning.
void Echo(Buffer& b, double delaySeconds, float feedback, float wet, bool loop);

// ---- Instruments: each renders one note of `seconds` held length (tails are added) ----

/// A bright brass-like lead: pulse wave through a closing filter, with late vibrato.
[[nodiscard]] Buffer Lead(double hz, double seconds, float brightness = 1);
/// A short off-beat chord stab of saws.
[[nodiscard]] Buffer Stab(const std::vector<double>& hz, double seconds);
/// A round synth bass.
[[nodiscard]] Buffer Bass(double hz, double seconds);
/// An electric piano (two-operator FM with a decaying index).
[[nodiscard]] Buffer EPiano(double hz, double seconds, float velocity = 1);
/// A breathy flute.
[[nodiscard]] Buffer Flute(double hz, double seconds);
/// A soft string pad of detuned saws.
[[nodiscard]] Buffer Pad(const std::vector<double>& hz, double seconds);
/// A piano-like struck string.
[[nodiscard]] Buffer Piano(double hz, double seconds, float velocity = 1);
/// A glockenspiel bar.
[[nodiscard]] Buffer Bell(double hz, double seconds, float velocity = 1);
/// A plucked string (harp, pizzicato).
[[nodiscard]] Buffer Pluck(double hz, double seconds, float brightness = 0.5f, uint32_t seed = 7);

// ---- Drums and noises ----

[[nodiscard]] Buffer Kick(float punch = 1);
[[nodiscard]] Buffer Snare(float tone = 0.5f, uint32_t seed = 11);
[[nodiscard]] Buffer HiHat(bool open = false, uint32_t seed = 13);
[[nodiscard]] Buffer Clap(uint32_t seed = 17);
[[nodiscard]] Buffer Shaker(uint32_t seed = 19);
[[nodiscard]] Buffer Cymbal(double seconds, uint32_t seed = 23);
/// Noise through a band-pass whose centre glides from `fromHz` through `peakHz` to `toHz`,
/// swelling and fading over `seconds` (whooshes and swings).
[[nodiscard]] Buffer Whoosh(double seconds, double fromHz, double peakHz, double toHz, uint32_t seed = 29);
/// A sine gliding exponentially from one frequency to another with an exponential decay.
[[nodiscard]] Buffer Glide(double fromHz, double toHz, double seconds, double decayPerSecond, Wave wave = Wave::Sine);
/// A burst of noise through a band-pass, decaying exponentially (the crack of a slap).
[[nodiscard]] Buffer Crack(double centreHz, double q, double seconds, double decayPerSecond, uint32_t seed = 31);

}  // namespace soundgen
