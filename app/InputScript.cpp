/*
 * Turns a text script into a list of steps and plays them as pointer and key input, frame by
 * frame. ParseInputScript checks every line up front, so a bad script fails before anything is
 * played. InputPlayer then keeps an index into the list and a progress count for the current step.
 * Each BeforeFrame call runs steps until one needs the frame, and the count starts again at zero
 * for the next step.
 */
#include "app/InputScript.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <sstream>

#include "engine/core/Camera.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Math.h"

namespace velmora {
namespace {
bool ParseFloat(const std::string& s, float& out) {
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  // The whole word must be consumed, so "1.5x" is refused rather than read as 1.5.
  return r.ec == std::errc() && r.ptr == s.data() + s.size();
}
// A frame count in decimal; one beyond the int range reads as the largest int.
bool ParseFrames(const std::string& s, int& out) {
  // On overflow from_chars leaves out unchanged but still moves past all the digits, so the end
  // check works for huge numbers too. 99999999999 becomes 2147483647, while -99999999999 fails at
  // the last line.
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  if (r.ptr != s.data() + s.size()) return false;
  if (r.ec == std::errc::result_out_of_range && !s.starts_with('-')) {
    out = std::numeric_limits<int>::max();
    return true;
  }
  return r.ec == std::errc();
}
// Called when a step feeds its input, not at parsing, so a script's world position follows the
// camera as it stands in that frame.
engine::Vector2 ToScreen(float x, float y) {
  engine::Vector3 s = engine::Camera::MainWorldToScreen({x, y, 0});
  return {s.x, s.y};
}
engine::GameObject* FindByNameOrTag(const std::string& name) {
  // An object of that name wins; the tag is tried only when no name matches.
  engine::GameObject* g = engine::GameObject::Find(name);
  return g ? g : engine::GameObject::FindWithTag(name);
}
}  // namespace

std::optional<std::vector<InputStep>> ParseInputScript(const std::string& source, std::string& error) {
  std::vector<InputStep> steps;
  std::istringstream in(source);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    ++lineNo;
    // Without a '#', find gives npos and substr keeps the whole line. The cut also falls inside a
    // word, so a name in a script cannot contain '#'.
    std::string line = raw.substr(0, raw.find('#'));
    std::istringstream words(line);
    std::vector<std::string> w;
    for (std::string t; words >> t;) w.push_back(t);
    if (w.empty()) continue;
    InputStep s{};
    s.line = lineNo;
    s.text = raw;
    // Returns nullopt so that a branch can set the error and leave the parser in one statement.
    auto bad = [&](const std::string& why) {
      error = "input script line " + std::to_string(lineNo) + ": " + why + ": " + raw;
      return std::nullopt;
    };
    const std::string& cmd = w[0];
    if (cmd == "wait") {
      if (w.size() != 2 || !ParseFrames(w[1], s.frames) || s.frames < 0) return bad("expected 'wait FRAMES'");
      s.kind = InputStep::Kind::Wait;
    } else if (cmd == "wait-scene" || cmd == "wait-object" || cmd == "wait-gone" || cmd == "tap") {
      if (w.size() != 2) return bad("expected '" + cmd + " NAME'");
      s.kind = cmd == "tap"           ? InputStep::Kind::Tap
               : cmd == "wait-scene"  ? InputStep::Kind::WaitScene
               : cmd == "wait-object" ? InputStep::Kind::WaitObject
                                      : InputStep::Kind::WaitGone;
      s.name = w[1];
    } else if (cmd == "down" || cmd == "move") {
      if (w.size() != 3 || !ParseFloat(w[1], s.x1) || !ParseFloat(w[2], s.y1)) return bad("expected '" + cmd + " X Y'");
      s.kind = cmd == "down" ? InputStep::Kind::Down : InputStep::Kind::Move;
    } else if (cmd == "up") {
      if (w.size() != 1) return bad("expected 'up'");
      s.kind = InputStep::Kind::Up;
    } else if (cmd == "swipe") {
      if (w.size() != 6 || !ParseFloat(w[1], s.x1) || !ParseFloat(w[2], s.y1) || !ParseFloat(w[3], s.x2) ||
          !ParseFloat(w[4], s.y2) || !ParseFrames(w[5], s.frames) || s.frames < 1)
        return bad("expected 'swipe X1 Y1 X2 Y2 FRAMES' with FRAMES >= 1");
      s.kind = InputStep::Kind::Swipe;
    } else if (cmd == "key") {
      static const std::pair<const char*, engine::KeyCode> keys[] = {
          {"escape", engine::KeyCode::Escape}, {"m", engine::KeyCode::M}, {"f12", engine::KeyCode::F12}};
      // A missing or extra word gives the same end pointer as an unknown key, so one check below
      // covers both.
      const auto* k =
          w.size() == 2 ? std::find_if(std::begin(keys), std::end(keys), [&](const auto& e) { return w[1] == e.first; })
                        : std::end(keys);
      if (k == std::end(keys)) return bad("expected 'key escape', 'key m' or 'key f12'");
      s.kind = InputStep::Kind::Key;
      s.key = static_cast<int>(k->second);
    } else {
      return bad("unknown step '" + cmd + "'");
    }
    steps.push_back(std::move(s));
  }
  return steps;
}

void InputPlayer::BeforeFrame() {
  // Checks that are already satisfied finish without using a frame; input steps use one.
  while (!finished()) {
    // A step that returns false keeps its index and is called again before the next frame.
    if (!RunStep(steps_[index_])) return;
    ++index_;
    progress_ = 0;
  }
}

// A call that feeds input must return false: true lets BeforeFrame start the next step at once,
// and two inputs would then fall into the same frame.
bool InputPlayer::RunStep(const InputStep& s) {
  using K = InputStep::Kind;
  switch (s.kind) {
    case K::Wait:
      // "wait 2" returns false twice, then true on the third call, in which the next step already
      // begins. "wait 0" uses no frame.
      if (progress_ >= s.frames) return true;
      progress_ = engine::SaturatingIncrement(progress_);
      return false;
    case K::WaitScene: return engine::SceneManager::GetActiveScene().name == s.name;
    case K::WaitObject: return FindByNameOrTag(s.name) != nullptr;
    case K::WaitGone: return FindByNameOrTag(s.name) == nullptr;
    case K::Down:
    case K::Move:
    case K::Up:
      // The second call only ends the step; the input went out in the first, and a frame has run
      // since. An up step has no coordinates and releases at the current mouse position.
      if (progress_ > 0) return true;
      ++progress_;
      if (s.kind == K::Down)
        engine::Input::FeedPointerDown(ToScreen(s.x1, s.y1));
      else if (s.kind == K::Move)
        engine::Input::FeedPointerMove(ToScreen(s.x1, s.y1));
      else
        engine::Input::FeedPointerUp(engine::Vector2(engine::Input::mousePosition()));
      return false;
    case K::Tap: {
      if (progress_ == 0) {
        engine::GameObject* g = FindByNameOrTag(s.name);
        if (!g) return false;  // waits for the object to appear
        engine::Vector3 p = g->transform()->position();
        // The position is kept for the release, which therefore lands on the same world point even
        // if the object has moved or gone by then.
        tapX_ = p.x, tapY_ = p.y;
        engine::Input::FeedPointerDown(ToScreen(tapX_, tapY_));
        progress_ = 1;
        return false;
      }
      if (progress_ == 1) {
        engine::Input::FeedPointerUp(ToScreen(tapX_, tapY_));
        progress_ = 2;
        return false;
      }
      return true;
    }
    case K::Key:
      if (progress_ > 0) return true;
      ++progress_;
      engine::Input::FeedKeyDown(static_cast<engine::KeyCode>(s.key));
      return false;
    case K::Swipe: {
      // A swipe over 4 frames presses at progress 0, moves at 1 to 4 (t 0.25 to 1), releases at 5
      // and ends on the call at 6. The sum is made in 64 bits because FRAMES may be the largest
      // int, where adding 1 would overflow.
      if (progress_ > int64_t{s.frames} + 1) return true;
      if (progress_ == 0) {
        engine::Input::FeedPointerDown(ToScreen(s.x1, s.y1));
      } else if (progress_ <= s.frames) {
        float t = static_cast<float>(progress_) / static_cast<float>(s.frames);
        engine::Input::FeedPointerMove(ToScreen(s.x1 + (s.x2 - s.x1) * t, s.y1 + (s.y2 - s.y1) * t));
      } else {
        engine::Input::FeedPointerUp(ToScreen(s.x2, s.y2));
      }
      progress_ = engine::SaturatingIncrement(progress_);
      return false;
    }
  }
  return true;
}

}  // namespace velmora
