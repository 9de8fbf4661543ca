// What the offline and release tests share: Chromium's own installability check, the manifest's
// icons, the service worker's hold on the page, and a reload with the network cut that must
// start the game and play it. And a server that redirects as static hosts with clean URLs do.
import assert from 'node:assert/strict';
import { fileURLToPath } from 'node:url';

import { holdKeyUntil, kPollMs, startServer, waitFor } from './browser.mjs';
import { engine, skipReason } from './engines.mjs';
import { Picture, canvasPicture, missingFromPlayField } from './screen.mjs';

const kStartTimeoutMs = 15000;

// The installability check and the manifest as the browser read it come from Chromium's
// DevTools protocol, which the other engines do not speak.
export const kChromiumInstallCheck = {
  firefox: 'the installability check is Chromium\'s own (DevTools protocol)',
  webkit: 'the installability check is Chromium\'s own (DevTools protocol)',
};

// Serves `dir` on a free port of 127.0.0.1 as a static host with "clean URLs" does: every
// address of an index.html is redirected to its folder's (static-host.py). Resolves to the
// child process and its base address.
export function serveWithCleanUrls(dir) {
  return startServer('static-host.py',
                     [fileURLToPath(new URL('static-host.py', import.meta.url)), dir]);
}

// What Chromium says stands between the page and installing it: [] when nothing does.
export async function installabilityErrors(page) {
  const session = await page.createCDPSession();
  try {
    const { installabilityErrors } = await session.send('Page.getInstallabilityErrors');
    return installabilityErrors.map((error) => error.errorId);
  } finally {
    await session.detach();
  }
}

// The manifest that Chromium read for the page, parsed, with the address it came from.
export async function appManifest(page) {
  const session = await page.createCDPSession();
  try {
    const { url, data, errors } = await session.send('Page.getAppManifest');
    assert.deepEqual(errors, [], `Chromium's complaints about ${url}`);
    return { url, manifest: JSON.parse(data) };
  } finally {
    await session.detach();
  }
}

// Checks that the manifest names a plain and a maskable icon of 192 and 512 px, and that each
// icon it names is served as a PNG of the size it gives.
export async function checkManifestIcons(page) {
  const { url, manifest } = await appManifest(page);
  for (const size of ['192x192', '512x512']) {
    for (const purpose of ['any', 'maskable']) {
      assert.ok(manifest.icons.some((icon) => icon.sizes === size && icon.purpose === purpose),
                `the manifest names no ${purpose} icon of ${size}`);
    }
  }
  for (const icon of manifest.icons) {
    const response = await fetch(new URL(icon.src, url));
    assert.equal(response.status, 200, `${icon.src}`);
    const picture = Picture.fromPng(Buffer.from(await response.arrayBuffer()));
    assert.equal(`${picture.width}x${picture.height}`, icon.sizes, `${icon.src}`);
  }
  return manifest;
}

// Resolves once the page's loading overlay is gone: the game runs.
export async function waitForGame(page, problems) {
  try {
    await page.waitForFunction(() => document.getElementById('loading').hidden,
                               { timeout: kStartTimeoutMs, polling: kPollMs });
  } catch (error) {
    throw new Error(`the game did not start within ${kStartTimeoutMs} ms: ` +
                    `${problems.join('; ') || error.message}`);
  }
}

// Reloads `page` until a service worker controls it (the first load only installs one).
export async function reloadUntilControlled(page, problems) {
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.reload();
  await waitForGame(page, problems);
  return page.evaluate(() => navigator.serviceWorker.controller !== null);
}

// Space until the play field is up: the game plays.
export async function checkPlays(page) {
  let missing = [];
  const started = await holdKeyUntil(page, 'Space', async () => {
    missing = missingFromPlayField(await canvasPicture(page));
    return missing.length === 0;
  });
  assert.ok(started, `Space did not start a game; missing from the play field: ${missing}`);
}

// With the network cut, a reload of `page` (already controlled by the worker) starts the game
// from the worker's files alone, and it plays; then `alsoCheck(page)`, if given, still offline.
// The network is back afterwards.
// Firefox's responses through WebDriver BiDi do not say whether the worker answered them; there
// the cut network alone shows it. WebKit's network is the test's proxy (engines.mjs), which
// names what reached it.
export async function checkPlaysOffline(page, problems, alsoCheck = async () => {}) {
  const fromNetwork = [];
  const onResponse = (response) => {
    if (!response.fromServiceWorker() && !/^(data|blob):/.test(response.url())) {
      fromNetwork.push(response.url());
    }
  };
  if (engine === 'chromium') {
    page.on('response', onResponse);
  }
  if (engine === 'webkit') {
    page.takeNetworkRequests();
  }
  // The page fetches its music after its start: the reload would cut those downloads off, and
  // Puppeteer reports a download cut off as a failed request (WebKit's page, driven over
  // WebDriver, reports none).
  if (engine !== 'webkit') {
    await page.waitForNetworkIdle({ idleTime: 500, timeout: kStartTimeoutMs });
  }
  await page.setOfflineMode(true);
  try {
    await page.reload();
    await waitForGame(page, problems);
    await checkPlays(page);
    await alsoCheck(page);
  } finally {
    // The browser's own look for a newer worker goes to the network, not the page's.
    if (engine === 'webkit') {
      fromNetwork.push(...page.takeNetworkRequests().filter(
        (url) => !url.endsWith('/service-worker.js')));
    }
    await page.setOfflineMode(false);
    page.off('response', onResponse);
  }
  assert.deepEqual(fromNetwork, [], 'offline, these came from elsewhere than the worker');
}

// The names of the page's origin's caches, once `condition(names)` holds (or the last seen).
export async function cacheNames(page, condition = () => true, timeoutMs = 20000) {
  let names = [];
  await waitFor(async () => {
    names = await page.evaluate(() => caches.keys());
    return condition(names);
  }, timeoutMs);
  return names;
}
