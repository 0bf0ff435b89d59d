// The page's data lock: the page takes the browser's lock "velmora-data" (navigator.locks) before
// the game starts and holds it while the tab lives; a second tab waits for it and says so
// (web/pre.js). The game finds it held; in a browser without locks it runs unlocked (logged).
#include <emscripten.h>

#include "app/DataDirLock.h"

// clang-format off
EM_JS(int, velmora_data_lock_state, (), {
  return Module.velmoraDataLock === "held" ? 1 : Module.velmoraDataLock === "busy" ? 2 : 0;
});
// clang-format on

namespace velmora {

DataDirLock::DataDirLock(const std::string&) {
  switch (velmora_data_lock_state()) {
    case 1: fd_ = 0; break;
    case 2:
      busy_ = true;
      problem_ = "held by another tab of this browser";
      break;
    default: problem_ = "this browser has no locks (navigator.locks)"; break;
  }
}

DataDirLock::~DataDirLock() = default;

}  // namespace velmora
