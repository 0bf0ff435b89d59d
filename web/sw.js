// The page's service worker: keeps every file of the page, so that a second visit starts and
// plays with the network off. The list and the version are written by the build; a new build
// (another version) fetches its files afresh and drops the old ones.
const VERSION = "@VELMORA_VERSION@";
const CACHE = "velmora-" + VERSION;
const FILES = ["./", "@VELMORA_FILES@"];

self.addEventListener("install", (event) => {
  event.waitUntil(
    caches.open(CACHE)
      .then((cache) => cache.addAll(FILES.map((f) => new Request(f, {cache: "reload"}))))
      .then(() => self.skipWaiting()));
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
  if (path === null || !FILES.includes(path)) return;
  event.respondWith(
    caches.open(CACHE).then((cache) => cache.match(path).then((hit) => hit || fetch(request))));
});
