// The page around the game: its options from the address, the one tab that holds the saves,
// the loading bar, full screen and sound at the first touch, the back button as the game's back
// key, and the service worker that keeps the files for offline play.
//
// Query parameters (the runner's options): ?autoplay, ?autoplay-skill=N, ?seed=N, ?lang=xx,
// ?trace=console (every trace line through console.log), ?input=URL (an input script of this
// origin), ?steps=N (N game frames per frame shown), ?cloud-url=URL, ?feed-host=URL,
// ?data=fresh (start with an empty data directory); for tests also ?frames=N (stop after N
// frames), ?scene=NAME (open that scene first), ?verbose (every log line on the console); for
// benchmarks ?frame-report (the frame timings at the end, on the console) and ?hold-rush (the
// benchmark page's held rush), ?renderer=software|opengles2 (the engine's own drawing shown
// through the canvas's 2D context, or WebGL; by default the page chooses, see drawing()),
// ?build=plain|simd (the game's build without or with WebAssembly SIMD; by default build.js
// chooses).
(function () {
  "use strict";
  const query = new URLSearchParams(location.search);
  const loading = document.getElementById("loading");
  const fill = loading.querySelector(".fill");
  const statusText = loading.querySelector(".status");
  const notice = document.getElementById("notice");
  const canvas = document.getElementById("canvas");

  function progress(fraction, text) {
    const percent = Math.max(0, Math.min(100, Math.round(fraction * 100)));
    fill.style.width = percent + "%";
    loading.setAttribute("aria-valuenow", String(percent));
    if (text) statusText.textContent = text;
  }

  function say(text) {
    notice.textContent = text;
    notice.hidden = false;
  }

  // The runner's command line from the query.
  function commandLine() {
    const args = ["--data-dir", "/data"];
    const number = (name) => {
      const v = query.get(name);
      return v !== null && /^[0-9]{1,9}$/.test(v) ? v : null;
    };
    if (query.has("autoplay")) args.push("--autoplay");
    if (number("autoplay-skill") !== null) args.push("--autoplay-skill", number("autoplay-skill"));
    if (number("seed") !== null) args.push("--seed", number("seed"));
    if (number("steps") !== null) args.push("--steps-per-frame", number("steps"));
    if (number("frames") !== null) args.push("--frames", number("frames"));
    if (query.get("lang")) args.push("--lang", query.get("lang"));
    if (query.get("trace") === "console") args.push("--trace", "/dev/stdout");
    if (query.get("cloud-url")) args.push("--cloud-url", query.get("cloud-url"));
    if (query.get("feed-host")) args.push("--feed-host", query.get("feed-host"));
    if (query.get("scene")) args.push("--scene", query.get("scene"));
    if (query.has("input")) args.push("--input", "/input.txt");
    for (const flag of ["verbose", "frame-report", "hold-rush"])
      if (query.has(flag)) args.push("--" + flag);
    return args;
  }

  // How the game draws its frames: with WebGL where the browser draws WebGL on a GPU; where the
  // browser's WebGL is a software rasteriser (no GPU, or none the browser will use) the engine
  // draws them itself and the canvas's 2D context shows them: its quad blitter is several times
  // faster than a software WebGL, which the browser must also read back every frame to show it.
  function drawing() {
    const asked = query.get("renderer");
    if (asked === "software") return {drawing: "software", why: "the engine's own, as the address asks"};
    if (asked === "opengles2") return {drawing: "webgl", why: "WebGL, as the address asks"};
    let gl = null;
    try {
      gl = document.createElement("canvas").getContext("webgl");
    } catch (e) {}
    if (!gl) return {drawing: "software", why: "the engine's own: the browser has no WebGL"};
    const info = gl.getExtension("WEBGL_debug_renderer_info");
    const name = String(gl.getParameter(info ? info.UNMASKED_RENDERER_WEBGL : gl.RENDERER));
    const lose = gl.getExtension("WEBGL_lose_context");
    if (lose) lose.loseContext();
    if (/SwiftShader|llvmpipe|softpipe|lavapipe|Software|Basic Render/i.test(name))
      return {drawing: "software", why: "the engine's own: the browser's WebGL is a software rasteriser (" + name + ")"};
    return {drawing: "webgl", why: "WebGL (" + name + ")"};
  }

  // An input script only from this page's own origin.
  async function inputScript() {
    if (!query.has("input")) return null;
    const url = new URL(query.get("input"), location.href);
    if (url.origin !== location.origin) throw new Error("the input script must come from " + location.origin);
    const answer = await fetch(url, {cache: "no-store"});
    if (!answer.ok) throw new Error("the input script " + url + " answered " + answer.status);
    return await answer.text();
  }

  // One tab holds the saves: the others wait for it and say so. The lock is held until the tab
  // goes away (its promise never settles).
  function holdData() {
    if (!navigator.locks) return Promise.resolve("none");
    return new Promise((resolve) => {
      navigator.locks.request("velmora-data", {ifAvailable: true}, (lock) => {
        if (lock) {
          resolve("held");
          return new Promise(() => {});
        }
        say("Velmora is already open in another tab of this browser. It starts here as soon as that tab is closed.");
        navigator.locks.request("velmora-data", () => {
          notice.hidden = true;
          resolve("held");
          return new Promise(() => {});
        });
        return undefined;
      });
    });
  }

  // The first touch: full screen on phones where the browser allows it, and the sound (browsers
  // start none before a touch).
  function firstTouch() {
    const once = () => {
      window.removeEventListener("pointerup", once, true);
      const phone = window.matchMedia && window.matchMedia("(pointer: coarse)").matches;
      const root = document.documentElement;
      if (phone && document.fullscreenEnabled && !document.fullscreenElement && root.requestFullscreen)
        root.requestFullscreen({navigationUI: "hide"}).catch(() => {});
    };
    window.addEventListener("pointerup", once, true);
    const resume = () => {
      const audio = window.Module && Module.SDL2 && Module.SDL2.audioContext;
      if (audio && audio.state === "suspended") audio.resume().catch(() => {});
    };
    window.addEventListener("pointerdown", resume, true);
    window.addEventListener("keydown", resume, true);
  }

  // The browser's back (a phone's back button or gesture) is the game's back key: the page keeps
  // one entry of its own in the history and puts it back each time.
  function backAsEscape() {
    history.pushState({velmora: true}, "");
    window.addEventListener("popstate", () => {
      history.pushState({velmora: true}, "");
      if (Module._velmora_page_back) Module._velmora_page_back();
    });
  }

  function noGestures() {
    const stop = (e) => e.preventDefault();
    for (const type of ["touchmove", "gesturestart", "gesturechange", "dblclick", "contextmenu", "selectstart"])
      document.addEventListener(type, stop, {passive: false});
    document.addEventListener("wheel", (e) => { if (e.ctrlKey) e.preventDefault(); }, {passive: false});
  }

  function serviceWorker() {
    if (!("serviceWorker" in navigator) || query.has("no-offline")) return;
    navigator.serviceWorker.register("sw.js").catch((e) => console.warn("velmora: no offline play: " + e));
  }

  async function start() {
    noGestures();
    serviceWorker();
    progress(0, "Loading…");
    let script = null;
    try {
      script = await inputScript();
    } catch (e) {
      say(String(e.message || e));
      return;
    }
    const lock = await holdData();
    const chosen = drawing();
    const build = window.velmoraBuild;  // build.js
    window.Module = {
      canvas: canvas,
      // The SIMD build's script asks for its WebAssembly by the plain build's name.
      locateFile: (file, prefix) => prefix + (file === "velmora.wasm" ? build.wasm : file),
      velmoraBuild: build.name,
      arguments: commandLine(),
      velmoraDataLock: lock,
      velmoraFreshData: query.get("data") === "fresh",
      velmoraDrawing: chosen.drawing,
      velmoraDrawingWhy: chosen.why,
      velmoraInput: script,
      print: (text) => console.log(text),
      printErr: (text) => console.warn(text),
      setStatus: (text) => {
        const m = /\((\d+(?:\.\d+)?)\/(\d+(?:\.\d+)?)\)/.exec(text || "");
        if (m) progress(Number(m[1]) / Math.max(1, Number(m[2])), "Loading…");
      },
      onRuntimeInitialized: () => progress(1, "Starting…"),
      velmoraFirstFrame: () => {
        // From the navigation's start (performance's origin) to the game's first frame.
        window.velmoraFirstFrameMs = performance.now();
        loading.hidden = true;
        canvas.focus();
      },
      onAbort: (what) => say("Velmora stopped: " + what),
    };
    firstTouch();
    backAsEscape();
    const game = document.createElement("script");
    game.src = build.script;
    game.onerror = () => say("Velmora could not be loaded. Check the connection and reload the page.");
    document.body.appendChild(game);
  }

  start();
})();
