// The page's service worker: keeps every file of the page, so that a second visit starts and
// plays with the network off. The build writes the list of the files, each with a hash of its
// contents, and the version (a hash of them all). A new build (another version) takes over from
// the cache of the one before the files whose contents it shares (the 5.5 MB of data when only
// the game changed), fetches only the others, and drops the old files once it is in charge.
const VERSION = "@VELMORA_VERSION@";
const CACHE = "velmora-" + VERSION;
const FILES = {"@VELMORA_FILES@": ""};
// Of the game's two builds it keeps the one this browser runs (build.js chooses it as the page
// does); the other's files, asked for all the same (a page forcing it), come from the network.
importScripts("build.js");
const BUILD = self.velmoraBuilds.choose(null);
const OTHER_BUILDS = new Set(Object.entries(self.velmoraBuilds.BUILDS).filter(([name]) => name !== BUILD.name)
                               .flatMap(([, b]) => ["./" + b.script, "./" + b.wasm]));
const KEPT = Object.fromEntries(Object.entries(FILES).filter(([path]) => !OTHER_BUILDS.has(path)));
// What a version's cache holds (path: hash), kept in it once every file is in.
const LIST = "./velmora-files.json";

// The files of the versions cached before, by path and contents: "path hash" to its cache.
async function cachedBefore() {
  const found = new Map();
  for (const name of await caches.keys()) {
    if (!name.startsWith("velmora-") || name === CACHE) continue;
    const cache = await caches.open(name);
    const list = await cache.match(LIST);
    if (!list) continue;  // a version not wholly cached
    let files;
    try {
      files = await list.json();
    } catch (e) {
      continue;
    }
    for (const [path, hash] of Object.entries(files)) found.set(path + " " + hash, cache);
  }
  return found;
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    const before = await cachedBefore();
    await Promise.all(Object.entries(KEPT).map(async ([path, hash]) => {
      const old = before.get(path + " " + hash);
      const kept = old && await old.match(path);
      if (kept) return cache.put(path, kept);
      return cache.add(new Request(path, {cache: "reload"}));
    }));
    await cache.put(LIST, new Response(JSON.stringify(KEPT), {headers: {"Content-Type": "application/json"}}));
    await self.skipWaiting();
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith("velmora-") && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

// The page's own files come from the cache (the query of the page's address is the game's
// options, not another file); everything else (the feed, the cloud, input scripts) goes to the
// network as it is.
self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  if (url.origin !== self.location.origin) return;
  const scope = new URL(self.registration.scope);
  const path = url.pathname.startsWith(scope.pathname) ? "./" + url.pathname.slice(scope.pathname.length) : null;
  if (path === null || !Object.prototype.hasOwnProperty.call(FILES, path)) return;
  event.respondWith(
    caches.open(CACHE).then((cache) => cache.match(path).then((hit) => hit || fetch(request))));
});
