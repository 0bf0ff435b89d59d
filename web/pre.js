// Runs inside the game's module before it starts (linked with --pre-js): the data directory in
// the browser's storage (IndexedDB), loaded before the game reads it; a fresh one on request;
// the input script; the first frame shown to the page. The page's script (page.js) sets the
// Module's fields this reads.
Module["preRun"] = Module["preRun"] || [];
Module["preRun"].push(function () {
  ENV["SDL_VIDEODRIVER"] = "emscripten";
  var dir = "/data";
  FS.mkdir(dir);
  FS.mount(IDBFS, {}, dir);
  if (Module["velmoraInput"] !== null && Module["velmoraInput"] !== undefined) FS.writeFile("/input.txt", Module["velmoraInput"]);
  addRunDependency("velmora-data");
  FS.syncfs(true, function (error) {
    if (error) console.warn("velmora: the saves could not be read from the browser's storage: " + error);
    if (Module["velmoraFreshData"]) {
      var remove = function (path) {
        FS.readdir(path).forEach(function (name) {
          if (name === "." || name === "..") return;
          var child = path + "/" + name;
          if (FS.isDir(FS.stat(child).mode)) {
            remove(child);
            FS.rmdir(child);
          } else {
            FS.unlink(child);
          }
        });
      };
      remove(dir);
    }
    removeRunDependency("velmora-data");
  });
  // What changed since the last write-back goes to storage when the tab is hidden or closed.
  var writeBack = function () {
    var s = Module["velmoraStorage"];
    if (!s || !s.running) FS.syncfs(false, function () {});
  };
  document.addEventListener("visibilitychange", function () { if (document.visibilityState === "hidden") writeBack(); });
  window.addEventListener("pagehide", writeBack);
});
