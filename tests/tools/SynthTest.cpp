// The synthesiser's building blocks: instruments in tune, written music checked bar by bar,
// and loops whose effects carry the end into the start.
#include <gtest/gtest.h>

#include <cmath>

#include "soundgen/Score.h"
#include "soundgen/Synth.h"

namespace {

using soundgen::Buffer;

// The frequency of the strongest partial within a semitone of the expected one, over a
// Hann-windowed stretch of the note, found to a tenth of a cent.
double Fundamental(const Buffer& b, double expectedHz) {
  const size_t from = soundgen::Samples(0.05), length = soundgen::Samples(0.15);
  auto power = [&](double hz) {
    double re = 0, im = 0;
    for (size_t i = 0; i < length; ++i) {
      double w = 0.5 - 0.5 * std::cos(2 * soundgen::kPi * static_cast<double>(i) / static_cast<double>(length));
      double phase = 2 * soundgen::kPi * hz * static_cast<double>(i) / soundgen::kRate;
      re += b[from + i] * w * std::cos(phase);
      im += b[from + i] * w * std::sin(phase);
    }
    return re * re + im * im;
  };
  // A scan in whole cents, then in tenths around the best one.
  double bestCents = 0, best = -1;
  auto scan = [&](double from, double to, double step) {
    double centre = bestCents;
    for (double c = centre + from; c <= centre + to + 1e-9; c += step)
      if (double p = power(expectedHz * std::pow(2.0, c / 1200)); p > best) best = p, bestCents = c;
  };
  scan(-100, 100, 1);
  scan(-1, 1, 0.1);
  return expectedHz * std::pow(2.0, bestCents / 1200);
}

TEST(Synth, InstrumentsPlayInTune) {
  struct Case {
    const char* name;
    Buffer (*play)(double hz);
  } cases[] = {
      {"pluck", [](double hz) { return soundgen::Pluck(hz, 0.5); }},
      {"lead", [](double hz) { return soundgen::Lead(hz, 0.5); }},
      {"bass", [](double hz) { return soundgen::Bass(hz, 0.5); }},
      {"flute", [](double hz) { return soundgen::Flute(hz, 0.5); }},
      {"piano", [](double hz) { return soundgen::Piano(hz, 0.5); }},
      {"electric piano", [](double hz) { return soundgen::EPiano(hz, 0.5); }},
      {"bell", [](double hz) { return soundgen::Bell(hz, 0.5); }},
  };
  for (const Case& c : cases)
    for (double midi : {45.0, 57.0, 69.0, 84.0}) {  // A2, A3, A4, C6
      if (std::string(c.name) == "bass" && midi > 70) continue;
      SCOPED_TRACE(std::string(c.name) + " at MIDI " + std::to_string(int(midi)));
      double hz = soundgen::NoteHz(midi);
      double cents = 1200 * std::log2(Fundamental(c.play(hz), hz) / hz);
      EXPECT_LT(std::abs(cents), 5.0);
    }
}

TEST(Synth, ReverbOfALoopIsTheSteadyStateOfTheRepeatingSignal) {
  // Short bursts in a half-second loop; the reverb rings longer than the loop.
  Buffer loop(soundgen::Samples(0.5), 0.0f);
  soundgen::MixInto(loop, soundgen::Crack(2000, 1, 0.05, 60), soundgen::Samples(0.4), 1, true);
  Buffer wet = loop;
  soundgen::Reverb(wet, 0.85f, 0.3f, 0.5f, true);
  // The same signal repeated ten times, processed once; its last repetition is what a
  // listener hears once the loop has been going for a while.
  Buffer repeated;
  for (int k = 0; k < 10; ++k) repeated.insert(repeated.end(), loop.begin(), loop.end());
  soundgen::Reverb(repeated, 0.85f, 0.3f, 0.5f, false);
  size_t last = 9 * loop.size();
  double worst = 0;
  for (size_t i = 0; i < loop.size(); ++i) worst = std::max(worst, double(std::abs(wet[i] - repeated[last + i])));
  EXPECT_LT(worst, 0.02 * soundgen::Peak(wet));
  // At the start the loop already rings with the reverb of its end.
  EXPECT_GT(soundgen::Peak(Buffer(wet.begin(), wet.begin() + soundgen::Samples(0.1))), 0.01f);
}

TEST(Synth, NotesPastTheEndOfALoopSoundAgainAtItsStart) {
  Buffer piece(100, 0.0f);
  soundgen::MixInto(piece, Buffer(30, 1.0f), 80, 0.5f, true);
  EXPECT_FLOAT_EQ(piece[79], 0);
  EXPECT_FLOAT_EQ(piece[80], 0.5f);
  EXPECT_FLOAT_EQ(piece[99], 0.5f);
  EXPECT_FLOAT_EQ(piece[9], 0.5f);
  EXPECT_FLOAT_EQ(piece[10], 0);
  // Without wrapping the piece grows instead.
  Buffer once(100, 0.0f);
  soundgen::MixInto(once, Buffer(30, 1.0f), 80, 1, false);
  EXPECT_EQ(once.size(), 110u);
  EXPECT_FLOAT_EQ(once[0], 0);
}

TEST(Score, MelodiesAreCheckedBarByBar) {
  struct Case {
    const char* text;
    bool ok;
    const char* errorPart;
  } cases[] = {
      {"C4:1 D4 E4 F4 | G4:4 |", true, ""},
      {"C4:1 D4 E4 | G4:4 |", false, "bar 1 holds 3 beats"},
      {"C4:1 D4 E4 F4 | G4:5 |", false, "bar 2 holds 5 beats"},
      {"C4:1 H4 E4 F4 |", false, "bad pitch 'H4'"},
      {"C4:0 D4 |", false, "bad length"},
      {"C4:x |", false, "bad length"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::vector<soundgen::Note> notes;
    std::string error;
    EXPECT_EQ(soundgen::ParseLine(c.text, 1, 4, 0, notes, error), c.ok);
    EXPECT_NE(error.find(c.errorPart), std::string::npos) << error;
  }
}

TEST(Score, PitchesRestsAndLengthsLandOnTheirBeats) {
  std::vector<soundgen::Note> notes;
  std::string error;
  ASSERT_TRUE(soundgen::ParseLine("A4:2 - C#5:1 Bb3", 0.5, 4, 8, notes, error)) << error;
  ASSERT_EQ(notes.size(), 3u);
  EXPECT_DOUBLE_EQ(notes[0].beat, 8);
  EXPECT_DOUBLE_EQ(notes[0].beats, 1);
  EXPECT_DOUBLE_EQ(notes[0].midi, 69);
  EXPECT_DOUBLE_EQ(notes[1].beat, 10);  // after the two-count rest
  EXPECT_DOUBLE_EQ(notes[1].midi, 73);
  EXPECT_DOUBLE_EQ(notes[2].beat, 10.5);
  EXPECT_DOUBLE_EQ(notes[2].midi, 58);
}

TEST(Score, ChordsAreVoicedAroundTheirCentre) {
  auto sorted = [](std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v;
  };
  EXPECT_EQ(sorted(soundgen::ChordNotes("C", 64)), (std::vector<double>{60, 64, 67}));
  EXPECT_EQ(sorted(soundgen::ChordNotes("Am", 64)), (std::vector<double>{60, 64, 69}));
  EXPECT_EQ(sorted(soundgen::ChordNotes("F#m", 66)), (std::vector<double>{61, 66, 69}));
  EXPECT_EQ(soundgen::ChordNotes("E7", 64).size(), 4u);
  EXPECT_TRUE(soundgen::ChordNotes("X", 64).empty());
}

}  // namespace
