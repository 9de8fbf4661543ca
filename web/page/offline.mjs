// Offline play: service-worker.js keeps this build's files and answers the page's requests
// from them. Each load looks for a newer build, whose worker fetches its files while this page
// runs the old build. Only once this page has every file it needs (the loading overlay gone)
// does the new worker take over, so that no page mixes two builds' files; the next load runs
// the new build.
import { loading } from './elements.mjs';

function keepForOffline() {
  if (!('serviceWorker' in navigator)) {
    return;
  }
  const loaded = new Promise(function (resolve) {
    const check = function () {
      if (loading.hidden) {
        resolve();
      }
    };
    new MutationObserver(check).observe(loading, { attributes: true });
    check();
  });
  // A new worker takes over once it has every file of its build.
  const takeOverOnceInstalled = function (worker) {
    if (!worker) {
      return;
    }
    const check = function () {
      if (worker.state === 'installed') {
        worker.postMessage('take over');
        worker.removeEventListener('statechange', check);
      }
    };
    worker.addEventListener('statechange', check);
    check();
  };
  // After the game's own downloads, so that the worker's do not slow the start.
  loaded.then(function () {
    return navigator.serviceWorker.register('service-worker.js', { updateViaCache: 'none' });
  }).then(function (registration) {
    // The browser's own check on this load may have found the new build first: its worker is
    // waiting, or still installing with its updatefound gone.
    takeOverOnceInstalled(registration.waiting);
    takeOverOnceInstalled(registration.installing);
    registration.addEventListener('updatefound', function () {
      takeOverOnceInstalled(registration.installing);
    });
    // Offline, there is nothing newer to find.
    if (navigator.serviceWorker.controller) {
      return registration.update();
    }
  }).catch(function () {
    // Without a worker (a private window, a page opened from a file) the page plays online.
  });
}
keepForOffline();
