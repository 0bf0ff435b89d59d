// The page's own input beside SDL's events: the browser's back (a phone's back button or
// gesture, turned into a call by the page's script) is the back key.
#include <emscripten.h>

#include "engine/core/Input.h"

extern "C" EMSCRIPTEN_KEEPALIVE void velmora_page_back() { engine::Input::FeedKeyDown(engine::KeyCode::Escape); }
