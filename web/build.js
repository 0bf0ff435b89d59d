// Which of the game's two builds this browser runs: the one with WebAssembly SIMD (128-bit
// vectors: the blitters draw a frame in less time) where the browser validates a module that
// uses them, else the plain one, which every browser with WebAssembly runs. The page loads this
// first (index.html) and its service worker imports it, so that both choose the same build and
// only that build's files are fetched and kept. ?build=plain|simd in the page's address forces
// either (the service worker keeps its own choice; a forced other build comes from the network).
// In the page it sets velmoraBuild, the build chosen, which page.js starts.
(function (scope) {
  "use strict";
  // Each build's files; velmora.data is both builds'.
  const BUILDS = {
    plain: {script: "velmora.js", wasm: "velmora.wasm"},
    simd: {script: "velmora-simd.js", wasm: "velmora-simd.wasm"},
  };

  // A module of one function that returns a vector: i32.const 0, i8x16.splat, i8x16.popcnt (an
  // instruction of the finished SIMD proposal, whose encoding the early trials did not have).
  const VECTOR_MODULE = new Uint8Array([
    0x00, 0x61, 0x73, 0x6d, 0x01, 0x00, 0x00, 0x00,  // "\0asm", version 1
    0x01, 0x05, 0x01, 0x60, 0x00, 0x01, 0x7b,        // types: () -> v128
    0x03, 0x02, 0x01, 0x00,                          // functions: one of type 0
    0x0a, 0x0a, 0x01, 0x08, 0x00, 0x41, 0x00, 0xfd, 0x0f, 0xfd, 0x62, 0x0b,  // its code
  ]);

  function hasSimd() {
    try {
      return typeof WebAssembly === "object" && WebAssembly.validate(VECTOR_MODULE);
    } catch (e) {
      return false;
    }
  }

  // The build's name and files; `asked` is the address's ?build= (or null).
  function choose(asked) {
    const name = asked === "plain" || asked === "simd" ? asked : hasSimd() ? "simd" : "plain";
    return {name, ...BUILDS[name]};
  }

  scope.velmoraBuilds = {BUILDS, choose};
  if (!scope.document) return;
  // The page: its build, whose files are asked for at once (the data is preloaded before this).
  const build = choose(new URLSearchParams(scope.location.search).get("build"));
  scope.velmoraBuild = build;
  for (const [href, as, type] of [[build.script, "script"], [build.wasm, "fetch", "application/wasm"]]) {
    const link = scope.document.createElement("link");
    link.rel = "preload";
    link.href = href;
    link.as = as;
    if (type) link.type = type;
    if (as === "fetch") link.crossOrigin = "anonymous";
    scope.document.head.appendChild(link);
  }
})(self);
