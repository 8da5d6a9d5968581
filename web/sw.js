// The page's service worker: keeps one build's files in a cache named after the build (a hash
// of its files, written in by web/tools/pack.mjs) and serves them, online and offline.
//
// A new build's worker fills its own cache while the old one still serves; a failed fill leaves
// the old build in place. It takes over when the page says so (the page does once its game runs
// with every file in memory) or when no page is open, and only then drops the old caches. Pages
// are never reloaded: a player mid-level keeps the build they started until their next load.
"use strict";

const VERSION = "@VERSION@";
const FILES = @FILES@;
const CACHE = "shaverun-" + VERSION;

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) =>
    // Revalidated, not fetched anew: what the page has just downloaded comes from the HTTP cache
    // when the server says it is unchanged.
    cache.addAll(FILES.map((f) => new Request(f, { cache: "no-cache" })))));
});

self.addEventListener("message", (event) => {
  if (event.data === "shaverun:activate") self.skipWaiting();
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k.startsWith("shaverun-") && k !== CACHE)
                                     .map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  let name = url.pathname.slice(scope.pathname.length);
  // Every address of the page itself (its query: ?autoplay=1, a portal's tags) is the one page.
  if (request.mode === "navigate" || name === "") name = "index.html";
  if (!FILES.includes(name)) return;
  event.respondWith(caches.open(CACHE)
    .then((cache) => cache.match(name))
    .then((hit) => hit || fetch(request)));
});
