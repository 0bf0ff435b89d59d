// The page's tests in a real browser: Debian's chromium, headless, in a phone's viewport
// (390 x 844, pixel ratio 3, touch), against the built page (build-web/site, or
// VELMORA_WEB_SITE) served on the loopback address.
//   node tests/web/run.js [NAME_PART...]     runs every test, or those whose name holds a part
// Pictures of the title, a story page and a duel go to build-web/screenshots/ (or
// VELMORA_WEB_SHOTS). Exit status 1 when a test fails.
"use strict";
const assert = require("assert/strict");
const {execFileSync} = require("child_process");
const fs = require("fs");
const http = require("http");
const path = require("path");
const s = require("./support");

const SHOTS = process.env.VELMORA_WEB_SHOTS || path.join(s.ROOT, "build-web/screenshots");
const tests = [];
function test(name, timeoutMs, body) {
  tests.push({name, timeoutMs, body});
}

// The title's entrance is over about 160 frames after the scene loads; Start answers from then.
const TITLE_SETTLED_MS = 4000;
const START = {x: 0, y: -420};

async function withPhone(body, profile) {
  const browser = await s.launch(profile);
  try {
    return await body(browser, await s.phonePage(browser));
  } finally {
    await browser.close();
  }
}

test("the page's standard-library stand-ins answer as the desktop's (under node)", 60000, async () => {
  const program = path.join(path.dirname(s.SITE), "tests/velmora_compat_test.js");
  const out = execFileSync(process.execPath, ["--no-experimental-fetch", program], {encoding: "utf8"});
  assert.match(out, /every case as the desktop's library/, out);
});

test("the page reaches the title, drawn crisp at the device's pixel ratio", 60000, async ({port}) => {
  await withPhone(async (browser, page) => {
    await s.openPage(page, port, "trace=console&data=fresh");
    await s.waitForScene(page, "TitleScene", 45000);
    await page.waitForSelector("#loading", {hidden: true, timeout: 10000});
    await s.sleep(TITLE_SETTLED_MS);
    const canvas = await page.$eval("#canvas", (c) => ({w: c.width, h: c.height, cssW: c.clientWidth, cssH: c.clientHeight}));
    assert.equal(canvas.cssW, s.PHONE.width);
    assert.equal(canvas.cssH, s.PHONE.height);
    assert.equal(canvas.w, s.PHONE.width * s.PHONE.deviceScaleFactor, "the canvas has a pixel per device pixel");
    assert.equal(canvas.h, s.PHONE.height * s.PHONE.deviceScaleFactor);
    const scrolls = await page.evaluate(() => document.scrollingElement.scrollHeight > window.innerHeight ||
                                              getComputedStyle(document.body).touchAction !== "none");
    assert.equal(scrolls, false, "the page neither scrolls nor takes the browser's touch gestures");
    await page.screenshot({path: path.join(SHOTS, "title.png")});
  });
});

// How far two screenshots (PNG, the same size) are apart, decoded in the browser: the mean
// difference of the channels (0 to 255) in each of COLUMNS x ROWS tiles of the picture.
const TILES = {columns: 6, rows: 12};
async function tileDifferences(browser, a, b) {
  const page = await browser.newPage();
  try {
    return await page.evaluate(async (a, b, tiles) => {
      const pixels = async (base64) => {
        const bitmap = await createImageBitmap(await (await fetch("data:image/png;base64," + base64)).blob());
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext("2d");
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const [x, y] = [await pixels(a), await pixels(b)];
      if (x.width !== y.width || x.height !== y.height) return null;
      const sums = new Float64Array(tiles.columns * tiles.rows), counts = new Float64Array(sums.length);
      for (let py = 0; py < x.height; ++py)
        for (let px = 0; px < x.width; ++px) {
          const tile = Math.floor((py * tiles.rows) / x.height) * tiles.columns + Math.floor((px * tiles.columns) / x.width);
          const i = (py * x.width + px) * 4;
          sums[tile] += Math.abs(x.data[i] - y.data[i]) + Math.abs(x.data[i + 1] - y.data[i + 1]) +
                        Math.abs(x.data[i + 2] - y.data[i + 2]);
          counts[tile] += 3;
        }
      return [...sums].map((sum, i) => sum / counts[i]);
    }, a, b, TILES);
  } finally {
    await page.close();
  }
}

// A duel as the page shows it at a given frame, the same in every run (fixed steps, seeded, the
// frames held from then on: the page's animation frames come at least 17 ms apart, so each one
// runs a game frame, and stop after `frames`), and how the page chose to draw it.
async function duelPicture(page, port, query, frames) {
  await page.evaluateOnNewDocument((frames) => {
    const next = window.requestAnimationFrame.bind(window);
    let shown = 0, last = -1e9;
    window.velmoraFramesShown = () => shown;
    window.requestAnimationFrame = (callback) => {
      const call = (time) => {
        if (shown >= frames) return;
        if (performance.now() - last < 17) return next(call);
        last = performance.now();
        ++shown;
        callback(time);
      };
      return next(call);
    };
  }, frames);
  await s.openPage(page, port, `data=fresh&scene=GameMainS5&steps=2&seed=1${query}`);
  await page.waitForFunction((frames) => window.velmoraFramesShown && window.velmoraFramesShown() >= frames,
                             {timeout: 90000, polling: 100}, frames);
  await s.sleep(500);
  const drawing = await page.evaluate(() => ({
    chosen: Module.velmoraDrawing,
    twoD: document.getElementById("canvas").getContext("2d") !== null,
    shown: Module.velmoraFrame !== undefined,
  }));
  const build = await page.evaluate(() => Module.velmoraBuild);
  return {drawing, build, picture: await page.screenshot({encoding: "base64"})};
}

test("without a GPU the page draws the game itself, crisp over the whole canvas, as WebGL draws it", 150000,
     async ({port}) => {
  await withPhone(async (browser, page) => {
    // This browser has no GPU: its WebGL is SwiftShader, a software rasteriser.
    const own = await duelPicture(page, port, "", 150);
    assert.deepEqual(own.drawing, {chosen: "software", twoD: true, shown: true},
                     "the engine draws the frames and the canvas's 2D context shows them");
    const other = await browser.newPage();
    await other.emulate({viewport: s.PHONE, userAgent: await browser.userAgent()});
    await page.close();
    const webgl = await duelPicture(other, port, "&renderer=opengles2", 150);
    assert.deepEqual(webgl.drawing, {chosen: "webgl", twoD: false, shown: false});
    const tiles = await tileDifferences(browser, own.picture, webgl.picture);
    assert.ok(tiles, "both pictures are the canvas's size");
    const worst = Math.max(...tiles);
    assert.ok(worst < 4, `every part of the picture is WebGL's (the worst tile differs by ${worst.toFixed(1)} of 255; ` +
                         `by tile: ${tiles.map((d) => d.toFixed(1)).join(" ")})`);
  });
});

test("the page draws with WebGL where the browser draws it on a GPU", 90000, async ({port}) => {
  await withPhone(async (browser, page) => {
    // A phone's browser: its WebGL names the phone's GPU.
    await page.evaluateOnNewDocument(() => {
      const original = WebGLRenderingContext.prototype.getParameter;
      WebGLRenderingContext.prototype.getParameter = function (name) {
        return name === 0x9246 /* UNMASKED_RENDERER_WEBGL */ ? "ANGLE (ARM, Mali-G78 MC24, OpenGL ES 3.2)"
                                                              : original.call(this, name);
      };
    });
    await s.openPage(page, port, "trace=console&data=fresh");
    await s.waitForScene(page, "TitleScene", 45000);
    const drawing = await page.evaluate(() => ({
      chosen: Module.velmoraDrawing,
      twoD: document.getElementById("canvas").getContext("2d") !== null,
    }));
    assert.deepEqual(drawing, {chosen: "webgl", twoD: false});
  });
});

test("the SIMD build draws a duel with the plain build's every pixel", 150000, async ({port}) => {
  await withPhone(async (browser, page) => {
    const plain = await duelPicture(page, port, "&build=plain", 150);
    const other = await browser.newPage();
    await other.emulate({viewport: s.PHONE, userAgent: await browser.userAgent()});
    await page.close();
    const simd = await duelPicture(other, port, "&build=simd", 150);
    assert.deepEqual([plain.build, simd.build], ["plain", "simd"]);
    assert.deepEqual([plain.drawing.chosen, simd.drawing.chosen], ["software", "software"], "both draw it themselves");
    const tiles = await tileDifferences(browser, plain.picture, simd.picture);
    assert.ok(tiles, "both pictures are the canvas's size");
    assert.ok(tiles.every((d) => d === 0), `the pictures differ, by tile: ${tiles.map((d) => d.toFixed(3)).join(" ")}`);
  });
});

// A browser without WebAssembly SIMD, as far as the page can tell: it validates no module with a
// vector instruction (their opcodes all start with the byte 0xfd; a module without them may hold
// it elsewhere, which the probe's does not).
function withoutSimd() {
  const validate = WebAssembly.validate.bind(WebAssembly);
  WebAssembly.validate = (bytes) => {
    const view = ArrayBuffer.isView(bytes) ? new Uint8Array(bytes.buffer, bytes.byteOffset, bytes.byteLength)
                                           : new Uint8Array(bytes);
    return !view.includes(0xfd) && validate(bytes);
  };
}

// Which build the page runs, and that it asks for that build's files alone; each is then played
// from the title into the story.
const BUILD_CHOICES = [
  {browser: "with WebAssembly SIMD", query: "", build: "simd"},
  {browser: "without WebAssembly SIMD", query: "", noSimd: true, build: "plain"},
  {browser: "with WebAssembly SIMD, the plain build asked for (?build=plain)", query: "&build=plain", build: "plain"},
  {browser: "without WebAssembly SIMD, the SIMD build asked for (?build=simd)", query: "&build=simd", noSimd: true,
   build: "simd", startsOnly: true},
];
const BUILD_FILES = {plain: ["/velmora.js", "/velmora.wasm"], simd: ["/velmora-simd.js", "/velmora-simd.wasm"]};

test("the page runs the SIMD build where the browser has WebAssembly SIMD, else the plain one, and fetches only it",
     360000, async ({port}) => {
  for (const c of BUILD_CHOICES) {
    await withPhone(async (browser, page) => {
      if (c.noSimd) await page.evaluateOnNewDocument(withoutSimd);
      const asked = [];
      page.on("request", (r) => asked.push(new URL(r.url()).pathname));
      // The service worker (which keeps the build of the browser it runs in) is another test's.
      await s.openPage(page, port, "trace=console&data=fresh&no-offline" + c.query);
      await s.waitForScene(page, "TitleScene", 45000);
      assert.equal(await page.evaluate(() => Module.velmoraBuild), c.build, `a browser ${c.browser}`);
      const other = c.build === "simd" ? "plain" : "simd";
      for (const f of BUILD_FILES[c.build]) assert.ok(asked.includes(f), `a browser ${c.browser} fetches ${f}`);
      for (const f of BUILD_FILES[other])
        assert.ok(!asked.includes(f), `a browser ${c.browser} does not fetch ${f} (asked: ${[...new Set(asked)].join(", ")})`);
      if (c.startsOnly) return;
      await s.sleep(TITLE_SETTLED_MS);
      await s.tap(page, START.x, START.y);
      await s.waitForScene(page, "DemoMain", 20000);
      assert.deepEqual(page.errors, [], `a browser ${c.browser}: no error on the page`);
    });
  }
});

test("a touch on Start leads into the story", 90000, async ({port}) => {
  await withPhone(async (browser, page) => {
    await s.openPage(page, port, "trace=console&data=fresh");
    await s.waitForScene(page, "TitleScene", 45000);
    await s.sleep(TITLE_SETTLED_MS);
    await s.tap(page, START.x, START.y);
    await s.waitForScene(page, "DemoMain", 20000);
    assert.ok(await page.evaluate(() => document.fullscreenElement !== null), "full screen from the first tap");
    await s.sleep(5000);
    await page.screenshot({path: path.join(SHOTS, "story.png")});
  });
});

test("the browser's back is the game's back key: it leaves the store for the title", 90000, async ({port}) => {
  await withPhone(async (browser, page) => {
    await s.openPage(page, port, "trace=console&data=fresh");
    await s.waitForScene(page, "TitleScene", 45000);
    await s.sleep(TITLE_SETTLED_MS);
    await s.tap(page, -215, -600);  // Donate
    const store = await s.waitForScene(page, "Store", 20000);
    await s.sleep(1500);
    await page.goBack();
    await s.waitForTrace(page, (e) => e.type === "scene" && e.name === "TitleScene" && e.frame > store.frame, 20000,
                         "the title again after the back");
    assert.match(page.url(), /trace=console/, "the page stays: the back went to the game");
  });
});

test("the sound starts at the first touch", 90000, async ({port}) => {
  // A browser that allows no sound before the player touches the page, as phones do.
  const browser = await s.launch(undefined, ["--autoplay-policy=document-user-activation-required"]);
  try {
    const page = await s.phonePage(browser);
    await s.openPage(page, port, "trace=console&data=fresh");
    await s.waitForScene(page, "TitleScene", 45000);
    const state = () => page.evaluate(() => window.Module && Module.SDL2 && Module.SDL2.audioContext &&
                                            Module.SDL2.audioContext.state);
    assert.equal(await state(), "suspended", "no sound before a touch");
    await s.sleep(TITLE_SETTLED_MS);
    await s.tap(page, 300, 300);  // on the picture, on no control
    await page.waitForFunction(() => Module.SDL2.audioContext.state === "running", {timeout: 10000});
  } finally {
    await browser.close();
  }
});

test("\"Show off\" shares the picture through the browser's share sheet, or downloads it", 200000, async ({port}) => {
  for (const sheet of [true, false]) {
    await withPhone(async (browser, page) => {
      await page.evaluateOnNewDocument((withSheet) => {
        window.velmoraShared = [];
        if (withSheet) {
          navigator.share = async (data) => {
            window.velmoraShared.push({files: (data.files || []).map((f) => `${f.type} ${f.size}`), text: data.text});
          };
          navigator.canShare = () => true;
        } else {
          delete Navigator.prototype.share;
          const click = HTMLAnchorElement.prototype.click;
          HTMLAnchorElement.prototype.click = function () {
            if (this.download) window.velmoraShared.push({download: this.download, href: this.href});
            else click.call(this);
          };
        }
      }, sheet);
      await s.openPage(page, port, "trace=console&data=fresh&scene=GameMainS1&steps=6&input=" +
                                   encodeURIComponent("tests/input-share.txt"));
      await s.waitForTrace(page, (e) => e.type === "share", 150000, "the share");
      await page.waitForFunction(() => window.velmoraShared.length > 0, {timeout: 10000});
      const shared = await page.evaluate(() => window.velmoraShared[0]);
      if (sheet) {
        assert.match(shared.files[0] || "", /^image\/png [1-9]/, "the picture goes to the share sheet");
        assert.ok(shared.text.length > 0, "with the message");
      } else {
        assert.equal(shared.download, "velmora.png", "without a share sheet the picture is downloaded");
        assert.match(shared.href, /^blob:/);
      }
    });
  }
});

test("an input script of the page's origin plays (?input=)", 90000, async ({port}) => {
  await withPhone(async (browser, page) => {
    await s.openPage(page, port, "trace=console&data=fresh&steps=4&input=" +
                                 encodeURIComponent("tests/input-start.txt"));
    await s.waitForScene(page, "DemoMain", 60000);
    const input = page.trace.find((e) => e.type === "input_error");
    assert.equal(input, undefined);
  });
});

test("touch swipes land slaps in a duel", 120000, async ({port}) => {
  await withPhone(async (browser, page) => {
    await s.openPage(page, port, "trace=console&data=fresh&scene=GameMainS1");
    await s.waitForScene(page, "GameMainS1", 45000);
    await page.waitForSelector("#loading", {hidden: true, timeout: 10000});
    await s.sleep(3000);
    const score = async () =>
      page.screenshot({clip: {...s.worldToPage(-100, 900), width: 160, height: 22}, encoding: "base64"});
    const before = await score();
    // Fast strokes to the left across the rival's cheek, in her turn and in the heroine's.
    let landed = false;
    for (let i = 0; i < 40 && !landed; ++i) {
      await s.swipe(page, {x: 380, y: -100}, {x: -380, y: -100}, 3, 16);
      await s.sleep(450);
      if (i % 4 === 3) landed = (await score()) !== before;
    }
    assert.ok(landed, "the score never changed: no swipe landed a slap");
    await page.screenshot({path: path.join(SHOTS, "duel.png")});
  });
});

test("the autoplay journey reaches the staff roll", 240000, async ({port}) => {
  await withPhone(async (browser, page) => {
    await s.openPage(page, port, "trace=console&data=fresh&autoplay&steps=12&seed=3");
    await s.waitForScene(page, "StaffRoll", 220000);
    const wins = page.trace.filter((e) => e.type === "setting" && e.key === "winCount_sum").map((e) => e.value);
    assert.equal(wins[wins.length - 1], 5, "five duels won");
  });
});

// The stored settings of a run ended by ?frames (its "final" trace line).
async function storedSettings(page, port) {
  page.trace = [];
  await s.openPage(page, port, "trace=console&frames=20");
  const final = await s.waitForTrace(page, (e) => e.type === "final", 45000, "the end of the run");
  return final.settings.int;
}

test("a reload, a closed tab and a browser restart keep the language and the win counters", 180000, async ({port}) => {
  const browser = await s.launch();
  try {
    const page = await s.phonePage(browser);
    await s.openPage(page, port, "trace=console&data=fresh&lang=fr&autoplay&steps=12");
    const won = await s.waitForTrace(page, (e) => e.type === "setting" && e.key === "winCount_sum" && e.value >= 1,
                                     150000, "the first duel won");
    // Saved when it is in the browser's storage.
    await s.waitForTrace(page, (e) => e.type === "storage_flushed" && e.frame > won.frame && !e.pending, 20000,
                         "the save written back to the browser's storage");
    const check = (stored, when) => {
      assert.equal(stored.LanguageData, 5, `French, stored in the first visit (${when})`);
      assert.ok(stored.winCount_sum >= 1, `the first visit's win counted (${when})`);
      assert.ok(stored.winCount0 >= 1, `the first stage's win counted (${when})`);
    };
    check(await storedSettings(page, port), "reload");
    await page.close();
    check(await storedSettings(await s.phonePage(browser), port), "a new tab");
  } finally {
    await browser.close();
  }
  const again = await s.launch(browser.profileDir);
  try {
    const stored = await storedSettings(await s.phonePage(again), port);
    assert.equal(stored.LanguageData, 5, "French, after the browser's restart");
    assert.ok(stored.winCount_sum >= 1, "the win, after the browser's restart");
  } finally {
    await again.close();
  }
});

test("two tabs: the second says the game is open in the first and waits for it", 90000, async ({port}) => {
  await withPhone(async (browser, first) => {
    await s.openPage(first, port, "trace=console&data=fresh");
    await s.waitForScene(first, "TitleScene", 45000);
    const second = await s.phonePage(browser);
    await s.openPage(second, port, "trace=console");
    await second.waitForSelector("#notice", {visible: true, timeout: 10000});
    const notice = await second.$eval("#notice", (n) => n.textContent);
    assert.match(notice, /already open in another tab/);
    await s.sleep(2000);
    assert.equal(second.trace.filter((e) => e.type === "scene").length, 0, "the second tab runs no game");
    await first.close();
    await s.waitForScene(second, "TitleScene", 45000);
  });
});

test("a second visit plays with the network off", 120000, async ({port, stopServer}) => {
  await withPhone(async (browser, page) => {
    await s.openPage(page, port, "trace=console&data=fresh");
    await s.waitForScene(page, "TitleScene", 45000);
    await page.evaluate(async () => {
      const registration = await navigator.serviceWorker.ready;
      await new Promise((resolve) => {
        const worker = registration.active;
        if (worker.state === "activated") return resolve();
        worker.addEventListener("statechange", () => worker.state === "activated" && resolve());
      });
    });
    await stopServer();
    await page.setOfflineMode(true);
    page.trace = [];
    await page.reload({waitUntil: "domcontentloaded"});
    await s.waitForScene(page, "TitleScene", 45000);
    await s.sleep(TITLE_SETTLED_MS);
    await s.tap(page, START.x, START.y);
    await s.waitForScene(page, "DemoMain", 20000);
  });
});

// Waits until the page's service worker of that version is in charge (its activation leaves its
// own cache alone); the paths of the page's files that cache holds.
async function serviceWorkerOf(page, version) {
  return page.evaluate(async (version) => {
    for (;;) {
      const worker = (await navigator.serviceWorker.ready).active;
      const names = (await caches.keys()).filter((k) => k.startsWith("velmora-"));
      if (worker.state === "activated" && names.length === 1 && names[0] === "velmora-" + version) {
        const cache = await caches.open(names[0]);
        return (await cache.keys()).map((r) => new URL(r.url).pathname).filter((p) => !p.endsWith(".json")).sort();
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }, version);
}

test("a new version of the page fetches only the files that changed", 120000, async () => {
  // A copy of the page, served on its own, the requests it answers kept.
  const site = fs.mkdtempSync(path.join(require("os").tmpdir(), "velmora-site-"));
  const remove = () => fs.rmSync(site, {recursive: true, force: true});
  process.on("exit", remove);  // a test that timed out leaves its body running
  fs.cpSync(s.SITE, site, {recursive: true});
  const server = await s.serve(site, 0);
  const asked = [];
  server.on("request", (request) => asked.push(new URL(request.url, "http://x").pathname));
  try {
    const worker = fs.readFileSync(path.join(site, "sw.js"), "utf8");
    const version = /const VERSION = "([0-9a-f]+)"/.exec(worker)[1];
    await withPhone(async (browser, page) => {
      await s.openPage(page, server.address().port, "trace=console&data=fresh");
      await s.waitForScene(page, "TitleScene", 45000);
      const files = await serviceWorkerOf(page, version);
      // The worker keeps the build this browser runs (it has WebAssembly SIMD) and not the other.
      assert.ok(files.includes("/velmora-simd.wasm") && files.includes("/velmora-simd.js"), `kept: ${files.join(", ")}`);
      assert.ok(!files.includes("/velmora.wasm") && !files.includes("/velmora.js"), `kept: ${files.join(", ")}`);
      const firstVisit = [...new Set(asked)];
      for (const f of ["/velmora.js", "/velmora.wasm"])
        assert.ok(!firstVisit.includes(f), `the first visit fetches no ${f} (fetched: ${firstVisit.join(", ")})`);
      // The next build changed the game's script alone.
      fs.appendFileSync(path.join(site, "velmora-simd.js"), "\n// the next build\n");
      const next = "0123456789abcdef";
      fs.writeFileSync(path.join(site, "sw.js"), worker.replace(version, next)
                       .replace(/("\.\/velmora-simd\.js": ")[0-9a-f]+"/, "$1" + next + '"'));
      asked.length = 0;
      page.trace = [];
      await page.reload({waitUntil: "domcontentloaded"});
      await s.waitForScene(page, "TitleScene", 45000);
      // The browser looks for a new version of the worker (on a visit, at most a day after the last look).
      await page.evaluate(async () => (await navigator.serviceWorker.ready).update());
      assert.deepEqual(await serviceWorkerOf(page, next), files,
                       "the new version is in charge, its cache holds every file, the old one's are dropped");
      const fetched = [...new Set(asked)].filter((p) => p !== "/");
      assert.ok(fetched.includes("/sw.js") && fetched.includes("/velmora-simd.js"), `fetched: ${fetched.join(", ")}`);
      for (const plain of ["/velmora.js", "/velmora.wasm"])
        assert.ok(!fetched.includes(plain), `the plain build's ${plain} is not fetched (fetched: ${fetched.join(", ")})`);
      // (build.js, which the worker imports, is looked at again with it.)
      for (const kept of ["/velmora.data", "/velmora-simd.wasm", "/index.html", "/page.js", "/icons/icon-512.png"])
        assert.ok(!fetched.includes(kept), `${kept} is kept from the version before (fetched: ${fetched.join(", ")})`);
    });
  } finally {
    server.closeAllConnections && server.closeAllConnections();
    server.close();
    remove();
  }
});

// Feed hosts that fail, each its own way: a 500 without the headers that let the page read
// it, a request taken and never answered, a body beyond the feed's cap (readable: it allows
// the page's origin), a redirect to itself for ever, and an answer a byte at a time.
const FEEDS = {
  fails: (request, answer) => {
    answer.writeHead(500);
    answer.end("no");
  },
  hangs: () => {},
  "is too big": (request, answer) => {
    answer.writeHead(200, {"Access-Control-Allow-Origin": "*", "Content-Type": "application/json"});
    const chunk = "{" + " ".repeat(64 * 1024 - 2) + "}";
    let sent = 0;
    const more = () => {
      while (sent < 8 << 20 && answer.write(chunk)) sent += chunk.length;
      if (sent < 8 << 20) answer.once("drain", more);
      else answer.end();
    };
    more();
  },
  "redirects for ever": (request, answer) => {
    answer.writeHead(302, {"Access-Control-Allow-Origin": "*", Location: request.url + "x"});
    answer.end();
  },
  trickles: (request, answer) => {
    answer.writeHead(200, {"Access-Control-Allow-Origin": "*", "Content-Type": "application/json"});
    const timer = setInterval(() => answer.write(" "), 500);
    answer.on("close", () => clearInterval(timer));
  },
};

function feedServer(handler) {
  return new Promise((resolve) => {
    const server = http.createServer(handler);
    server.listen(0, "127.0.0.1", () => resolve(server));
  });
}

test("a feed that fails, hangs, is too big, redirects for ever or trickles does not stop the frames", 240000,
     async ({port}) => {
  await withPhone(async (browser, page) => {
    for (const [kind, handler] of Object.entries(FEEDS)) {
      const feed = await feedServer(handler);
      try {
        page.trace = [];
        const host = `http://127.0.0.1:${feed.address().port}`;
        await s.openPage(page, port, `trace=console&data=fresh&frames=480&steps=2&feed-host=${encodeURIComponent(host)}`);
        const asked = await s.waitForTrace(page, (e) => e.type === "http" && e.url.startsWith(host), 45000,
                                           `the feed's answer (a feed that ${kind})`);
        assert.notEqual(asked.outcome, "success", `a feed that ${kind} does not succeed`);
        const final = await s.waitForTrace(page, (e) => e.type === "final", 60000, `the run's end (${kind})`);
        assert.ok(final.frame >= 479, `the frames went on to the end (a feed that ${kind}): ${final.frame}`);
        assert.ok(asked.frame < final.frame, "the feed's failure came while the frames went on");
        assert.equal(final.scene, "TitleScene");
      } finally {
        if (feed.closeAllConnections) feed.closeAllConnections();
        feed.close();
      }
    }
  });
});

// A cloud service of the game's protocol that lets the page's origin read it (CORS), with one
// account: what the page asked for is kept in `asked`.
function cloudService() {
  const asked = [];
  const server = http.createServer((request, answer) => {
    const cors = {"Access-Control-Allow-Origin": "*", "Access-Control-Allow-Methods": "POST",
                  "Access-Control-Allow-Headers": "content-type, accept, authorization"};
    if (request.method === "OPTIONS") {
      answer.writeHead(204, cors);
      return answer.end();
    }
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      const path = new URL(request.url, "http://x").pathname;
      asked.push({path, authorization: request.headers.authorization || "", body});
      const answers = {
        "/login": {accountId: "A1B2C3", newlyCreated: true, sessionTicket: "ticket-1"},
        "/user-data/update": {},
        "/user-data/get": {data: {}},
        "/title-data/get": {data: {}},
        "/leaderboard/submit": {},
        "/leaderboard/top": {entries: []},
      };
      const known = answers[path.replace(/^\/api/, "")];
      answer.writeHead(known ? 200 : 404, {...cors, "Content-Type": "application/json"});
      answer.end(JSON.stringify(known || {error: "NotFound", message: "no such request"}));
    });
  });
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => resolve({server, asked})));
}

test("the cloud client speaks to a service through the browser's fetch (?cloud-url=)", 90000, async ({port}) => {
  const {server, asked} = await cloudService();
  try {
    await withPhone(async (browser, page) => {
      const url = `http://127.0.0.1:${server.address().port}/api`;
      await s.openPage(page, port, `trace=console&data=fresh&cloud-url=${encodeURIComponent(url)}`);
      await s.waitForTrace(page, (e) => e.type === "cloud" && e.request === "LoginWithAndroidDeviceID" &&
                                        e.outcome === "ok", 45000, "the cloud login");
      await s.waitForTrace(page, (e) => e.type === "cloud" && e.request === "GetTitleData" && e.outcome === "ok",
                           20000, "the title data");
      assert.equal(asked[0].path, "/api/login");
      assert.ok(JSON.parse(asked[0].body).deviceId, "the login names the device");
      const later = asked.filter((a) => a.path !== "/api/login");
      assert.ok(later.length > 0 && later.every((a) => a.authorization === "Bearer ticket-1"),
                "the requests after the login carry its session");
      const http = page.trace.filter((e) => e.type === "http" && e.url.startsWith(url));
      assert.ok(http.length >= 2 && http.every((e) => e.method === "POST" && e.outcome === "success"));
    });
  } finally {
    server.close();
  }
});

async function main() {
  if (!["velmora.wasm", "velmora-simd.wasm"].every((f) => fs.existsSync(path.join(s.SITE, f)))) {
    console.error(`web tests: no page in ${s.SITE} (bash tools/web.sh build makes it)`);
    process.exit(2);
  }
  fs.mkdirSync(SHOTS, {recursive: true});
  const only = process.argv.slice(2);
  const chosen = tests.filter((t) => only.length === 0 || only.some((part) => t.name.includes(part)));
  let failed = 0;
  const started = Date.now();
  for (const t of chosen) {
    // A server per test: the offline test stops its own.
    const server = await s.serve(s.SITE, 0, {"/tests/": path.join(__dirname, "inputs")});
    const stopServer = () => new Promise((resolve) => {
      server.closeAllConnections && server.closeAllConnections();
      server.close(() => resolve());
    });
    const t0 = Date.now();
    let timer;
    try {
      await Promise.race([
        t.body({port: server.address().port, stopServer}),
        new Promise((_, reject) => (timer = setTimeout(() => reject(new Error(`timed out after ${t.timeoutMs} ms`)), t.timeoutMs))),
      ]);
      console.log(`web test passed: ${t.name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
    } catch (e) {
      ++failed;
      console.log(`web test FAILED: ${t.name}: ${e && e.stack || e}`);
    } finally {
      clearTimeout(timer);
      if (server.listening) await stopServer();
    }
  }
  console.log(`web tests: ${chosen.length - failed} of ${chosen.length} passed in ${((Date.now() - started) / 1000).toFixed(0)} s; ` +
              `pictures in ${SHOTS}`);
  s.removeProfiles();
  process.exit(failed ? 1 : 0);
}

main();
