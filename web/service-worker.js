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

// From the browser's own cache when it holds this build's file (the page has just downloaded
// it), else from the server.
async function fetchChecked(file) {
  try {
    return await fetch(new Request(file.name, { integrity: file.integrity }));
  } catch {
    return fetch(new Request(file.name, { cache: 'reload', integrity: file.integrity }));
  }
}

// Hosts with "clean URLs" answer index.html with a redirect to the folder. Browsers refuse a
// response marked as redirected as the answer to a page load, so the cache keeps its body,
// status and headers as a plain response.
async function unredirected(response) {
  if (!response.redirected) {
    return response;
  }
  return new Response(await response.blob(), {
    status: response.status,
    statusText: response.statusText,
    headers: response.headers,
  });
}

// All of the build or nothing: a file that cannot be had fails the install, and the browser
// tries again at a later load.
async function keepBuild() {
  const responses = await Promise.all(kPageFiles.map(fetchChecked));
  const failed = responses.findIndex((response) => !response.ok);
  if (failed >= 0) {
    throw new Error(`${kPageFiles[failed].name}: HTTP ${responses[failed].status}`);
  }
  const kept = await Promise.all(responses.map(unredirected));
  const cache = await caches.open(kCacheName);
  await Promise.all(kept.map((response, i) => cache.put(kPageFiles[i].name, response)));
}

self.addEventListener('install', (event) => {
  event.waitUntil(keepBuild());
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
