/*
 * Turns written music into audio: text is parsed into notes on a beat grid, and a Piece converts
 * beats into sample positions and mixes rendered sounds there. ParseLine reads its pitches through
 * ParsePitch, and the notes it yields fit Piece::Play, which calls the instrument once per note.
 * Chord names take a separate path and come out as MIDI numbers.
 */
#include "soundgen/Score.h"

#include <cmath>
#include <sstream>

namespace soundgen {
namespace {

// Semitone of a note letter within the octave, -1 when it is not one.
int LetterSemitone(char c) {
  switch (c) {
    case 'C': return 0;
    case 'D': return 2;
    case 'E': return 4;
    case 'F': return 5;
    case 'G': return 7;
    case 'A': return 9;
    case 'B': return 11;
    default: return -1;
  }
}

// Root semitone and the rest of a chord name ("F#m" gives 6 and "m").
int ChordRootSemitone(const std::string& name, std::string& rest) {
  if (name.empty()) return -1;
  int s = LetterSemitone(name[0]);
  if (s < 0) return -1;
  size_t i = 1;
  if (i < name.size() && name[i] == '#') s += 1, ++i;
  if (i < name.size() && name[i] == 'b') s -= 1, ++i;
  rest = name.substr(i);
  // Adding 12 first keeps a flat C from going negative: "Cb" gives -1, which becomes 11.
  return (s + 12) % 12;
}

}  // namespace

int ParsePitch(const std::string& token) {
  if (token.size() < 2) return -1;
  int s = LetterSemitone(token[0]);
  if (s < 0) return -1;
  size_t i = 1;
  if (token[i] == '#') s += 1, ++i;
  if (i < token.size() && token[i] == 'b') s -= 1, ++i;
  if (i >= token.size()) return -1;
  int octave = 0;
  for (; i < token.size(); ++i) {
    if (token[i] < '0' || token[i] > '9') return -1;
    octave = octave * 10 + (token[i] - '0');
  }
  // Octaves count from -1, so "C4" gives 12 * 5 + 0 = 60. The semitone is not wrapped here, which
  // puts "Cb4" at 59.
  return 12 * (octave + 1) + s;
}

bool ParseLine(const std::string& text, double unit, double barBeats, double startBeat, std::vector<Note>& out,
               std::string& error) {
  std::istringstream in(text);
  std::string token;
  double beat = 0, length = 1, barStart = 0;
  int bar = 1;
  while (in >> token) {
    if (token == "|") {
      // Sums of fractional lengths can miss the bar length by a rounding error, hence the
      // tolerance. Notes after the last "|" are not checked.
      if (std::abs(beat - barStart - barBeats) > 1e-6) {
        std::ostringstream msg;
        msg << "bar " << bar << " holds " << (beat - barStart) << " beats instead of " << barBeats;
        error = msg.str();
        return false;
      }
      barStart = beat;
      ++bar;
      continue;
    }
    std::string pitch = token;
    if (auto colon = token.find(':'); colon != std::string::npos) {
      pitch = token.substr(0, colon);
      try {
        // The new length also holds for the tokens that follow, rests included.
        length = std::stod(token.substr(colon + 1));
      } catch (...) {
        error = "bad length in '" + token + "'";
        return false;
      }
      if (length <= 0) {
        error = "bad length in '" + token + "'";
        return false;
      }
    }
    if (pitch != "-") {
      int midi = ParsePitch(pitch);
      if (midi < 0) {
        error = "bad pitch '" + token + "'";
        return false;
      }
      out.push_back(Note{startBeat + beat, length * unit, static_cast<double>(midi), 1});
    }
    // A rest adds no note but still moves the beat on: with a unit of 0.5, "-:2" takes one beat.
    beat += length * unit;
  }
  return true;
}

std::vector<double> ChordNotes(const std::string& name, double centre) {
  std::string rest;
  int root = ChordRootSemitone(name, rest);
  if (root < 0) return {};
  bool minor = !rest.empty() && rest[0] == 'm';
  std::vector<int> steps{0, minor ? 3 : 4, 7};
  if (rest.find('7') != std::string::npos) steps.push_back(10);
  if (rest.find("sus") != std::string::npos) steps[1] = 5;
  std::vector<double> notes;
  for (int s : steps) {
    // The octave of this chord tone nearest to the centre.
    double pc = root + s;
    // For "Am" around 60 the tones 9, 12 and 16 each go up four octaves to 57, 60 and 64. No tone
    // ends more than six semitones from the centre.
    double k = std::round((centre - pc) / 12.0);
    notes.push_back(pc + 12 * k);
  }
  return notes;
}

double ChordRoot(const std::string& name, double octaveC) {
  std::string rest;
  int root = ChordRootSemitone(name, rest);
  return root < 0 ? octaveC : octaveC + root;
}

Piece::Piece(double bpm, int bars, double barBeats, bool loop)
    : bpm_(bpm), barBeats_(barBeats), bars_(bars), loop_(loop) {
  // 16 beats at 120 bpm last 8 seconds, or 352800 samples. The mix needs its full length from the
  // start because wrapping works modulo the buffer size.
  length_ = Samples(Seconds(bars * barBeats));
  mix_.assign(length_, 0.0f);
}

size_t Piece::SampleAt(double beat) const { return Samples(Seconds(beat)); }

void Piece::PlaceInto(Buffer& track, const Buffer& sound, double beat, float gain) const {
  MixInto(track, sound, SampleAt(beat), gain, loop_);
}

void Piece::Place(const Buffer& sound, double beat, float gain) { PlaceInto(mix_, sound, beat, gain); }

void Piece::AddTrack(const Buffer& track, float gain) { MixInto(mix_, track, 0, gain, loop_); }

void Piece::Play(const std::vector<Note>& notes, const Instrument& instrument, float gain) {
  for (const Note& n : notes) Place(instrument(NoteHz(n.midi), Seconds(n.beats), n.velocity), n.beat, gain);
}

}  // namespace soundgen
