// The page's lasting storage: the data directory in IndexedDB (see Storage.h). The page's
// start-up script (web/pre.js) mounts it and loads it; this side writes it back.
#include <emscripten.h>

#include "engine/platform/Storage.h"

// Module.velmoraStorage: {changes: changes asked for, flushedChanges: changes in IndexedDB,
// running: whether a write-back is under way, failure: the last write-back's error}.
// clang-format off
EM_JS(void, velmora_storage_changed, (), {
  const s = Module.velmoraStorage || (Module.velmoraStorage = {changes: 0, flushedChanges: 0, running: false, failure: ""});
  s.changes++;
  if (s.running) return;
  const writeBack = () => {
    const upTo = s.changes;
    s.running = true;
    FS.syncfs(false, (error) => {
      s.running = false;
      if (error) s.failure = String(error); else s.flushedChanges = upTo;
      if (s.changes > upTo) writeBack();
    });
  };
  writeBack();
});

EM_JS(int, velmora_storage_pending, (), {
  const s = Module.velmoraStorage;
  return s ? s.changes - s.flushedChanges : 0;
});

EM_JS(double, velmora_storage_flushed_changes, (), {
  const s = Module.velmoraStorage;
  return s ? s.flushedChanges : 0;
});
// clang-format on

namespace engine {

void Storage::Changed() { velmora_storage_changed(); }

bool Storage::flushed() { return velmora_storage_pending() == 0; }

long long Storage::writtenBack() { return static_cast<long long>(velmora_storage_flushed_changes()); }

}  // namespace engine
