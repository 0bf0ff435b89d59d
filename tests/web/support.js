// What the page's tests share: the served page, a phone's browser, the game's trace read from
// the console, and touches at the game's world positions.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const {serve} = require("../../tools/web/serve.js");
const {findChromium, chromiumArgs} = require("./browser");

const ROOT = path.resolve(__dirname, "../..");
const SITE = process.env.VELMORA_WEB_SITE || path.join(ROOT, "build-web/site");
// A phone: 390 x 844 CSS pixels at a pixel ratio of 3, touch, a mobile viewport.
const PHONE = {width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true};
// The game's world: 1080 x 1920 units centred on the origin, letterboxed into the canvas.
const WORLD = {width: 1080, height: 1920};

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// A browser of its own profile (a fresh one unless given): the profile keeps the page's storage
// and its service worker from one launch to the next.
// The profiles made here, removed by removeProfiles() at the end.
const profiles = [];
function removeProfiles() {
  for (const dir of profiles.splice(0)) fs.rmSync(dir, {recursive: true, force: true});
}

async function launch(profile, extraArgs = []) {
  const dir = profile || fs.mkdtempSync(path.join(os.tmpdir(), "velmora-web-"));
  if (!profile) profiles.push(dir);
  const browser = await puppeteer.launch({
    executablePath: findChromium(),
    headless: true,
    args: [...chromiumArgs(dir), ...extraArgs],
    protocolTimeout: 120000,
  });
  browser.profileDir = dir;
  return browser;
}

// A page in a phone's viewport whose console lines are kept: the trace's JSON lines (the page's
// ?trace=console) in `trace`, the rest in `console`.
async function phonePage(browser) {
  const page = await browser.newPage();
  await page.emulate({viewport: PHONE, userAgent: await browser.userAgent()});
  page.trace = [];
  page.consoleLines = [];
  page.errors = [];
  page.on("console", (message) => {
    const text = message.text();
    if (text.startsWith("{")) {
      try {
        page.trace.push(JSON.parse(text));
        return;
      } catch (e) {}
    }
    page.consoleLines.push(text);
  });
  page.on("pageerror", (error) => page.errors.push(String(error && error.message || error)));
  return page;
}

// Waits until a trace line matches; returns it. Fails naming what was seen last.
async function waitForTrace(page, match, timeoutMs, what) {
  const deadline = Date.now() + timeoutMs;
  let from = 0;
  for (;;) {
    for (; from < page.trace.length; ++from)
      if (match(page.trace[from])) return page.trace[from];
    if (page.errors.length) throw new Error(`the page failed while waiting for ${what}: ${page.errors.join("; ")}`);
    if (Date.now() > deadline) {
      const scenes = page.trace.filter((e) => e.type === "scene").map((e) => e.name);
      throw new Error(`no ${what} within ${timeoutMs} ms (scenes: ${scenes.join(", ") || "none"}; ` +
                      `last console: ${page.consoleLines.slice(-3).join(" | ")})`);
    }
    await sleep(50);
  }
}

function waitForScene(page, name, timeoutMs) {
  return waitForTrace(page, (e) => e.type === "scene" && e.name === name, timeoutMs, `scene ${name}`);
}

// The CSS pixel of a world position in the page's canvas, through the game's letterbox.
function worldToPage(x, y) {
  const scale = Math.min(PHONE.width / WORLD.width, PHONE.height / WORLD.height);
  const left = (PHONE.width - WORLD.width * scale) / 2, top = (PHONE.height - WORLD.height * scale) / 2;
  return {x: left + (x + WORLD.width / 2) * scale, y: top + (WORLD.height / 2 - y) * scale};
}

async function tap(page, x, y) {
  const at = worldToPage(x, y);
  await page.touchscreen.tap(at.x, at.y);
}

// A finger's stroke from one world position to another in `steps` moves about a frame apart.
async function swipe(page, from, to, steps = 3, stepMs = 16) {
  const a = worldToPage(from.x, from.y);
  const b = worldToPage(to.x, to.y);
  await page.touchscreen.touchStart(a.x, a.y);
  for (let i = 1; i <= steps; ++i) {
    await sleep(stepMs);
    await page.touchscreen.touchMove(a.x + ((b.x - a.x) * i) / steps, a.y + ((b.y - a.y) * i) / steps);
  }
  await sleep(stepMs);
  await page.touchscreen.touchEnd();
}

async function openPage(page, port, query, options = {}) {
  const url = `http://127.0.0.1:${port}/${query ? "?" + query : ""}`;
  await page.goto(url, {waitUntil: "domcontentloaded", ...options});
}

module.exports = {ROOT, SITE, PHONE, WORLD, sleep, launch, removeProfiles, phonePage, waitForTrace, waitForScene, worldToPage, tap,
                  swipe, openPage, serve};
