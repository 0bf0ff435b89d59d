/*
 * Synthesises a fixed set of game sounds in code, from short effects to full music themes. A table
 * pairs a clip name with its loop flag, peak level and maker function, and the render step calls
 * the maker and then finishes its buffer. Effects layer one-shot sounds at times in seconds.
 * Themes parse written notes and chords, place them by beat on separate tracks, add reverb to each
 * track and mix them in a piece. A theme reports badly written music before it renders any audio.
 */
#include "soundgen/Recipes.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "soundgen/Score.h"

namespace soundgen {
namespace {

// ---------------- helpers ----------------

// Lays `sound` into `out` at a time in seconds (one-shot effects).
void At(Buffer& out, const Buffer& sound, double seconds, float gain) {
  // Effects get the empty buffer that Render clears and never size it themselves, so its length
  // comes from what is mixed in here.
  MixInto(out, sound, Samples(seconds), gain, false);
}

// A pitched brass note with an adjustable vibrato and filter (the sad trombone of a loss).
Buffer Horn(double hz, double seconds, double vibrato, double rate, double brightness) {
  Adsr env{0.03, 0.1, 0.8, 0.12};
  // The length comes from the envelope's own end time rather than from `seconds`, so the envelope
  // decides where the note stops.
  Buffer out(Samples(env.End(seconds)));
  Osc saw(Wave::Saw), pulse(Wave::Pulse, 0.4f);
  Biquad lp(Biquad::Kind::LowPass, hz * 3, 2.0);
  for (size_t i = 0; i < out.size(); ++i) {
    double t = static_cast<double>(i) / kRate;
    // Vibrato fades in over the first 0.3 s, so the note starts on pitch. With `vibrato` 0, depth
    // stays 0 and the pitch never moves.
    double depth = std::clamp(t / 0.3, 0.0, 1.0) * vibrato;
    double wob = std::sin(2 * kPi * rate * t);
    double f = hz * (1 + depth * wob);
    // The filter opens and closes with the wobble: the "wah" of a mute.
    lp.Set(hz * brightness * (1.6 + 0.9 * (0.5 + 0.5 * wob) * (depth > 0 ? 1 : 0)) + 200);
    // The two oscillator weights add up to 1, so mixing them does not raise the level above that
    // of a single wave.
    out[i] = lp.Process(saw.Next(f) * 0.6f + pulse.Next(f) * 0.4f) * env.At(t, seconds);
  }
  return out;
}

// Chords written per bar; a bar may hold two chords ("Bb C"), each taking half of it.
struct ChordAt {
  std::string name;
  // Start and length, both in beats; the start counts from the beginning of the piece, not of the
  // bar.
  double beat, beats;
};
// Splits each bar's text on spaces and shares the bar equally between its names. With 4 beats to a
// bar, "Bb C" at index 6 gives each = 2, so Bb starts at beat 24 and C at beat 26.
std::vector<ChordAt> Chords(const std::vector<std::string>& bars, double barBeats) {
  std::vector<ChordAt> out;
  for (size_t b = 0; b < bars.size(); ++b) {
    std::istringstream in(bars[b]);
    std::vector<std::string> names;
    for (std::string n; in >> n;) names.push_back(n);
    // A bar with no names divides by zero here, but the loop below then runs zero times and the
    // result is not used.
    double each = barBeats / static_cast<double>(names.size());
    for (size_t k = 0; k < names.size(); ++k)
      out.push_back({names[k], static_cast<double>(b) * barBeats + static_cast<double>(k) * each, each});
  }
  return out;
}

// Parses a melody line, shifted by `transpose` semitones, with a gentle accent pattern.
bool Melody(const std::string& text, double unit, double barBeats, int transpose, std::vector<Note>& notes,
            std::string& error) {
  // On failure `error` is left as ParseLine set it, and no transposing or accenting is done.
  if (!ParseLine(text, unit, barBeats, 0, notes, error)) return false;
  for (Note& n : notes) {
    // Shifting after parsing lets the written line stay in a readable octave while the instrument
    // plays in another, such as -12 for the battle lead and 12 for the continue tune.
    n.midi += transpose;
    double inBar = std::fmod(n.beat, barBeats);
    // The downbeat gets 1.0, other whole beats 0.9 and anything between them 0.8. In 4/4, beat 4
    // gives inBar 0 and so 1.0, beat 5 gives 0.9, and beat 5.5 gives 0.8. The tolerance absorbs
    // rounding in the beat sums.
    n.velocity = inBar < 1e-6 ? 1.0f : (std::fmod(inBar, 1.0) < 1e-6 ? 0.9f : 0.8f);
  }
  return true;
}

// Finds the latest note end instead of trusting the last note in the list, and compares it with
// the piece's total beats: 16 bars of 4 allow 64. Shorter tunes pass, and so does an empty list.
bool CheckLength(const std::vector<Note>& notes, const Piece& piece, const char* what, std::string& error) {
  double end = 0;
  for (const Note& n : notes) end = std::max(end, n.beat + n.beats);
  if (end > piece.bars() * piece.barBeats() + 1e-6) {
    error = std::string(what) + " runs past the end of the piece";
    return false;
  }
  return true;
}

// ---------------- effects ----------------

bool Tap(Buffer& out, std::string&) {
  // Both layers start at 0, so the falling tone and the quiet click are heard as one tap.
  At(out, Glide(1500, 900, 0.07, 45), 0, 1);
  At(out, Crack(4000, 2, 0.012, 400), 0, 0.3f);
  return true;
}

bool Page(Buffer& out, std::string&) {
  At(out, Whoosh(0.2, 1500, 5200, 2400, 41), 0, 0.5f);
  // The two cracks come 0.02 s and 0.09 s in, on top of the whoosh, the second one softer.
  At(out, Crack(3600, 0.6, 0.08, 55, 43), 0.02, 0.8f);
  At(out, Crack(4200, 0.6, 0.06, 70, 47), 0.09, 0.6f);
  return true;
}

bool Ok(Buffer& out, std::string&) {
  At(out, Bell(NoteHz(88), 0.05), 0, 1);         // E6
  At(out, Bell(NoteHz(95), 0.05), 0.09, 0.85f);  // B6
  // Reverb comes after the last layer so that both bells share the same room; the other effects
  // with a reverb follow this order too.
  Reverb(out, 0.7f, 0.4f, 0.2f, false);
  return true;
}

bool Win(Buffer& out, std::string&) {
  // The three pickup notes start at 0, 0.13 and 0.26 s, and everything at step * 3 lands together
  // at 0.39 s. Changing `step` moves the whole fanfare and keeps it aligned.
  const double step = 0.13;
  const int notes[] = {67, 72, 76};  // G4 C5 E5, then a held G5 over the C major chord
  // Each note gets 0.8 of a step, about 0.104 s, to keep the repeated attacks apart.
  for (int i = 0; i < 3; ++i) At(out, Lead(NoteHz(notes[i]), step * 0.8, 1.2f), step * i, 0.8f);
  // Notes 79, 72 and 64 are G5, C5 and E4; the top one is loudest so that the melody stands out of
  // the chord.
  At(out, Lead(NoteHz(79), 1.0, 1.3f), step * 3, 0.9f);
  At(out, Lead(NoteHz(72), 1.0, 0.9f), step * 3, 0.45f);
  At(out, Lead(NoteHz(64), 1.0, 0.9f), step * 3, 0.4f);
  At(out, Snare(0.4f), 0, 0.35f);
  At(out, Snare(0.4f), step, 0.35f);
  At(out, Snare(0.4f), step * 2, 0.4f);
  At(out, Cymbal(1.8), step * 3, 0.35f);
  At(out, Kick(1), step * 3, 0.6f);
  Reverb(out, 0.75f, 0.35f, 0.22f, false);
  return true;
}

bool Lose(Buffer& out, std::string&) {
  const double step = 0.42;
  const int notes[] = {67, 66, 65};  // G4 F#4 F4, then a long wobbling E4
  // The pitches are written an octave above where they sound. A vibrato of 0 keeps these three
  // steady, which leaves the wobble for the last note.
  for (int i = 0; i < 3; ++i) At(out, Horn(NoteHz(notes[i] - 12), step * 0.85, 0, 0, 2.2), step * i, 0.8f);
  // 0.018 bends the pitch by 1.8 percent each way, about a third of a semitone, 6.5 times a
  // second. It starts at 1.26 s, one step after the third note.
  At(out, Horn(NoteHz(64 - 12), 1.3, 0.018, 6.5, 2.2), step * 3, 0.9f);
  Reverb(out, 0.6f, 0.4f, 0.15f, false);
  return true;
}

bool Stun(Buffer& out, std::string&) {
  // Chirps alternate between a low and a high glide every 0.09 s. The last two, at 0.54 and 0.63
  // s, drop from 0.8 to 0.5 so that the flutter dies away.
  for (int i = 0; i < 8; ++i) {
    bool high = i % 2 == 1;
    At(out, Glide(high ? 3300 : 2600, high ? 4300 : 3500, 0.07, 25), 0.09 * i, i < 6 ? 0.8f : 0.5f);
  }
  At(out, Bell(NoteHz(96), 0.1), 0.0, 0.25f);
  // 0.36 s is also the start of the fifth chirp (0.09 * 4), so this bell rings with the pattern.
  At(out, Bell(NoteHz(100), 0.1), 0.36, 0.2f);
  Echo(out, 0.12, 0.35f, 0.4f, false);
  return true;
}

bool Swing(Buffer& out, std::string&) {
  At(out, Whoosh(0.22, 500, 1800, 700, 53), 0, 1);
  return true;
}

bool Bloom(Buffer& out, std::string&) {
  At(out, Glide(600, 1400, 0.12, 15), 0, 1);
  At(out, Glide(2637, 2700, 0.15, 30), 0.05, 0.2f);  // a short E7 sparkle
  return true;
}

bool RingBell(Buffer& out, std::string&) {
  // A boxing-ring bell: two strokes of a bright metallic partial set.
  auto stroke = [] {
    // Frequencies relative to 1180 Hz. Several are not whole multiples, which gives the sound its
    // metallic colour.
    static constexpr double kRatio[] = {1, 2.0, 2.76, 4.1, 5.4};
    static constexpr double kAmp[] = {1, 0.6, 0.5, 0.3, 0.2};
    // Must start at zero, because the partials are summed into it one after another.
    Buffer b(Samples(1.2), 0.0f);
    for (int k = 0; k < 5; ++k)
      for (size_t i = 0; i < b.size(); ++i) {
        double t = static_cast<double>(i) / kRate;
        // Higher partials fade faster: the decay rate is 3 per second for k = 0 and 11 for k = 4,
        // so the strike is bright and the ring-out mellow. The amplitudes add up to 2.6, so the
        // sum can pass 1; Render scales the finished clip to its peak.
        b[i] += static_cast<float>(std::sin(2 * kPi * 1180 * kRatio[k] * t) * kAmp[k] * std::exp(-t * (3.0 + k * 2)));
      }
    return b;
  };
  At(out, stroke(), 0, 1);
  At(out, stroke(), 0.26, 0.9f);
  // A short click on each stroke's start time gives the smooth sine sum a hard attack. These two
  // times must move together with the strokes above.
  At(out, Crack(5000, 1, 0.02, 200), 0, 0.4f);
  At(out, Crack(5000, 1, 0.02, 200), 0.26, 0.4f);
  return true;
}

bool RushStart(Buffer& out, std::string&) {
  At(out, Glide(250, 1300, 0.35, 3, Wave::Saw), 0, 0.25f);
  // Kick, snare and cymbal share the 0.33 s start, so they are heard as one impact that the rising
  // saw leads up to.
  At(out, Kick(1.3f), 0.33, 1);
  At(out, Snare(0.6f), 0.33, 0.7f);
  At(out, Cymbal(1.2), 0.33, 0.45f);
  Reverb(out, 0.7f, 0.3f, 0.2f, false);
  return true;
}

// Battle effect 0: a clean slap on the cheek.
bool Hit(Buffer& out, std::string&) {
  At(out, Crack(2200, 0.9, 0.25, 38, 61), 0, 1);
  At(out, Crack(5200, 1.5, 0.05, 120, 67), 0, 0.5f);
  At(out, Glide(180, 90, 0.12, 30), 0, 0.6f);
  Reverb(out, 0.5f, 0.5f, 0.14f, false);
  return true;
}

// Battle effect 1: the rival ducks the slap.
bool Dodge(Buffer& out, std::string&) {
  At(out, Whoosh(0.38, 350, 2400, 500, 71), 0, 1);
  return true;
}

// Battle effect 2: a critical or rush slap, sharper and with a pop.
bool RushSlap(Buffer& out, std::string&) {
  At(out, Crack(2800, 1.1, 0.2, 45, 73), 0, 1);
  At(out, Crack(6200, 2, 0.04, 150, 79), 0, 0.6f);
  At(out, Glide(900, 500, 0.08, 40), 0, 0.35f);
  Reverb(out, 0.5f, 0.5f, 0.12f, false);
  return true;
}

// Battle effect 3: the rival's counter blow, heavy and low.
bool Counter(Buffer& out, std::string&) {
  At(out, Whoosh(0.12, 600, 1800, 900, 83), 0, 0.5f);
  // The crack and the low glide both wait until 0.1 s, so the whoosh is heard as the wind-up
  // before the blow.
  At(out, Crack(1500, 0.8, 0.3, 25, 89), 0.1, 1);
  At(out, Glide(120, 45, 0.35, 10), 0.1, 0.9f);
  Reverb(out, 0.55f, 0.5f, 0.16f, false);
  return true;
}

// Battle effect 4: a strike caught on the guard: a bright clack of hand on forearm and a short
// ringing "ting" on top, nothing like the low, heavy thump of a blow that lands.
bool Block(Buffer& out, std::string&) {
  At(out, Crack(1900, 2.5, 0.05, 70, 97), 0, 1);
  At(out, Crack(600, 1.2, 0.05, 60, 101), 0, 0.35f);
  // The two high tones enter 4 ms after the clack, which lets its attack come first.
  At(out, Glide(2640, 2600, 0.35, 16), 0.004, 0.55f);
  At(out, Glide(3960, 3900, 0.25, 24), 0.004, 0.25f);
  Reverb(out, 0.45f, 0.5f, 0.12f, false);
  return true;
}

// Battle effect 5: the critical blow: crack, boom and a ringing ting.
bool CriticalBlow(Buffer& out, std::string&) {
  At(out, Crack(2500, 0.8, 0.35, 22, 103), 0, 1);
  At(out, Crack(6000, 1.5, 0.06, 90, 107), 0, 0.5f);
  At(out, Glide(90, 35, 0.8, 4.5), 0, 1);
  At(out, Bell(NoteHz(96), 0.1), 0.01, 0.18f);
  At(out, Cymbal(1.2, 109), 0, 0.25f);
  Reverb(out, 0.65f, 0.4f, 0.24f, false);
  return true;
}

// ---------------- music ----------------

// The duel: a bouncing off-beat two-step in A minor, 152 beats a minute, 16 bars.
bool BattleTheme(Buffer& out, std::string& error) {
  // The last argument is true for the looping themes and false for the continue. It agrees with
  // the `loop` flag in the recipe table and with the last argument of the Reverb calls; keep all
  // three in step.
  Piece piece(152, 16, 4, true);
  // One chord per bar, 16 in all. The closing E is the dominant of A minor and pulls the loop back
  // to its opening chord.
  const auto chords = Chords({"Am", "Am", "F", "F", "G", "G", "E", "E", "Am", "Am", "F", "F", "Dm", "Dm", "E", "E"}, 4);
  std::vector<Note> lead;
  // Durations count in units of half a beat here, and a note without one keeps the previous value.
  // The first bar adds up as 2+1+1+2+1+1 = 8 units, or 4 beats. The other themes use a unit of one
  // beat.
  if (!Melody("E5:2 A5:1 B5 C6:2 B5:1 A5 | G#5:1 A5 B5:2 E5:4 | F5:2 A5:1 C6 D6:2 C6:1 A5 | G5:1 A5 G5 F5 E5:4 | "
              "D5:2 G5:1 A5 B5:2 A5:1 G5 | F5:1 G5 A5:2 B5 D6 | E6:3 D6:1 C6 B5 A5 G#5 | B5:4 -:2 E5:1 G#5 | "
              "A5:2 E5:1 A5 C6:2 A5 | B5:1 C6 B5 A5 E5:4 | F5:1 A5 C6 F6 E6:2 C6 | D6:1 C6 A5 F5 G5:4 | "
              "F5:2 D5:1 F5 A5:2 D6 | C6:1 A5 F5 D5 E5:2 F5 | G#5:2 B5 D6 E6 | E6:2 B5:1 G#5 E5:2 -:2 |",
              0.5, 4, -12, lead, error) ||
      !CheckLength(lead, piece, "the battle lead", error))
    return false;

  Buffer leadTrack = piece.NewTrack();
  for (const Note& n : lead)
    piece.PlaceInto(leadTrack, Lead(NoteHz(n.midi), piece.Seconds(n.beats) * 0.92, 1), n.beat, n.velocity);
  Buffer sparkle = piece.NewTrack();
  for (const Note& n : lead)
    if (n.beat >= 32) piece.PlaceInto(sparkle, Bell(NoteHz(n.midi + 12), 0.05, 0.6f), n.beat, n.velocity);
  Reverb(leadTrack, 0.7f, 0.4f, 0.18f, true);
  // The sparkle has its own track so that it can have a wetter reverb and a much lower level than
  // the lead.
  Reverb(sparkle, 0.75f, 0.4f, 0.3f, true);

  Buffer backing = piece.NewTrack();
  // Four bass notes and four stabs are placed whatever `c.beats` says, so this loop relies on one
  // chord per bar; a second chord in a bar would overlap the first.
  for (const ChordAt& c : chords) {
    double root = ChordRoot(c.name, 36);  // octave of C2
    // Semitones above the root: root, fifth, octave, fifth.
    const double pattern[] = {0, 7, 12, 7};
    for (int q = 0; q < 4; ++q)
      piece.PlaceInto(backing, Bass(NoteHz(root + pattern[q]), piece.Seconds(0.45)), c.beat + q, q == 0 ? 1 : 0.85f);
    for (int q = 0; q < 4; ++q)
      piece.PlaceInto(backing,
                      Stab(
                          [&] {
                            std::vector<double> hz;
                            for (double m : ChordNotes(c.name, 67)) hz.push_back(NoteHz(m));
                            return hz;
                          }(),
                          piece.Seconds(0.25)),
                      c.beat + q + 0.5, 0.55f);
  }
  Reverb(backing, 0.5f, 0.5f, 0.08f, true);

  Buffer drums = piece.NewTrack();
  for (int bar = 0; bar < 16; ++bar) {
    double b = bar * 4;
    // Bars 8 and 16 end in a snare roll. They leave out the extra kick and the snare on the last
    // beat to make room for it.
    bool fill = bar == 7 || bar == 15;
    piece.PlaceInto(drums, Kick(), b, 1);
    piece.PlaceInto(drums, Kick(0.6f), b + 2, 0.9f);
    if (bar % 2 == 1 && !fill) piece.PlaceInto(drums, Kick(0.6f), b + 2.5, 0.6f);
    piece.PlaceInto(drums, Snare(0.6f), b + 1, 0.7f);
    if (!fill) piece.PlaceInto(drums, Snare(0.6f), b + 3, 0.7f);
    for (int e = 0; e < 8; ++e) {
      bool open = e == 7 && bar % 2 == 1;
      piece.PlaceInto(drums, HiHat(open, 13 + static_cast<uint32_t>(e)), b + e * 0.5, e % 2 ? 0.28f : 0.38f);
    }
    if (fill)
      for (int s = 0; s < 4; ++s)
        piece.PlaceInto(drums, Snare(0.5f, 200 + uint32_t(s)), b + 3 + s * 0.25, 0.35f + 0.12f * s);
    // The cymbal falls on the bar after each fill; for the fill in the last bar that is bar 1 of
    // the next pass.
    if (bar == 0 || bar == 8) piece.PlaceInto(drums, Cymbal(2.0), b, 0.35f);
  }
  Reverb(drums, 0.45f, 0.5f, 0.07f, true);

  piece.AddTrack(drums, 0.55f);
  piece.AddTrack(backing, 0.45f);
  piece.AddTrack(leadTrack, 0.42f);
  piece.AddTrack(sparkle, 0.14f);
  // Read the mix only after the last AddTrack, when every track is in it.
  out = piece.mix();
  return true;
}

// The story: a gentle walk in F major, 92 beats a minute, 16 bars.
bool StoryTheme(Buffer& out, std::string& error) {
  Piece piece(92, 16, 4, true);
  const auto chords =
      Chords({"F", "Dm", "Bb", "C", "F", "Am", "Bb C", "F", "Bb", "C", "Am", "Dm", "Gm", "C", "F", "C"}, 4);
  std::vector<Note> tune;
  if (!Melody("A4:1 C5 F5:1.5 E5:0.5 | D5:2 A4 | Bb4:1 D5 F5 G5 | E5:3 C5:1 | A4:1 C5 F5 A5 | G5:1.5 F5:0.5 E5:2 | "
              "D5:1 F5 E5 G5 | F5:4 | D5:1 F5 Bb5:2 | A5:1 G5 E5:2 | C5:1 E5 A5:1.5 G5:0.5 | F5:2 D5 | "
              "Bb4:1 D5 G5 F5 | E5:1 G5 C6:2 | A5:1.5 G5:0.5 F5:1 C5 | E5:2 G4 |",
              1, 4, 0, tune, error) ||
      !CheckLength(tune, piece, "the story tune", error))
    return false;

  Buffer melody = piece.NewTrack();
  for (const Note& n : tune)
    piece.PlaceInto(melody, Flute(NoteHz(n.midi), piece.Seconds(n.beats) * 0.95), n.beat, n.velocity);
  Reverb(melody, 0.8f, 0.45f, 0.28f, true);

  Buffer keys = piece.NewTrack();
  for (const ChordAt& c : chords) {
    std::vector<double> notes = ChordNotes(c.name, 62);
    // Strikes the chord every two beats: twice for a full bar, once for a half-bar chord. The
    // small margin keeps rounding from adding a strike at the chord's end.
    for (double half = 0; half < c.beats - 1e-6; half += 2)
      for (double m : notes) piece.PlaceInto(keys, EPiano(NoteHz(m), piece.Seconds(1.8), 0.55f), c.beat + half, 0.5f);
    // A harp walks up the chord in eighths.
    std::vector<double> up = ChordNotes(c.name, 74);
    // Sorted so that the harp rises whatever order the chord notes come in.
    std::sort(up.begin(), up.end());
    for (int e = 0; e < static_cast<int>(c.beats * 2); ++e) {
      // Wraps to the lowest note when the chord runs out: three notes over eight eighths go 0 1 2
      // 0 1 2 0 1.
      double m = up[static_cast<size_t>(e) % up.size()];
      piece.PlaceInto(keys, Pluck(NoteHz(m), piece.Seconds(0.5), 0.35f, 300 + static_cast<uint32_t>(e)),
                      c.beat + e * 0.5, e % 2 ? 0.22f : 0.3f);
    }
    double root = ChordRoot(c.name, 36);
    piece.PlaceInto(keys, Pluck(NoteHz(root), piece.Seconds(1.4), 0.25f, 500), c.beat, 0.9f);
    // The fifth on the third beat is for full bars only; in a split bar the next chord's root
    // already starts there.
    if (c.beats >= 4) piece.PlaceInto(keys, Pluck(NoteHz(root + 7), piece.Seconds(1.4), 0.25f, 501), c.beat + 2, 0.7f);
  }
  Reverb(keys, 0.75f, 0.5f, 0.22f, true);

  Buffer brush = piece.NewTrack();
  for (int bar = 0; bar < 16; ++bar)
    for (int e = 0; e < 8; ++e)
      piece.PlaceInto(brush, Shaker(700 + static_cast<uint32_t>(e)), bar * 4 + e * 0.5, e % 2 ? 0.5f : 0.25f);
  for (int bar = 0; bar < 16; ++bar)
    for (int beat : {1, 3}) piece.PlaceInto(brush, Snare(0.15f, 800 + uint32_t(beat)), bar * 4 + beat, 0.18f);
  Reverb(brush, 0.6f, 0.5f, 0.15f, true);

  piece.AddTrack(keys, 0.5f);
  piece.AddTrack(melody, 0.42f);
  piece.AddTrack(brush, 0.18f);
  out = piece.mix();
  return true;
}

// The continue: a slow piano lament in D minor, 66 beats a minute, played once with a ring-out.
bool ContinueTheme(Buffer& out, std::string& error) {
  // Nine bars for an eight-bar tune: the extra bar holds the final Dm while the sound dies away.
  Piece piece(66, 9, 4, false);
  const auto chords = Chords({"Dm", "Bb", "Gm", "A", "Dm", "Gm", "A", "Dm", "Dm"}, 4);
  std::vector<Note> tune;
  if (!Melody("A4:1 F4 D4 E4 | F4:2 D4:1 Bb3 | G4:1 Bb4 A4 G4 | E4:3 C#4:1 | D5:1 C5 A4 F4 | G4:1.5 A4:0.5 Bb4:2 | "
              "A4:1 G4 E4 C#4 | D4:4 |",
              1, 4, 12, tune, error) ||
      !CheckLength(tune, piece, "the continue tune", error))
    return false;
  Buffer right = piece.NewTrack();
  for (const Note& n : tune)
    piece.PlaceInto(right, Piano(NoteHz(n.midi), piece.Seconds(n.beats), 0.75f * n.velocity), n.beat, 1);
  Buffer left = piece.NewTrack();
  Buffer strings = piece.NewTrack();
  for (size_t k = 0; k < chords.size(); ++k) {
    const ChordAt& c = chords[k];
    double root = ChordRoot(c.name, 36);
    std::vector<double> mid = ChordNotes(c.name, 57);
    std::sort(mid.begin(), mid.end());
    bool last = k + 1 == chords.size();
    if (last) {
      piece.PlaceInto(left, Piano(NoteHz(root), piece.Seconds(4), 0.5f), c.beat, 1);
      for (double m : mid) piece.PlaceInto(left, Piano(NoteHz(m), piece.Seconds(4), 0.4f), c.beat, 0.7f);
    } else {
      // Root, fifth, the middle chord note, fifth, one per beat. `mid` has to be sorted and hold
      // at least two notes for mid[1] to be valid.
      const double broken[] = {root, root + 7, mid[1], root + 7};
      for (int q = 0; q < 4; ++q)
        piece.PlaceInto(left, Piano(NoteHz(broken[q]), piece.Seconds(0.95), q == 0 ? 0.55f : 0.4f), c.beat + q, 1);
    }
    std::vector<double> hz;
    for (double m : ChordNotes(c.name, 64)) hz.push_back(NoteHz(m));
    // The last pad is shorter, 3.5 beats instead of 3.9.
    piece.PlaceInto(strings, Pad(hz, piece.Seconds(last ? 3.5 : 3.9)), c.beat, 1);
  }
  Reverb(right, 0.85f, 0.45f, 0.3f, false);
  Reverb(left, 0.85f, 0.45f, 0.3f, false);
  Reverb(strings, 0.85f, 0.5f, 0.35f, false);
  piece.AddTrack(right, 0.5f);
  piece.AddTrack(left, 0.4f);
  piece.AddTrack(strings, 0.22f);
  out = piece.mix();
  return true;
}

// The staff roll and the final win: a warm march in C major, 100 beats a minute, 16 bars.
bool EndingTheme(Buffer& out, std::string& error) {
  Piece piece(100, 16, 4, true);
  const auto chords = Chords({"C", "G", "Am", "F", "C", "G", "F", "G", "Am", "Em", "F", "C", "Dm", "G", "C", "G"}, 4);
  std::vector<Note> tune;
  if (!Melody("E5:1 G5 C6:2 | B5:1 A5 G5:2 | A5:1 C6 E6:1.5 D6:0.5 | C6:2 A5 | G5:1 E5 G5 C6 | D6:2 B5 | "
              "A5:1 C6 F6 E6 | D6:4 | C6:1 B5 A5 E5 | G5:2 B5 | A5:1 G5 F5 A5 | G5:2 E5 | F5:1 A5 D6 C6 | "
              "B5:1 D6 G6:2 | E6:1.5 D6:0.5 C6:2 | D6:2 B5:1 G5 |",
              1, 4, 0, tune, error) ||
      !CheckLength(tune, piece, "the ending tune", error))
    return false;
  Buffer melody = piece.NewTrack();
  for (const Note& n : tune) {
    // The flute carries the tune an octave below the written pitch while a quieter bell doubles it
    // as written.
    piece.PlaceInto(melody, Flute(NoteHz(n.midi - 12), piece.Seconds(n.beats) * 0.95), n.beat, n.velocity);
    piece.PlaceInto(melody, Bell(NoteHz(n.midi), 0.05, 0.5f), n.beat, 0.35f * n.velocity);
  }
  Reverb(melody, 0.8f, 0.45f, 0.26f, true);

  Buffer harmony = piece.NewTrack();
  for (const ChordAt& c : chords) {
    std::vector<double> hz;
    for (double m : ChordNotes(c.name, 64)) hz.push_back(NoteHz(m));
    piece.PlaceInto(harmony, Pad(hz, piece.Seconds(3.8)), c.beat, 0.8f);
    std::vector<double> up = ChordNotes(c.name, 67);
    std::sort(up.begin(), up.end());
    // Indices into the sorted chord, up and back down, so each chord must have at least three
    // notes.
    const int order[] = {0, 1, 2, 1, 0, 1, 2, 1};
    for (int e = 0; e < 8; ++e)
      piece.PlaceInto(harmony, Pluck(NoteHz(up[size_t(order[e])]), piece.Seconds(0.45), 0.4f, 900 + uint32_t(e)),
                      c.beat + e * 0.5, 0.3f);
    double root = ChordRoot(c.name, 36);
    piece.PlaceInto(harmony, Bass(NoteHz(root), piece.Seconds(1.4)), c.beat, 0.8f);
    piece.PlaceInto(harmony, Bass(NoteHz(root), piece.Seconds(0.9)), c.beat + 2, 0.7f);
    // The fifth half a beat before the bar line leads into the next chord.
    piece.PlaceInto(harmony, Bass(NoteHz(root + 7), piece.Seconds(0.4)), c.beat + 3.5, 0.5f);
  }
  Reverb(harmony, 0.8f, 0.5f, 0.22f, true);

  Buffer drums = piece.NewTrack();
  for (int bar = 0; bar < 16; ++bar) {
    double b = bar * 4;
    piece.PlaceInto(drums, Kick(0.5f), b, 0.8f);
    piece.PlaceInto(drums, Kick(0.5f), b + 2.5, 0.5f);
    piece.PlaceInto(drums, Clap(1000 + uint32_t(bar)), b + 2, 0.35f);
    for (int e = 0; e < 8; ++e) piece.PlaceInto(drums, Shaker(1100 + uint32_t(e)), b + e * 0.5, e % 2 ? 0.35f : 0.2f);
  }
  Reverb(drums, 0.6f, 0.5f, 0.12f, true);

  piece.AddTrack(harmony, 0.45f);
  piece.AddTrack(melody, 0.45f);
  piece.AddTrack(drums, 0.35f);
  out = piece.mix();
  return true;
}

// The title: a bright skip in G major, 126 beats a minute, 8 bars.
bool TitleTheme(Buffer& out, std::string& error) {
  Piece piece(126, 8, 4, true);
  const auto chords = Chords({"G", "Em", "C", "D", "G", "Em", "C D", "G"}, 4);
  std::vector<Note> tune;
  if (!Melody("D5:0.5 G5 B5:1 A5:0.5 G5 D5:1 | E5:0.5 G5 B5:1 C6 B5 | C6:1 E5:0.5 G5 C6:1 B5:0.5 A5 | "
              "A5:2 F#5:1 D5 | D5:0.5 G5 B5:1 D6 B5 | C6:0.5 B5 G5:1 E5:2 | E5:1 G5 F#5 A5 | G5:3 -:1 |",
              1, 4, 0, tune, error) ||
      !CheckLength(tune, piece, "the title tune", error))
    return false;
  Buffer melody = piece.NewTrack();
  for (const Note& n : tune) {
    piece.PlaceInto(melody, Bell(NoteHz(n.midi), piece.Seconds(n.beats), 0.8f), n.beat, n.velocity);
    piece.PlaceInto(melody, Pluck(NoteHz(n.midi - 12), piece.Seconds(n.beats), 0.5f, 1200), n.beat, 0.6f * n.velocity);
  }
  Reverb(melody, 0.7f, 0.45f, 0.22f, true);
  Buffer backing = piece.NewTrack();
  for (const ChordAt& c : chords) {
    std::vector<double> mid = ChordNotes(c.name, 64);
    // Counts the beats of the chord itself, so split bars work: in "C D", C plays root and fifth
    // on beats 24 and 25, and D does the same on 26 and 27.
    for (double q = 0; q < c.beats - 1e-6; q += 1) {
      piece.PlaceInto(backing,
                      Pluck(NoteHz(ChordRoot(c.name, 36) + (int(q) % 2 ? 7 : 0)), piece.Seconds(0.5), 0.3f, 1300),
                      c.beat + q, 0.9f);
      for (double m : mid)
        piece.PlaceInto(backing, Pluck(NoteHz(m), piece.Seconds(0.3), 0.45f, 1400 + uint32_t(m)), c.beat + q + 0.5,
                        0.3f);
    }
  }
  Reverb(backing, 0.6f, 0.5f, 0.15f, true);
  Buffer drums = piece.NewTrack();
  for (int bar = 0; bar < 8; ++bar) {
    double b = bar * 4;
    piece.PlaceInto(drums, Kick(0.6f), b, 0.8f);
    piece.PlaceInto(drums, Kick(0.6f), b + 2, 0.7f);
    piece.PlaceInto(drums, Clap(1500 + uint32_t(bar)), b + 1, 0.4f);
    piece.PlaceInto(drums, Clap(1600 + uint32_t(bar)), b + 3, 0.4f);
    for (int e = 0; e < 8; ++e)
      piece.PlaceInto(drums, HiHat(false, 1700 + uint32_t(e)), b + e * 0.5, e % 2 ? 0.3f : 0.18f);
  }
  Reverb(drums, 0.5f, 0.5f, 0.1f, true);
  piece.AddTrack(backing, 0.5f);
  piece.AddTrack(melody, 0.5f);
  piece.AddTrack(drums, 0.4f);
  out = piece.mix();
  return true;
}

// How long before the first downbeat a loop starts.
constexpr double kLoopLead = 0.012;

// The silent tail of an effect: samples after the last one above -60 dB of the peak.
void TrimTail(Buffer& b) {
  // A factor of 0.001 of the peak is -60 dB.
  float limit = Peak(b) * 0.001f;
  size_t end = b.size();
  while (end > 0 && std::abs(b[end - 1]) < limit) --end;
  // Keeps 10 ms after the last audible sample, which leaves room for the fade-out; the min stops
  // the resize from lengthening a clip that has no such tail.
  b.resize(std::min(b.size(), end + Samples(0.01)));
}

}  // namespace

// The table is built once, on the first call, and lives until the program ends, so callers may
// keep the reference.
const std::vector<Recipe>& Recipes() {
  static const std::vector<Recipe> all = {
      // Interface and story effects (SE 0 to 9 of the scenes' audio).
      {"se_tap", false, 0.5f, Tap},
      {"se_page", false, 0.45f, Page},
      {"se_ok", false, 0.55f, Ok},
      {"se_win", false, 0.8f, Win},
      {"se_lose", false, 0.75f, Lose},
      {"se_stun", false, 0.55f, Stun},
      {"se_swing", false, 0.45f, Swing},
      {"se_bloom", false, 0.4f, Bloom},
      {"se_bell", false, 0.7f, RingBell},
      {"se_rush", false, 0.85f, RushStart},
      // Battle effects 0 to 5.
      {"se_hit", false, 0.9f, Hit},
      {"se_dodge", false, 0.6f, Dodge},
      {"se_slap_rush", false, 0.85f, RushSlap},
      {"se_counter", false, 0.92f, Counter},
      {"se_block", false, 0.8f, Block},
      {"se_critical_blow", false, 0.95f, CriticalBlow},
      // Music.
      // Music sits below the effects: its peaks are lower and it is denser.
      {"bgm_title", true, 0.6f, TitleTheme},
      {"bgm_story", true, 0.55f, StoryTheme},
      {"bgm_battle", true, 0.62f, BattleTheme},
      {"bgm_ending", true, 0.55f, EndingTheme},
      {"bgm_continue", false, 0.6f, ContinueTheme},
  };
  return all;
}

// Runs the maker, rejects silence, then finishes the clip. On a false return `out` must not be
// used: it may be empty or hold silence.
bool Render(const Recipe& recipe, Buffer& out, std::string& error) {
  out.clear();
  if (!recipe.make(out, error)) return false;
  // Checked before scaling, since no gain can bring a silent clip up to its peak.
  if (out.empty() || Peak(out) <= 0) {
    error = "it came out silent";
    return false;
  }
  if (recipe.loop) {
    // The loop starts a little before its first downbeat, so that its seam falls between notes
    // rather than on the attack of the first beat's drums.
    size_t lead = std::min(out.size(), Samples(kLoopLead));
    // Moves the last 12 ms to the front. The length stays the same, so the loop still lasts
    // exactly its bars, and the moved samples still run straight into the first beat.
    std::rotate(out.begin(), out.end() - static_cast<std::ptrdiff_t>(lead), out.end());
  } else {
    // Trimming comes before the fades, which have to shape the clip's final end. Loops skip both,
    // as a cut or a fade would break their seam.
    TrimTail(out);
    Fades(out, 0.0005, 0.01);
  }
  // Scaling comes last, so the peak is measured on the samples that are kept.
  Normalise(out, recipe.peak);
  return true;
}

}  // namespace soundgen
