#!/usr/bin/env node
// Serves the built page on the loopback address: node tools/web/serve.js SITE_DIR [PORT]
// (default 8080; 0 picks a free port). Every file with its MIME type (application/wasm for the
// game), gzipped for a browser that takes it (as a web server would send it), never cached by
// the browser beyond the service worker's own copy, nothing outside SITE_DIR. Prints the address
// once it listens.
"use strict";
const http = require("http");
const fs = require("fs");
const path = require("path");
const zlib = require("zlib");

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".data": "application/octet-stream",
  ".json": "application/json",
  ".webmanifest": "application/manifest+json",
  ".png": "image/png",
  ".svg": "image/svg+xml",
  ".txt": "text/plain; charset=utf-8",
};

// `mounts` maps a path prefix ("/tests/") to another folder served under it (the tests' files).
// Files gzipped once per version (size and time of change).
const gzipped = new Map();
function gzipOf(file, info) {
  const key = `${file}:${info.size}:${info.mtimeMs}`;
  if (!gzipped.has(key)) gzipped.set(key, zlib.gzipSync(fs.readFileSync(file), {level: 6}));
  return gzipped.get(key);
}

function serve(root, port, mounts = {}, host = "127.0.0.1") {
  root = path.resolve(root);
  const server = http.createServer((request, answer) => {
    if (request.method !== "GET" && request.method !== "HEAD") {
      answer.writeHead(405, {Allow: "GET, HEAD"});
      return answer.end();
    }
    let name;
    try {
      name = decodeURIComponent(new URL(request.url, "http://localhost").pathname);
    } catch (e) {
      answer.writeHead(400);
      return answer.end();
    }
    if (name.endsWith("/")) name += "index.html";
    let base = root;
    for (const [prefix, dir] of Object.entries(mounts))
      if (name.startsWith(prefix)) {
        base = path.resolve(dir);
        name = "/" + name.slice(prefix.length);
      }
    const file = path.join(base, path.normalize(name));
    if (!file.startsWith(base + path.sep)) {
      answer.writeHead(403);
      return answer.end();
    }
    fs.stat(file, (error, info) => {
      if (error || !info.isFile()) {
        answer.writeHead(404, {"Content-Type": "text/plain"});
        return answer.end("not found\n");
      }
      const type = TYPES[path.extname(file)] || "application/octet-stream";
      const headers = {"Content-Type": type, "Cache-Control": "no-cache", Vary: "Accept-Encoding"};
      if (type !== "image/png" && /\bgzip\b/.test(request.headers["accept-encoding"] || "")) {
        const body = gzipOf(file, info);
        answer.writeHead(200, {...headers, "Content-Encoding": "gzip", "Content-Length": body.length});
        return answer.end(request.method === "HEAD" ? undefined : body);
      }
      answer.writeHead(200, {...headers, "Content-Length": info.size});
      if (request.method === "HEAD") return answer.end();
      fs.createReadStream(file).pipe(answer);
    });
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve(server));
  });
}

module.exports = {serve};

if (require.main === module) {
  const root = process.argv[2];
  const port = Number(process.argv[3] || 8080);
  if (!root || !fs.existsSync(path.join(root, "index.html"))) {
    console.error("usage: serve.js SITE_DIR [PORT] (SITE_DIR holds the built page's index.html)");
    process.exit(2);
  }
  serve(root, port).then((server) => {
    console.log(`Velmora is served on http://127.0.0.1:${server.address().port}/ (Ctrl+C stops it)`);
  }, (error) => {
    console.error(`serve.js: cannot listen on 127.0.0.1:${port}: ${error.message}`);
    process.exit(1);
  });
}
