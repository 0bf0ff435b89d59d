#pragma once
// The runner's input script: one step a line, each starting when the one before it finished.
//
//   wait N                      N frames pass
//   wait-scene NAME             until that scene is active
//   wait-object NAME            until an active object of that name (or else that tag) exists
//   wait-gone NAME              until no active object of that name (nor of that tag) exists
//   down X Y / move X Y / up    the pointer, in world units (one frame each)
//   tap NAME                    press on the centre of the object of that name or tag,
//                               release on the next frame
//   swipe X1 Y1 X2 Y2 FRAMES    press, move in equal steps over FRAMES frames, release
//   key escape|m|f12            a key press (escape is the back key)
//   # ...                       a comment
//
// A frame count beyond the int range reads as the largest int.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// One parsed step.
struct InputStep {
  enum class Kind { Wait, WaitScene, WaitObject, WaitGone, Down, Move, Up, Tap, Swipe, Key } kind;
  int line = 0;
  std::string text;  // the line as written, for error reports
  std::string name;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int frames = 0;
  int key = 0;  // an engine::KeyCode
};

/// Parses a script; on the first bad line returns nullopt and sets error to a message naming it.
std::optional<std::vector<InputStep>> ParseInputScript(const std::string& source, std::string& error);

/// Plays a script against the engine, one call before each frame.
class InputPlayer {
 public:
  explicit InputPlayer(std::vector<InputStep> steps) : steps_(std::move(steps)) {}
  /// Feeds this frame's input; call before Engine::Step.
  void BeforeFrame();
  /// Whether every step has finished.
  [[nodiscard]] bool finished() const { return index_ >= steps_.size(); }
  /// The step still running (null when finished).
  [[nodiscard]] const InputStep* current() const { return finished() ? nullptr : &steps_[index_]; }

 private:
  bool RunStep(const InputStep& s);  // true when the step finished this frame without input
  std::vector<InputStep> steps_;
  size_t index_ = 0;
  int64_t progress_ = 0;  // frames spent in the current step (a swipe runs to its frames + 2)
  float tapX_ = 0, tapY_ = 0;
};

}  // namespace velmora
