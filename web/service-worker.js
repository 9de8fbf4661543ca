// The page's offline copy: keeps every file of one build in a cache of its own and answers the
// page's requests from it. The build writes this file with its id and file list in place.
'use strict';

// Made from the bytes of every file below, so that a new build is a new worker with a new cache.
const kBuildId = '@BUILD_ID@';
// The files relative to this worker, each with its SHA-256 in the form that fetch checks, so that
// a cache holds exactly one build even while a server changes its files under a download.
const kPageFiles = @PAGE_FILES@;
// The page that any load of the folder, or of one of its page names, is given.
const kPage = 'index.html';
const kPageNames = ['', 'index.html', 'morbleck.html'];

// Caches are shared by the whole site: each copy of the game (one folder) keeps to its own.
const kCachePrefix = 'morbleck ' + self.registration.scope + ' ';
const kCacheName = kCachePrefix + kBuildId;

self.addEventListener('install', (event) => {
  // Past the browser's own cache, which may still hold the files of an older build.
  const requests = kPageFiles.map((file) =>
    new Request(file.name, { cache: 'reload', integrity: file.integrity }));
  event.waitUntil(caches.open(kCacheName).then((cache) => cache.addAll(requests)));
});

// Once in charge, the older builds' files go.
self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith(kCachePrefix) && name !== kCacheName)
      .map((name) => caches.delete(name)))));
});

// A new build waits until the page that runs the old one has every file it needs; the page
// then tells it to take over, and the next load is the new build's.
self.addEventListener('message', (event) => {
  if (event.data === 'take over') {
    self.skipWaiting();
  }
});

function isPageLoad(request) {
  const url = new URL(request.url);
  url.search = '';
  url.hash = '';
  return request.mode === 'navigate' &&
    kPageNames.some((name) => url.href === new URL(name, self.registration.scope).href);
}

// From this build's cache, whatever the address's query; from the network what it lacks.
async function answer(request) {
  const cache = await caches.open(kCacheName);
  const cached = await cache.match(isPageLoad(request) ? kPage : request, { ignoreSearch: true });
  return cached || fetch(request);
}

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') {
    return;
  }
  event.respondWith(answer(event.request));
});
