// The desktop's windows draw through their own renderer (see FramePresenter.h).
#include "engine/render/FramePresenter.h"

namespace engine {

std::unique_ptr<FramePresenter> FramePresenter::ForWindow(SDL_Window*, std::string& why) {
  why = "the window's renderer";
  return nullptr;
}

}  // namespace engine
