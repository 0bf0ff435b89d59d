/*
 * Owns the SDL window with its renderer and joins them to the engine: events go in as input, focus
 * and pause, and frames come out. Open must succeed first, since the other methods use the window
 * and renderer unchecked. Polling offers each event to the pointer handler before looking at keys
 * and window changes. Mouse and touch positions share one conversion to screen coordinates and
 * compete for a single pointer, whose owner is kept between events. Presenting also applies
 * resolution requests.
 */
#include "engine/render/Window.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "engine/audio/Audio.h"
#include "engine/core/Engine.h"
#include "engine/core/Input.h"
#include "engine/core/Log.h"
#include "engine/core/Screen.h"
#include "engine/platform/Application.h"
#include "engine/platform/AtomicFile.h"
#include "engine/render/SdlUtil.h"

namespace engine {
namespace {
// The largest 9:16 window that fits the usable display area (the whole world at its own
// size when the display is big enough).
void FitSize(int& w, int& h) {
  // This starting size stands when neither query gives bounds, and then leads to the full 1080 x
  // 1920 window.
  SDL_Rect usable{0, 0, 1080, 1920};
  if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
  if (usable.w >= 1080 && usable.h >= 1920) {
    w = 1080, h = 1920;
    return;
  }
  // A tenth of the display stays free around the window. With 1920 x 1040 usable, h is 936 and w
  // 526; with 400 x 1000 usable, the first try of 506 x 900 is too wide and becomes 360 x 640.
  h = usable.h * 9 / 10;
  w = h * 9 / 16;
  if (w > usable.w * 9 / 10) {
    w = usable.w * 9 / 10;
    h = w * 16 / 9;
  }
  w = std::max(w, 180), h = std::max(h, 320);
}
}  // namespace

Vector2 Window::ToScreen(int x, int y) const {
  // Window coordinates to the output's pixels (more of them on a high-density display), then to
  // the screen through the world drawn there.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  // A window 540 wide with an output of 1080 gives a factor of 2, so x = 100 becomes pixel 200. An
  // empty window gets 1, which avoids dividing by zero.
  const float kx = ww > 0 ? static_cast<float>(renderer_->outputWidth()) / static_cast<float>(ww) : 1;
  const float ky = wh > 0 ? static_cast<float>(renderer_->outputHeight()) / static_cast<float>(wh) : 1;
  return renderer_->OutputToScreen({static_cast<float>(x) * kx, static_cast<float>(y) * ky});
}

std::unique_ptr<Window> Window::Open(const Options& options, std::string& error) {
  sdl::InitCore();
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // A driver named in SDL_VIDEODRIVER passes without a display variable, which lets SDL's drivers
  // that need no display be used.
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && (!driver || !*driver)) {
    error = "no display found (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    return nullptr;
  }
  ConfigureTouch();
  if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    error = std::string("no display available: ") + SDL_GetError();
    return nullptr;
  }
  // Created only once the subsystems are up, because the destructor quits them. From here on, an
  // early return releases whatever has been made so far.
  std::unique_ptr<Window> win(new Window());
  int w = options.width, h = options.height;
  if (w <= 0 || h <= 0) FitSize(w, h);
  // SDL reads this hint when a texture is created, so it is set before the renderer exists; "1"
  // asks for linear filtering.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "1");
  win->window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h,
                                  SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
  if (!win->window_) {
    error = std::string("cannot open the window: ") + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(win->window_, 180, 320);
  const char* video = SDL_GetCurrentVideoDriver();
  // In a browser the page decides the canvas size, so Present leaves the window's size alone
  // there.
  win->sizedByPage_ = video && std::string(video) == "emscripten";
  win->renderer_ = RenderSystem::CreateForWindow(win->window_, error, options.renderer);
  if (!win->renderer_) return nullptr;
  // Requests made before the window opened count as handled; Present reacts only to a later
  // change.
  win->lastRequestW_ = Screen::requestedWidth, win->lastRequestH_ = Screen::requestedHeight;
  if (options.fullscreen) win->ToggleFullscreen();
  return win;
}

Window::~Window() {
  // The renderer goes first because it draws into the window. Both can still be null here when
  // Open failed halfway.
  renderer_.reset();
  if (window_) SDL_DestroyWindow(window_);
  SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

int Window::width() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return w;
}

int Window::height() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return h;
}

void Window::ToggleFullscreen() {
  fullscreen_ = !fullscreen_;
  SDL_SetWindowFullscreen(window_, fullscreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
  renderer_->OnOutputResized();
}

std::string Window::TakeScreenshot() {
  std::string dir = Application::persistentDataPath();
  MakeDirectories(dir);
  char stamp[32];
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
  // The counter keeps names apart when several shots fall within the same second.
  std::string path = (std::filesystem::path(dir) /
                      ("screenshot-" + std::string(stamp) + "-" + std::to_string(++screenshotCount_) + ".png"))
                         .string();
  // The capture is only requested here, so the returned path is no proof that the file exists; the
  // callback logs when it was saved.
  renderer_->RequestCapture(path, [path](bool ok) {
    if (ok) Log::Info("screenshot saved to " + path);
  });
  return path;
}

// With both hints off, SDL does not report one press twice, as a mouse and as a finger. Open calls
// this before video starts, so it holds from the first event.
void Window::ConfigureTouch() {
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
}

Vector2 Window::FingerToScreen(float x, float y) const {
  // SDL gives a finger as a share of the window, whose coordinates the mouse's are too. A finger
  // on the letterbox's bars lands on the picture's nearest edge, as the edge of a phone's screen.
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  // Rounded to whole window units, as mouse positions are: 0.25 of a window 540 wide is x = 135.
  const Vector2 at = ToScreen(static_cast<int>(std::lround(x * static_cast<float>(w))),
                              static_cast<int>(std::lround(y * static_cast<float>(h))));
  return {std::clamp(at.x, 0.f, static_cast<float>(Screen::width)),
          std::clamp(at.y, 0.f, static_cast<float>(Screen::height))};
}

// Mouse and fingers share one pointer, held by whoever pressed first until that same one lets go.
// A second finger is ignored, and does not take over when the first lifts: it has to press again.
// True means a mouse button, motion or finger event, even an ignored one, so PollEvents looks no
// further.
bool Window::HandlePointerEvent(const SDL_Event& e) {
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      // Mouse events SDL makes of a touch are left out: the finger itself is the pointer.
      if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) return true;
      const bool down = e.type == SDL_MOUSEBUTTONDOWN;
      if (down && pointerOwner_ == PointerOwner::None) {
        pointerOwner_ = PointerOwner::Mouse;
        Input::FeedPointerDown(ToScreen(e.button.x, e.button.y));
      } else if (!down && pointerOwner_ == PointerOwner::Mouse) {
        pointerOwner_ = PointerOwner::None;
        Input::FeedPointerUp(ToScreen(e.button.x, e.button.y));
      }
      return true;
    }
    case SDL_MOUSEMOTION:
      // Moves pass without a button held too, so hovering works; only a finger holding the pointer
      // blocks them.
      if (e.motion.which != SDL_TOUCH_MOUSEID && pointerOwner_ != PointerOwner::Finger)
        Input::FeedPointerMove(ToScreen(e.motion.x, e.motion.y));
      return true;
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP: {
      // Touches SDL makes of the mouse are left out: the mouse is the pointer already.
      if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) return true;
      // The device and the finger must both match, so another finger's motion or lift cannot move
      // or end this press.
      const bool mine = pointerOwner_ == PointerOwner::Finger && e.tfinger.touchId == pointerTouch_ &&
                        e.tfinger.fingerId == pointerFinger_;
      const Vector2 at = FingerToScreen(e.tfinger.x, e.tfinger.y);
      if (e.type == SDL_FINGERDOWN && pointerOwner_ == PointerOwner::None) {
        pointerOwner_ = PointerOwner::Finger;
        pointerTouch_ = e.tfinger.touchId, pointerFinger_ = e.tfinger.fingerId;
        Input::FeedPointerDown(at);
      } else if (e.type == SDL_FINGERMOTION && mine) {
        Input::FeedPointerMove(at);
      } else if (e.type == SDL_FINGERUP && mine) {
        pointerOwner_ = PointerOwner::None;
        Input::FeedPointerUp(at);
      }
      return true;
    }
    default: return false;
  }
}

void Window::PollEvents(Engine& engine) {
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    if (HandlePointerEvent(e)) continue;
    switch (e.type) {
      case SDL_QUIT:
        closed_ = true;
        Application::Quit();
        break;
      case SDL_KEYDOWN: {
        // Key repeats are dropped: holding M flips the sound once, and holding F11 does not
        // flicker between modes.
        if (e.key.repeat) break;
        SDL_Keycode k = e.key.keysym.sym;
        bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        if (k == SDLK_ESCAPE)
          Input::FeedKeyDown(KeyCode::Escape);
        else if (k == SDLK_m) {
          Audio::SetMuted(!Audio::muted());
          Log::Info(Audio::muted() ? "sound muted" : "sound on");
          Input::FeedKeyDown(KeyCode::M);
        } else if (k == SDLK_F11 || ((k == SDLK_RETURN || k == SDLK_KP_ENTER) && alt)) {
          ToggleFullscreen();
          if (k == SDLK_F11) Input::FeedKeyDown(KeyCode::F11);
        } else if (k == SDLK_F12) {
          TakeScreenshot();
          Input::FeedKeyDown(KeyCode::F12);
        } else if (k == SDLK_RETURN)
          Input::FeedKeyDown(KeyCode::Return);
        else if (k == SDLK_SPACE)
          Input::FeedKeyDown(KeyCode::Space);
        else if (k == SDLK_f)
          Input::FeedKeyDown(KeyCode::F);
        else if (k == SDLK_LALT)
          Input::FeedKeyDown(KeyCode::LeftAlt);
        else if (k == SDLK_RALT)
          Input::FeedKeyDown(KeyCode::RightAlt);
        break;
      }
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            // The flag makes the broadcast happen only on a real change, however often SDL repeats
            // the event.
            if (!focused_) focused_ = true, engine.BroadcastFocus(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (focused_) focused_ = false, engine.BroadcastFocus(false);
            break;
          case SDL_WINDOWEVENT_MINIMIZED:
            if (!minimized_) minimized_ = true, engine.BroadcastPause(true);
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_MAXIMIZED:
          case SDL_WINDOWEVENT_SHOWN:
            // Any of these three events can end a minimised state; the first clears the flag and
            // the others then do nothing.
            if (minimized_) minimized_ = false, engine.BroadcastPause(false);
            break;
          // SDL sends this for resizes by the user and by code alike, so the resize in Present
          // arrives here as well.
          case SDL_WINDOWEVENT_SIZE_CHANGED: renderer_->OnOutputResized(); break;
          default: break;
        }
        break;
      default: break;
    }
  }
}

void Window::Present() {
  // The finished frame is shown before a request is applied, so a new resolution starts with the
  // next frame.
  renderer_->Present();
  // A resolution request from the game resizes the window (kept on the display).
  if ((Screen::requestedWidth != lastRequestW_ || Screen::requestedHeight != lastRequestH_) &&
      Screen::requestedWidth > 0 && Screen::requestedHeight > 0) {
    // Noted before acting, so each request is applied once and does not undo a later resize by the
    // user.
    lastRequestW_ = Screen::requestedWidth, lastRequestH_ = Screen::requestedHeight;
    int w = Screen::requestedWidth, h = Screen::requestedHeight;
    // The game now runs at the resolution it asked for, as on a phone: the screen reports that
    // size (its pointer positions and its width are in those pixels), while the picture is
    // drawn at the window's own pixel size, whatever size the window has.
    Screen::width = w, Screen::height = h;
    renderer_->OnOutputResized();
    SDL_Rect usable{0, 0, w, h};
    // Measured on the display the window is on, and scaled by one factor to keep the shape: 1080 x
    // 1920 with 1920 x 960 usable gives k = 0.5 and a window of 540 x 960. If the query fails, the
    // requested size is used as it is.
    if (SDL_GetDisplayUsableBounds(SDL_GetWindowDisplayIndex(window_), &usable) == 0 &&
        (w > usable.w || h > usable.h)) {
      float k = std::min(static_cast<float>(usable.w) / static_cast<float>(w),
                         static_cast<float>(usable.h) / static_cast<float>(h));
      w = static_cast<int>(static_cast<float>(w) * k), h = static_cast<int>(static_cast<float>(h) * k);
    }
    // In fullscreen or on a page only the reported resolution changes, not the window.
    if (!fullscreen_ && !sizedByPage_) SDL_SetWindowSize(window_, w, h);
  }
}

}  // namespace engine
