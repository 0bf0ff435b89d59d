// The page's figures (PERFORMANCE.md), measured in headless chromium in a phone's viewport:
//   node tests/web/bench.js [ROUNDS]
// 1. the transfer size of everything the page loads (gzip, as tools/web/serve.js sends it),
// 2. from the navigation's start to the game's first frame (the logo), fresh profile each round,
// 3. the held rush of stage 5 (the bench page's ?hold-rush, build-web/bench-site) shown at the
//    display's 60 frames/s: the runner's frame report (intervals between frames, work, update,
//    draw) over 900 frames (the duel's first seconds until the heroine's turn, then the rush),
//    with SDL's WebGL renderer (the page's) and with its software renderer (the canvas's 2D).
// Build first: bash tools/web.sh build && cmake --build build-web --target velmora_bench_site
"use strict";
const fs = require("fs");
const path = require("path");
const s = require("./support");

const ROUNDS = Number(process.argv[2] || 5);
const BENCH_SITE = path.join(path.dirname(s.SITE), "bench-site");

function median(values) {
  const v = [...values].sort((a, b) => a - b);
  return v[Math.floor(v.length / 2)];
}

async function transferAndStart(port) {
  const starts = [];
  let transfer = null;
  for (let round = 0; round < ROUNDS; ++round) {
    const browser = await s.launch();
    try {
      const page = await s.phonePage(browser);
      const cdp = await page.createCDPSession();
      await cdp.send("Network.enable");
      const files = new Map();
      cdp.on("Network.responseReceived", (e) => files.set(e.requestId, {url: e.response.url, bytes: 0}));
      cdp.on("Network.loadingFinished", (e) => {
        if (files.has(e.requestId)) files.get(e.requestId).bytes = e.encodedDataLength;
      });
      await s.openPage(page, port, "data=fresh&no-offline");
      await page.waitForFunction(() => window.velmoraFirstFrameMs !== undefined, {timeout: 60000, polling: 20});
      starts.push(await page.evaluate(() => window.velmoraFirstFrameMs));
      await s.sleep(1500);  // the manifest's icons and the rest of what the page asks for
      if (!transfer) transfer = [...files.values()].filter((f) => f.url.startsWith("http://127.0.0.1"));
    } finally {
      await browser.close();
    }
  }
  return {starts, transfer};
}

async function heldRush(renderer) {
  if (!fs.existsSync(path.join(BENCH_SITE, "velmora.wasm"))) return null;
  const server = await s.serve(BENCH_SITE, 0);
  const browser = await s.launch();
  try {
    const page = await s.phonePage(browser);
    const report = [];
    page.on("console", (m) => {
      const t = m.text();
      if (/^(frames \d|update p50|frames drawn)/.test(t)) report.push(t);
    });
    await s.openPage(page, server.address().port,
                     `data=fresh&no-offline&scene=GameMainS5&hold-rush&frame-report&frames=900&renderer=${renderer}`);
    const deadline = Date.now() + 180000;
    while (report.length < 3 && Date.now() < deadline) await s.sleep(200);
    return report;
  } finally {
    await browser.close();
    server.close();
  }
}

(async () => {
  const server = await s.serve(s.SITE, 0);
  const {starts, transfer} = await transferAndStart(server.address().port);
  server.close();
  let total = 0;
  console.log("transfer (gzip) of what the page loads:");
  for (const f of transfer.sort((a, b) => b.bytes - a.bytes)) {
    total += f.bytes;
    console.log(`  ${String(f.bytes).padStart(10)}  ${f.url.replace(/^http:\/\/127\.0\.0\.1:\d+/, "")}`);
  }
  console.log(`  ${String(total).padStart(10)}  in all (${(total / 1e6).toFixed(2)} MB)`);
  console.log(`navigation to the first frame, ${ROUNDS} rounds: ${starts.map((t) => t.toFixed(0)).join(", ")} ms; ` +
              `median ${median(starts).toFixed(0)} ms`);
  for (const renderer of ["opengles2", "software"]) {
    const rush = await heldRush(renderer);
    if (!rush) {
      console.log("held rush: no bench page (cmake --build build-web --target velmora_bench_site)");
      break;
    }
    console.log(`held rush of stage 5 in the page, 900 frames, SDL's ${renderer} renderer:\n  ` + rush.join("\n  "));
  }
  s.removeProfiles();
  process.exit(0);
})();
