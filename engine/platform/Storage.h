#pragma once
// The lasting storage behind the data directory.
//
// Desktop (Storage.cpp): the data directory is on disk, and a store is lasting once its atomic
// write has flushed it (WriteFileAtomic); there is nothing more to do.
//
// Page (StorageBrowser.cpp): the data directory lives in the browser's IndexedDB through
// Emscripten's IDBFS. The page mounts it and loads it from IndexedDB before the game starts;
// every change of a store (an atomic write, a committed transaction of the embedded cloud) is
// written back to IndexedDB (FS.syncfs) at once, one write-back at a time, with a second one
// following when more changed meanwhile. A save counts as done once written back: `flushed()`
// is true until the next change, and the runner traces each write-back ("storage_flushed"). The
// page also writes back when it is hidden or closed. The log file rides along with the stores'
// changes.
namespace engine {

/// The data directory's lasting storage.
class Storage {
 public:
  /// A store of the data directory changed: written back to lasting storage (page: at once).
  /// Any thread.
  static void Changed();
  /// Whether every change so far is in lasting storage.
  [[nodiscard]] static bool flushed();
  /// How many changes have been written back so far (counting grows with each write-back that
  /// finishes; the desktop writes none back and says 0).
  [[nodiscard]] static long long writtenBack();
};

}  // namespace engine
