// The page's figures (PERFORMANCE.md), measured in the browser the page's tests use (Debian's
// chromium, headless, tests/web/browser.js) in a phone's viewport (390 x 844, pixel ratio 3):
//   node tests/web/bench.js [ROUNDS] [start|rush|own|fill] [plain|simd]    (every part, or the one
//   named; own: the held rush with the page's own choice of drawing alone, without WebGL's; plain
//   or simd: that build of the game, ?build=, instead of the one the page chooses; the service
//   worker keeps the browser's own choice, so a warm start of the other build is not a visitor's)
// 1. the transfer size of everything the page loads (gzip, as tools/web/serve.js sends it);
// 2. from the navigation's start to the game's first frame (the logo), drawn (the game's frame
//    done) and shown (the browser has taken it to show it): cold (a fresh profile:
//    nothing cached, no service worker) and warm (the same profile visited again after the
//    browser restarted, as a returning visitor: its HTTP cache, the page's service worker and the
//    game's compiled code, which the browser keeps once the first visit has run a while: that
//    visit stays FIRST_VISIT_MS, the logo and the title);
// 3. the held rush of stage 5 (the bench page's ?hold-rush, build-web/bench-site) at the display's
//    60 frames/s, with the drawing the page chooses in this browser and with WebGL:
//    - the frames the browser presented: its compositor's swaps (Display::DrawAndSwap) in
//      chromium's trace over TRACE_MS of the held rush, their rate and intervals;
//    - the game's frames in that trace: the animation-frame callbacks that run them (their
//      intervals and their durations, the whole of a frame's work: update, drawing and handing
//      the frame to the browser), the time the page's main thread waits for a WebGL frame to be
//      read back to it (to be shown without a GPU), and the GPU process's work on the WebGL
//      commands (SwiftShader drawing them);
//    - the game's own figures over 600 held frames (intervals, drawing);
// 4. what the browser itself takes to show a canvas of that size (tests/web/fill.html): WebGL
//    frames of 0, 1 and 4 full-canvas textured, blended quads, and a 2D canvas's putImageData of
//    a whole frame (the animation frames' rate and intervals, and the drawing calls' time).
// Build first: bash tools/web.sh bench
// VELMORA_WEB_SITE measures another build's page (its bench-site beside it).
"use strict";
const fs = require("fs");
const path = require("path");
const s = require("./support");

const ROUNDS = Number(process.argv[2] || 5);
const PART = process.argv[3] || "";
const BUILD = process.argv[4] ? "&build=" + process.argv[4] : "";
const BENCH_SITE = path.join(path.dirname(s.SITE), "bench-site");
const TRACE_MS = 5000;
const FIRST_VISIT_MS = 20000;

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

function percentile(values, p) {
  const v = [...values].sort((a, b) => a - b);
  return v.length ? v[Math.min(v.length - 1, Math.floor(p * v.length))] : 0;
}

function spread(values) {
  return `p50 ${percentile(values, 0.5).toFixed(1)}, p99 ${percentile(values, 0.99).toFixed(1)}, ` +
         `max ${percentile(values, 1).toFixed(1)} ms`;
}

// One visit in the browser's profile: the time from the navigation's start to the first frame,
// and what the page loaded (URL and bytes on the wire).
async function visit(profile, port, query, stayMs = 1500) {
  const browser = await s.launch(profile);
  try {
    const page = await s.phonePage(browser);
    const cdp = await page.createCDPSession();
    await cdp.send("Network.enable");
    const files = new Map();
    cdp.on("Network.responseReceived", (e) => files.set(e.requestId, {url: e.response.url, bytes: 0}));
    cdp.on("Network.loadingFinished", (e) => {
      if (files.has(e.requestId)) files.get(e.requestId).bytes = e.encodedDataLength;
    });
    // The page notes when the game's first frame was drawn (velmoraFirstFrameMs, in the animation
    // frame that drew it); the next animation frame begins once the browser has taken that frame to
    // show it (a WebGL canvas read back first): when the logo was shown.
    await page.evaluateOnNewDocument(() => {
      let drawn;
      Object.defineProperty(window, "velmoraFirstFrameMs", {
        get: () => drawn,
        set: (ms) => {
          drawn = ms;
          requestAnimationFrame(() => (window.velmoraFirstFrameShownMs = performance.now()));
        },
      });
    });
    await s.openPage(page, port, query);
    await page.waitForFunction(() => window.velmoraFirstFrameShownMs !== undefined, {timeout: 60000, polling: 20});
    const firstFrame = await page.evaluate(() => ({drawn: window.velmoraFirstFrameMs, shown: window.velmoraFirstFrameShownMs}));
    // The service worker in charge and every file it keeps, and what else the page asks for.
    await page.evaluate(async () => {
      if (!navigator.serviceWorker) return;
      const registration = await navigator.serviceWorker.ready;
      const worker = registration.active;
      if (worker.state !== "activated")
        await new Promise((resolve) => worker.addEventListener("statechange", () => worker.state === "activated" && resolve()));
    });
    await s.sleep(stayMs);
    return {firstFrame, profile: browser.profileDir,
            files: [...files.values()].filter((f) => f.url.startsWith("http://127.0.0.1"))};
  } finally {
    await browser.close();
  }
}

async function starts(port) {
  const cold = [], warm = [];
  let transfer = null;
  for (let round = 0; round < ROUNDS; ++round) {
    const first = await visit(undefined, port, "data=fresh" + BUILD, FIRST_VISIT_MS);
    cold.push(first.firstFrame);
    if (!transfer) transfer = first.files;
    warm.push((await visit(first.profile, port, BUILD.slice(1))).firstFrame);
  }
  return {cold, warm, transfer};
}

// Chromium's trace of the held rush: the compositor's swaps, the game's animation frames, the
// read-backs of a WebGL canvas and the GPU process's work on WebGL.
function readTrace(events) {
  const threads = new Map();
  for (const e of events)
    if (e.ph === "M" && e.name === "thread_name") threads.set(`${e.pid}:${e.tid}`, e.args.name);
  const on = (e, name) => threads.get(`${e.pid}:${e.tid}`) === name;
  const starts = (list) => list.map((e) => e.ts / 1000).sort((a, b) => a - b);
  const gaps = (t) => t.slice(1).map((x, i) => x - t[i]);
  const swaps = starts(events.filter((e) => e.ph === "X" && e.name === "Display::DrawAndSwap" && on(e, "VizCompositorThread")));
  // The page's main thread: the renderer's whose animation frames are the most.
  const frames = events.filter((e) => e.ph === "X" && e.name === "FireAnimationFrame" && on(e, "CrRendererMain"));
  const byPid = new Map();
  for (const e of frames) byPid.set(e.pid, (byPid.get(e.pid) || 0) + 1);
  const pid = [...byPid.entries()].sort((a, b) => b[1] - a[1])[0]?.[0];
  const game = frames.filter((e) => e.pid === pid);
  // Where the page's main thread reads a WebGL frame back from the GPU process to show it.
  const readBacks = events.filter((e) => e.ph === "X" && e.name === "GLES2::ReadPixels" && e.pid === pid &&
                                         on(e, "CrRendererMain"));
  // The GPU process's work on the page's WebGL commands (SwiftShader drawing them, without a GPU).
  const webgl = events.filter((e) => e.ph === "X" && e.name === "CommandBuffer::Flush" && on(e, "CrGpuMain"));
  const seconds = swaps.length > 1 ? (swaps[swaps.length - 1] - swaps[0]) / 1000 : 0;
  return {
    presented: swaps.length,
    rate: seconds > 0 ? (swaps.length - 1) / seconds : 0,
    presentedGaps: gaps(swaps),
    gameGaps: gaps(starts(game)),
    work: game.map((e) => e.dur / 1000),
    readBack: readBacks.reduce((sum, e) => sum + e.dur / 1000, 0) / Math.max(1, game.length),
    webgl: webgl.reduce((sum, e) => sum + e.dur / 1000, 0) / Math.max(1, game.length),
  };
}

async function heldRush(query) {
  if (!fs.existsSync(path.join(BENCH_SITE, "velmora.wasm"))) return null;
  const server = await s.serve(BENCH_SITE, 0);
  const browser = await s.launch();
  try {
    const page = await s.phonePage(browser);
    const lines = [];
    page.on("console", (m) => {
      if (m.text().startsWith("bench: ")) lines.push(m.text());
    });
    await s.openPage(page, server.address().port, `data=fresh&no-offline&scene=GameMainS5&hold-rush${query}${BUILD}`);
    const waitFor = async (prefix, ms) => {
      const deadline = Date.now() + ms;
      while (!lines.some((l) => l.startsWith(prefix))) {
        if (Date.now() > deadline) throw new Error(`no "${prefix}" within ${ms} ms`);
        await s.sleep(100);
      }
      return lines.find((l) => l.startsWith(prefix));
    };
    await waitFor("bench: the rush is held", 120000);
    const build = await page.evaluate(() => Module.velmoraBuild);
    await page.tracing.start({categories: ["viz", "devtools.timeline", "gpu"]});
    await s.sleep(TRACE_MS);
    const trace = readTrace(JSON.parse(Buffer.from(await page.tracing.stop()).toString("utf8")).traceEvents);
    const own = await waitFor("bench: held rush", 300000);
    return {trace, build, own: own.replace(/^bench: /, "")};
  } finally {
    await browser.close();
    server.close();
  }
}

async function fill() {
  const server = await s.serve(__dirname, 0);
  const browser = await s.launch();
  const lines = [];
  try {
    for (const query of ["webgl&layers=0", "webgl&layers=1", "webgl&layers=4", "put"]) {
      const page = await s.phonePage(browser);
      const done = new Promise((resolve) => page.on("console", (m) => m.text().startsWith("fill: ") && resolve(m.text())));
      await page.goto(`http://127.0.0.1:${server.address().port}/fill.html?${query}`);
      lines.push(`${query.padEnd(16)} ${(await done).replace(/^fill: /, "")}`);
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
  return lines;
}

async function startFigures() {
  const server = await s.serve(s.SITE, 0);
  const {cold, warm, transfer} = await starts(server.address().port);
  server.close();
  let total = 0;
  console.log("transfer (gzip) of what the page loads:");
  for (const f of transfer.sort((a, b) => b.bytes - a.bytes)) {
    total += f.bytes;
    console.log(`  ${String(f.bytes).padStart(10)}  ${f.url.replace(/^http:\/\/127\.0\.0\.1:\d+/, "")}`);
  }
  console.log(`  ${String(total).padStart(10)}  in all (${(total / 1e6).toFixed(2)} MB)`);
  const list = (v) => v.map((t) => t.toFixed(0)).join(", ");
  for (const what of ["drawn", "shown"]) {
    const c = cold.map((t) => t[what]), w = warm.map((t) => t[what]);
    console.log(`navigation to the first frame ${what}, ${ROUNDS} rounds: cold ${list(c)} ms (median ${median(c).toFixed(0)}); ` +
                `warm ${list(w)} ms (median ${median(w).toFixed(0)})`);
  }
}

async function rushFigures(ownOnly) {
  const ways = [["the page's own choice", ""], ["WebGL", "&renderer=opengles2"]];
  for (const [what, query] of ownOnly ? ways.slice(0, 1) : ways) {
    const rush = await heldRush(query);
    if (!rush) {
      console.log("held rush: no bench page (bash tools/web.sh bench)");
      break;
    }
    const t = rush.trace;
    console.log(`held rush of stage 5 in the page (the game's ${rush.build} build), drawn with ${what}:\n` +
                `  presented by the browser over ${TRACE_MS / 1000} s: ${t.presented} frames, ${t.rate.toFixed(1)} frames/s; ` +
                `interval ${spread(t.presentedGaps)}\n` +
                `  the game's animation frames: interval ${spread(t.gameGaps)}; work ${spread(t.work)}; ` +
                `reading the canvas back ${t.readBack.toFixed(1)} ms a frame; ` +
                `the GPU process's WebGL work ${t.webgl.toFixed(1)} ms a frame\n` +
                `  the game's own: ${rush.own}`);
  }
}

(async () => {
  if (!PART || PART === "start") await startFigures();
  if (!PART || PART === "rush" || PART === "own") await rushFigures(PART === "own");
  if (!PART || PART === "fill")
    console.log("the browser's own cost of the canvas (tests/web/fill.html):\n  " + (await fill()).join("\n  "));
  s.removeProfiles();
  process.exit(0);
})();
