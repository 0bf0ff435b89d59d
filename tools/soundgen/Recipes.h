#pragma once
// Every sound of Velmora: its file name, whether it loops, how loud its peak is, and how it is
// made. The game loads them from sound/<name>.wav.
#include <functional>
#include <string>
#include <vector>

#include "soundgen/Synth.h"

namespace soundgen {

/// How one clip is made.
struct Recipe {
  std::string name;
  /// Music that repeats: its length is exactly its bars, and its end flows into its start.
  bool loop = false;
  /// The peak the finished clip is scaled to (below full scale).
  float peak = 0.8f;
  /// Renders the raw clip; false (with a message) when its written music is wrong.
  std::function<bool(Buffer&, std::string&)> make;
};

/// All clips, effects first, then music.
[[nodiscard]] const std::vector<Recipe>& Recipes();

/// Renders a clip and finishes it: effects lose their silent tail and get short fades; every
/// clip is scaled to its peak. False (with a message) when it cannot be made.
bool Render(const Recipe& recipe, Buffer& out, std::string& error);

}  // namespace soundgen
