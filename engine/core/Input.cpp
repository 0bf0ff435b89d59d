/*
 * Turns platform events that arrive at any moment into one stable snapshot per frame. The Feed
 * methods write only the fed half of a single static State, BeginFrame copies that half over the
 * latched half, and the readers look at the latched half alone. An event fed after BeginFrame
 * therefore shows up in the next frame.
 */
#include "engine/core/Input.h"

namespace engine {
namespace {
struct State {
  // fed since the last frame
  bool fedDown = false, fedUp = false, physicallyHeld = false;
  Vector2 fedPos;
  std::unordered_set<int> fedKeys;
  // latched for the current frame
  bool down = false, up = false, held = false;
  Vector2 pos;
  std::unordered_set<int> keys;
};
State& s() {
  static State st;
  return st;
}
}  // namespace

bool Input::GetMouseButtonDown(int button) { return button == 0 && s().down; }
bool Input::GetMouseButton(int button) { return button == 0 && s().held; }
bool Input::GetMouseButtonUp(int button) { return button == 0 && s().up; }
Vector3 Input::mousePosition() { return {s().pos.x, s().pos.y, 0}; }
int Input::touchCount() { return s().held ? 1 : 0; }
bool Input::GetKeyDown(KeyCode key) { return s().keys.contains(static_cast<int>(key)); }

// erase returns the number of entries removed, so a second call for the same key in one frame
// gives false.
bool Input::UseKeyDown(KeyCode key) { return s().keys.erase(static_cast<int>(key)) > 0; }

void Input::FeedPointerDown(Vector2 screen) {
  s().fedDown = true;
  s().physicallyHeld = true;
  s().fedPos = screen;
}
void Input::FeedPointerMove(Vector2 screen) { s().fedPos = screen; }
void Input::FeedPointerUp(Vector2 screen) {
  s().fedUp = true;
  s().physicallyHeld = false;
  s().fedPos = screen;
}
void Input::FeedKeyDown(KeyCode key) { s().fedKeys.insert(static_cast<int>(key)); }

void Input::BeginFrame() {
  State& st = s();
  st.down = st.fedDown;
  st.up = st.fedUp;
  // A press and release between two frames still counts as held for the frame of the press.
  st.held = st.physicallyHeld || (st.fedDown && st.fedUp);
  st.pos = st.fedPos;
  // A moved-from set has unspecified contents; the clear below guarantees that no key carries over
  // into the next frame.
  st.keys = std::move(st.fedKeys);
  st.fedKeys.clear();
  // physicallyHeld and fedPos stay: a pointer resting without new events remains held where it
  // was.
  st.fedDown = st.fedUp = false;
}

void Input::Reset() { s() = State{}; }

}  // namespace engine
