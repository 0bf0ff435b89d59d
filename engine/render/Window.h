#pragma once
// The game window: a portrait, resizable SDL window, its events and the desktop controls.
//
// Pointer: the left mouse button is the primary pointer; positions reach Input in screen
// pixels with the origin at the bottom left. The screen is 1080 x 1920 until the game asks for
// a resolution (Screen::SetResolution); from then on it is that resolution, as on a phone, so a
// swipe speed measured per screen width asks the same share of the screen per frame of a mouse as
// of a finger on the phone. The picture is drawn at the window's real pixel size all the same
// (the renderer letterboxes the world onto it), and a pointer position is the screen pixel
// under the world point drawn beneath it. Keys: M mutes and unmutes the sound, F11 and Alt+Enter toggle
// full screen, F12 writes a screenshot into the data directory, Escape is the phone's back
// button (it reaches the game as KeyCode::Escape). Focus changes call OnApplicationFocus,
// minimising and restoring call OnApplicationPause(true/false); closing the window asks the
// application to quit.
//
// Touch: the first finger on a touch screen is the primary pointer as well; it goes down, is
// held, moves and lifts as the pointer. A second finger, a finger while the mouse button is held
// and the mouse while a finger is down are ignored, and a touch never also arrives as the mouse
// events SDL would make of it.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/render/RenderSystem.h"

union SDL_Event;

namespace engine {

class Engine;

/// An open game window with its renderer.
class Window {
 public:
  struct Options {
    std::string title = "Velmora";
    /// Window size in screen pixels; 0 fits a 9:16 window onto the display.
    int width = 0, height = 0;
    /// Opens full screen (on the desktop's resolution).
    bool fullscreen = false;
    /// What draws the frames: "auto", "software" or "sdl" (see RenderSystem::CreateForWindow);
    /// empty: the environment's VELMORA_RENDERER, else chosen.
    std::string renderer{};
  };
  /// Opens the window; null with a message in error when there is no display or SDL fails.
  [[nodiscard]] static std::unique_ptr<Window> Open(const Options& options, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  /// The renderer drawing into the window.
  [[nodiscard]] RenderSystem& renderer() { return *renderer_; }
  /// Handles every pending window event (call once per frame before Engine::Step).
  void PollEvents(Engine& engine);
  /// Shows the frame just drawn and honours a new Screen::SetResolution request.
  void Present();
  /// Whether the window was closed.
  [[nodiscard]] bool closed() const { return closed_; }
  /// Whether the window is minimised.
  [[nodiscard]] bool minimized() const { return minimized_; }
  /// Whether the window is full screen.
  [[nodiscard]] bool fullscreen() const { return fullscreen_; }
  /// Switches between a window and full screen.
  void ToggleFullscreen();
  /// Writes a screenshot of the next frame into the data directory; returns the file path.
  std::string TakeScreenshot();
  /// Window size in screen pixels.
  [[nodiscard]] int width() const;
  [[nodiscard]] int height() const;

 private:
  Window() = default;
  // A pointer position in window coordinates to screen pixels.
  [[nodiscard]] Vector2 ToScreen(int x, int y) const;
  /// Asks SDL for touches as fingers only: no mouse events made from touches, no touches made
  /// from the mouse.
  static void ConfigureTouch();
  /// Feeds Input from a mouse or finger event; false for any other event.
  bool HandlePointerEvent(const SDL_Event& e);
  /// A finger's position (0 to 1 across the drawn picture) in screen pixels.
  [[nodiscard]] Vector2 FingerToScreen(float x, float y) const;
  /// Which device holds the pointer: none, the mouse button, or one finger.
  enum class PointerOwner { None, Mouse, Finger };
  PointerOwner pointerOwner_ = PointerOwner::None;
  std::int64_t pointerTouch_ = 0, pointerFinger_ = 0;
  SDL_Window* window_ = nullptr;
  std::unique_ptr<RenderSystem> renderer_;
  bool closed_ = false, minimized_ = false, fullscreen_ = false, focused_ = true;
  int lastRequestW_ = 0, lastRequestH_ = 0;
  /// The window is a page's canvas, sized by the page (never resized to a requested resolution).
  bool sizedByPage_ = false;
  int screenshotCount_ = 0;
};

}  // namespace engine
