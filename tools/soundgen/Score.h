#pragma once
// Written music for the synthesiser: melodies in a short text form, chord names, and a piece
// that places notes on a beat grid into one buffer.
//
// A melody is a list of tokens separated by spaces: a pitch with its octave ("A4", "C#5", "Bb3")
// or "-" for a rest, each optionally followed by ":" and a length in the line's unit ("E5:2").
// A token without a length keeps the previous one. "|" marks a bar line and is only checked:
// every bar must hold the bar length, so that a wrong note length cannot shift the rest.
#include <functional>
#include <string>
#include <vector>

#include "soundgen/Synth.h"

namespace soundgen {

/// A note on the beat grid.
struct Note {
  double beat = 0;   // start, in beats from the start of the piece
  double beats = 1;  // held length in beats
  double midi = 60;  // pitch (MIDI number)
  float velocity = 1;
};

/// The MIDI number of a pitch name with octave ("C4" = 60); -1 when it is not one.
[[nodiscard]] int ParsePitch(const std::string& token);

/// Parses a melody. `unit` is the length of one count in beats (0.5 for eighths), `barBeats`
/// the bar length in beats for the "|" checks; `startBeat` shifts every note. Returns false
/// (with a message in `error`) on a bad token or a bar that does not add up.
bool ParseLine(const std::string& text, double unit, double barBeats, double startBeat, std::vector<Note>& out,
               std::string& error);

/// The three notes of a chord name ("C", "Am", "F#m", "Bb", "E7" adds the seventh) voiced as
/// close as possible around `centre`.
[[nodiscard]] std::vector<double> ChordNotes(const std::string& name, double centre);
/// The root of a chord name as a MIDI number in the octave starting at `octaveC`.
[[nodiscard]] double ChordRoot(const std::string& name, double octaveC);

/// A piece being written: tempo, length and the buffer notes are laid into.
class Piece {
 public:
  /// A piece of `bars` bars of `barBeats` beats at `bpm`; with `loop` notes wrap around the end,
  /// without it the buffer grows to hold the last tails.
  Piece(double bpm, int bars, double barBeats, bool loop);

  [[nodiscard]] size_t SampleAt(double beat) const;
  [[nodiscard]] double Seconds(double beats) const { return beats * 60.0 / bpm_; }
  [[nodiscard]] double barBeats() const { return barBeats_; }
  [[nodiscard]] int bars() const { return bars_; }
  [[nodiscard]] bool loop() const { return loop_; }

  /// Renders each note with an instrument into a track of its own, which is then mixed in.
  using Instrument = std::function<Buffer(double hz, double seconds, float velocity)>;
  void Play(const std::vector<Note>& notes, const Instrument& instrument, float gain);
  /// Places a ready sound at a beat.
  void Place(const Buffer& sound, double beat, float gain);
  /// Adds a finished track (e.g. one with its own reverb) to the mix.
  void AddTrack(const Buffer& track, float gain);
  /// An empty track of the piece's length.
  [[nodiscard]] Buffer NewTrack() const { return Buffer(length_, 0.0f); }
  /// Places a sound into a track.
  void PlaceInto(Buffer& track, const Buffer& sound, double beat, float gain) const;

  /// The mix.
  [[nodiscard]] Buffer& mix() { return mix_; }

 private:
  double bpm_, barBeats_;
  int bars_;
  bool loop_;
  size_t length_;
  Buffer mix_;
};

}  // namespace soundgen
