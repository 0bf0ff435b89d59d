// Draws the page's icons (web/icons/*.png) from the game's mark (assets/art/logo_mark.svg) with
// the system's chromium: node tests/web/make-icons.js. The PNGs are kept in the repository, so
// the build needs no browser; run this again when the mark changes.
"use strict";
const fs = require("fs");
const os = require("os");
const path = require("path");
const puppeteer = require("puppeteer-core");
const {findChromium, chromiumArgs} = require("./browser");

const ROOT = path.resolve(__dirname, "../..");
const MARK = fs.readFileSync(path.join(ROOT, "assets/art/logo_mark.svg"), "utf8");
const ICONS = [
  // name, size, the mark's share of the picture, background (a maskable icon keeps its safe zone)
  ["icon-192.png", 192, 1.0, "transparent"],
  ["icon-512.png", 512, 1.0, "transparent"],
  ["icon-maskable-512.png", 512, 0.72, "#f7b267"],
];

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "velmora-icons-"));
  const browser = await puppeteer.launch({executablePath: findChromium(), headless: true, args: chromiumArgs(profile)});
  try {
    const page = await browser.newPage();
    for (const [name, size, share, background] of ICONS) {
      await page.setViewport({width: size, height: size, deviceScaleFactor: 1});
      const inner = Math.round(size * share);
      await page.setContent(`<html><body style="margin:0;background:${background}">
        <div style="width:${size}px;height:${size}px;display:flex;align-items:center;justify-content:center">
        <div style="width:${inner}px;height:${inner}px">${MARK.replace("<svg ", '<svg style="width:100%;height:100%" ')}</div>
        </div></body></html>`);
      await page.screenshot({path: path.join(ROOT, "web/icons", name), omitBackground: background === "transparent"});
      console.log("make-icons: web/icons/" + name);
    }
  } finally {
    await browser.close();
    fs.rmSync(profile, {recursive: true, force: true});
  }
})();
