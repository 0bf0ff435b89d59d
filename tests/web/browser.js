// The browser the page's tests use: Debian's chromium, found on PATH, headless, with a fresh
// profile, nothing fetched in the background, and no sandbox only when running as root (where
// chromium refuses to start with one).
"use strict";
const fs = require("fs");
const path = require("path");

function findChromium() {
  for (const dir of (process.env.PATH || "").split(path.delimiter)) {
    for (const name of ["chromium", "chromium-browser"]) {
      const file = path.join(dir, name);
      try {
        fs.accessSync(file, fs.constants.X_OK);
        return file;
      } catch (e) {}
    }
  }
  throw new Error("chromium is not installed (bash tools/setup.sh installs it)");
}

function chromiumArgs(profileDir) {
  const args = ["--headless", "--disable-gpu", "--disable-quic", "--no-first-run", "--disable-background-networking",
                "--disable-component-update", "--disable-sync", "--user-data-dir=" + profileDir];
  if (typeof process.getuid === "function" && process.getuid() === 0) args.push("--no-sandbox");
  return args;
}

module.exports = {findChromium, chromiumArgs};
