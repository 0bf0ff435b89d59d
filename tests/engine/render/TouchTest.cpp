// Fingers on a touch screen drive the pointer as on a phone: the first finger presses, holds,
// moves and lifts; a second finger and the mouse events SDL makes of a touch change nothing.
// The events are pushed into SDL's queue of a real window on SDL's dummy display, so they pass
// through the renderer's own mapping of fingers onto the drawn picture.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "engine/core/Input.h"
#include "engine/core/Screen.h"
#include "engine/render/Window.h"
#include "engine/testing/Harness.h"

namespace {

using engine::Input;
using engine::Window;

constexpr SDL_TouchID kScreen = 7;

struct Touch : ::testing::Test {
  engine::testing::Harness h;
  std::unique_ptr<Window> window;

  void Open(int w, int h) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    std::string error;
    window = Window::Open({.width = w, .height = h}, error);
    ASSERT_NE(window, nullptr) << error;
  }
  void SetUp() override { Open(360, 640); }
  void TearDown() override { window.reset(); }

  static void Finger(Uint32 type, SDL_FingerID finger, float x, float y, SDL_TouchID touch = kScreen) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = x, e.tfinger.y = y;
    e.tfinger.pressure = 1;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  static void Mouse(Uint32 type, int x, int y, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.which = which, e.motion.x = x, e.motion.y = y;
      e.motion.state = SDL_BUTTON_LMASK;
    } else {
      e.button.which = which, e.button.button = SDL_BUTTON_LEFT, e.button.x = x, e.button.y = y;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
    }
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }
  // One frame: the window's events, then the engine's step, which latches the input.
  void Frame() {
    window->PollEvents(h.engine());
    h.Step();
  }
  struct Seen {
    bool down, held, up;
    float x, y;
  };
  static Seen Now() {
    return {Input::GetMouseButtonDown(), Input::GetMouseButton(), Input::GetMouseButtonUp(), Input::mousePosition().x,
            Input::mousePosition().y};
  }
  static void Expect(const Seen& want, const char* what) {
    SCOPED_TRACE(what);
    Seen got = Now();
    EXPECT_EQ(got.down, want.down);
    EXPECT_EQ(got.held, want.held);
    EXPECT_EQ(got.up, want.up);
    EXPECT_NEAR(got.x, want.x, 1.5f);
    EXPECT_NEAR(got.y, want.y, 1.5f);
  }
};

TEST_F(Touch, TheFirstFingerPressesHoldsMovesAndLiftsAsThePointer) {
  // The screen is 1080 x 1920 with its origin at the bottom left; a finger is a share of it
  // from the top left.
  Finger(SDL_FINGERDOWN, 1, 0.5f, 0.25f);
  Frame();
  Expect({true, true, false, 540, 1440}, "press");
  Frame();
  Expect({false, true, false, 540, 1440}, "hold");
  Finger(SDL_FINGERMOTION, 1, 0.75f, 0.5f);
  Frame();
  Expect({false, true, false, 810, 960}, "move");
  Finger(SDL_FINGERUP, 1, 0.8f, 0.5f);
  Frame();
  Expect({false, false, true, 864, 960}, "lift");
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(Touch, AQuickTapBetweenTwoFramesIsStillAPressAndARelease) {
  Finger(SDL_FINGERDOWN, 3, 0.5f, 0.5f);
  Finger(SDL_FINGERUP, 3, 0.5f, 0.5f);
  Frame();
  Expect({true, true, true, 540, 960}, "tap");
}

TEST_F(Touch, ASecondFingerIsIgnoredWhileTheFirstIsDownAndAfterItLifts) {
  Finger(SDL_FINGERDOWN, 1, 0.25f, 0.25f);
  Frame();
  Finger(SDL_FINGERDOWN, 2, 0.75f, 0.75f);
  Finger(SDL_FINGERMOTION, 2, 0.8f, 0.8f);
  Frame();
  Expect({false, true, false, 270, 1440}, "second finger down and moving");
  Finger(SDL_FINGERUP, 2, 0.8f, 0.8f);
  Frame();
  Expect({false, true, false, 270, 1440}, "second finger lifted: the first still holds");
  // The same finger number on another touch device is another finger.
  Finger(SDL_FINGERUP, 1, 0.5f, 0.5f, kScreen + 1);
  Frame();
  Expect({false, true, false, 270, 1440}, "finger 1 of another device");
  Finger(SDL_FINGERDOWN, 4, 0.9f, 0.9f);
  Frame();
  Finger(SDL_FINGERUP, 1, 0.25f, 0.25f);
  Finger(SDL_FINGERMOTION, 4, 0.1f, 0.1f);  // down before the first lifted: still ignored
  Frame();
  Expect({false, false, true, 270, 1440}, "the first lifted; the other finger's move ignored");
  Finger(SDL_FINGERUP, 4, 0.1f, 0.1f);
  Frame();
  Expect({false, false, false, 270, 1440}, "the other finger lifted");
  Finger(SDL_FINGERDOWN, 5, 0.5f, 0.5f);
  Frame();
  Expect({true, true, false, 540, 960}, "a new first finger");
}

TEST_F(Touch, ATouchNeverAlsoArrivesAsTheMouse) {
  SDL_Init(SDL_INIT_VIDEO);
  EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_TOUCH_MOUSE_EVENTS, SDL_TRUE)) << "SDL makes no clicks of touches";
  EXPECT_FALSE(SDL_GetHintBoolean(SDL_HINT_MOUSE_TOUCH_EVENTS, SDL_TRUE)) << "nor touches of clicks";
  // What SDL sends for a touch when it is asked to make mouse events of it: the finger and the
  // mouse events marked as coming from touch. Only the finger counts.
  Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  Mouse(SDL_MOUSEBUTTONDOWN, 540, 960, SDL_TOUCH_MOUSEID);
  Frame();
  Expect({true, true, false, 540, 960}, "press");
  Finger(SDL_FINGERMOTION, 1, 0.5f, 0.75f);
  Mouse(SDL_MOUSEMOTION, 0, 0, SDL_TOUCH_MOUSEID);
  Frame();
  Expect({false, true, false, 540, 480}, "move");
  Finger(SDL_FINGERUP, 1, 0.5f, 0.75f);
  Mouse(SDL_MOUSEBUTTONUP, 0, 0, SDL_TOUCH_MOUSEID);
  Frame();
  Expect({false, false, true, 540, 480}, "lift");
  Mouse(SDL_MOUSEBUTTONDOWN, 108, 192, SDL_TOUCH_MOUSEID);
  Frame();
  Expect({false, false, false, 540, 480}, "a late mouse press made of a touch");
  // And the other way round: the touches SDL makes of the mouse.
  Finger(SDL_FINGERDOWN, 0, 0.1f, 0.1f, SDL_MOUSE_TOUCHID);
  Frame();
  Expect({false, false, false, 540, 480}, "a touch made of the mouse");
}

TEST_F(Touch, TheMouseAndAFingerDoNotTakeThePointerFromEachOther) {
  // The mouse's positions are the window's pixels: a third of the screen's here.
  Mouse(SDL_MOUSEBUTTONDOWN, 36, 64);
  Frame();
  Expect({true, true, false, 108, 1728}, "mouse press");
  Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  Finger(SDL_FINGERUP, 1, 0.5f, 0.5f);
  Frame();
  Expect({false, true, false, 108, 1728}, "a finger while the button is held");
  Mouse(SDL_MOUSEBUTTONUP, 72, 64);
  Frame();
  Expect({false, false, true, 216, 1728}, "mouse release");

  Finger(SDL_FINGERDOWN, 1, 0.5f, 0.5f);
  Frame();
  Mouse(SDL_MOUSEMOTION, 10, 10);
  Mouse(SDL_MOUSEBUTTONDOWN, 10, 10);
  Mouse(SDL_MOUSEBUTTONUP, 10, 10);
  Frame();
  Expect({false, true, false, 540, 960}, "the mouse while a finger is down");
  Finger(SDL_FINGERUP, 1, 0.5f, 0.5f);
  Frame();
  Expect({false, false, true, 540, 960}, "finger lifted");
  Mouse(SDL_MOUSEMOTION, 360, 0);
  Frame();
  Expect({false, false, false, 1080, 1920}, "the mouse moves the free pointer again");
}

TEST_F(Touch, FingersLandOnThePictureInsideTheLetterbox) {
  // A wide window: the 9:16 picture sits in the middle, 360 of its 720 pixels wide.
  TearDown();
  Open(720, 640);
  Finger(SDL_FINGERDOWN, 1, 0.375f, 0.5f);  // 270 px: a quarter into the picture
  Frame();
  Expect({true, true, false, 270, 960}, "inside");
  Finger(SDL_FINGERMOTION, 1, 0.1f, 0.5f);  // on the bar left of the picture: its edge
  Frame();
  Expect({false, true, false, 0, 960}, "on the bar");
}

}  // namespace
