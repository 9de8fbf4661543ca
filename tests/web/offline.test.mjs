// The page as an installable app that plays offline, in Debian's headless Chromium, served as a
// static host with clean URLs serves it (index.html redirected to its folder): Chromium finds
// nothing against installing it, its manifest names icons that exist, its service worker
// controls it after a reload, a reload with the network cut plays, and a second build with other
// data takes over at the load after it is served, leaving no cache of the first; so do the
// builds after it when the browser's own check has found them before the page registers its
// worker.
//
// Environment (set by CTest, see WebTests.cmake):
//   MORBLECK_WEB_PAGE_DIR  the built page: morbleck.html, .js, .wasm, .data and the files below
//   MORBLECK_CHROMIUM      the browser (default /usr/bin/chromium)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import crypto from 'node:crypto';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { requiredDirectory, watchProblems } from './browser.mjs';
import { launchBrowser, skipReason } from './engines.mjs';
import {
  cacheNames,
  checkManifestIcons,
  kChromiumInstallCheck,
  checkPlays,
  checkPlaysOffline,
  installabilityErrors,
  reloadUntilControlled,
  serveWithCleanUrls,
  waitForGame,
} from './offline.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');
const webSourceDir = fileURLToPath(new URL('../../web', import.meta.url));
// What a static host is given of a build.
const kShippedFiles = ['morbleck.html', 'index.html', 'morbleck.js', 'morbleck.wasm',
                       'morbleck.data', 'manifest.webmanifest', 'service-worker.js', 'icons',
                       'music'];

let workDir;
let siteDir;
let server;
let base;
let closeChromium;
let page;
const problems = [];

function copyBuild(from, to) {
  fs.mkdirSync(to, { recursive: true });
  for (const name of kShippedFiles) {
    fs.cpSync(path.join(from, name), path.join(to, name), { recursive: true });
  }
}

function buildId(dir) {
  const worker = fs.readFileSync(path.join(dir, 'service-worker.js'), 'utf8');
  return worker.match(/kBuildId = '([0-9a-f]+)'/)[1];
}

const sha256 = (file) => crypto.createHash('sha256').update(fs.readFileSync(file)).digest('hex');

// The build of the same sources with other bytes in one sound (`step` added to each sample), made
// as the build makes a page: the data changed, then the steps that follow the link
// (PackageId.cmake, OfflinePage.cmake).
function makeNextBuild(dir, step) {
  copyBuild(pageDir, dir);
  const script = fs.readFileSync(path.join(dir, 'morbleck.js'), 'utf8');
  const entry = script.match(/"filename":"\/data\/snd\/shoot\.wav","start":(\d+),"end":(\d+)/);
  assert.ok(entry, 'shoot.wav is not in the data package\'s table');
  const data = fs.readFileSync(path.join(dir, 'morbleck.data'));
  // Samples past the WAV's header, each made a little louder: still a valid sound.
  for (let i = Number(entry[1]) + 100; i < Number(entry[2]) - 1; i += 2) {
    data.writeInt16LE(Math.max(-32768, Math.min(32767, data.readInt16LE(i) + step)), i);
  }
  fs.writeFileSync(path.join(dir, 'morbleck.data'), data);
  execFileSync('cmake', [`-DSCRIPT=${dir}/morbleck.js`, `-DDATA=${dir}/morbleck.data`,
                         '-P', path.join(webSourceDir, 'PackageId.cmake')]);
  execFileSync('cmake', [`-DPAGE_DIR=${dir}`, `-DWEB_DIR=${webSourceDir}`,
                         '-P', path.join(webSourceDir, 'OfflinePage.cmake')]);
}

// The SHA-256 of each data package the page downloads, in window.morbleckTest.dataHashes.
function recordDataHashes() {
  window.morbleckTest = { dataHashes: [] };
  const open = XMLHttpRequest.prototype.open;
  XMLHttpRequest.prototype.open = function (method, url, ...rest) {
    if (String(url).endsWith('.data')) {
      this.addEventListener('load', () => {
        crypto.subtle.digest('SHA-256', this.response).then((digest) => {
          window.morbleckTest.dataHashes.push(
            Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join(''));
        });
      });
    }
    return open.call(this, method, url, ...rest);
  };
}

// The browser's own check for a newer worker, as it runs on a load before the page registers its
// own: register() resolves only once that check's install is under way, its updatefound gone
// (`until` 'installing'), or once its worker is installed and waiting ('installed'). The state
// the page was given goes in window.morbleckTest.registeredWith.
function checkBeforeRegister(until) {
  const register = ServiceWorkerContainer.prototype.register;
  ServiceWorkerContainer.prototype.register = async function (...args) {
    const registration = await register.apply(this, args);
    // What the registration showed, for the message of a check that times out.
    const seen = window.morbleckTest.registrationSeen = [];
    const note = (what) => {
      const state = (worker) => (worker ? worker.state : 'none');
      seen.push(`${what}: installing ${state(registration.installing)}, waiting ` +
                `${state(registration.waiting)}, active ${state(registration.active)}`);
    };
    note('registered');
    // Firefox's own check may have found the next build before register() resolves, and its
    // registration may show that worker only a little later, with no updatefound to say so.
    let worker = registration.installing || registration.waiting;
    if (!worker) {
      worker = await new Promise((resolve) => {
        registration.addEventListener('updatefound', () => {
          note('updatefound');
          resolve(registration.installing);
        }, { once: true });
        const poll = setInterval(() => {
          const shown = registration.installing || registration.waiting;
          if (shown) {
            note('shown');
            clearInterval(poll);
            resolve(shown);
          }
        }, 50);
        registration.update().then(() => note('update done'), (error) => note(`${error}`));
      });
    }
    if (until === 'installed') {
      await new Promise((resolve) => {
        const check = () => {
          if (worker.state !== 'installing') {
            resolve();
          }
        };
        worker.addEventListener('statechange', check);
        check();
      });
    }
    window.morbleckTest.registeredWith = registration.waiting ? 'waiting' :
      registration.installing ? 'installing' : 'neither';
    return registration;
  };
}

async function dataHashes() {
  await page.waitForFunction(() => window.morbleckTest.dataHashes.length > 0, { timeout: 5000 });
  return page.evaluate(() => window.morbleckTest.dataHashes);
}

before(async () => {
  workDir = fs.mkdtempSync(path.join(os.tmpdir(), 'morbleck-offline-'));
  // In a sub-folder, as game portals serve it.
  siteDir = path.join(workDir, 'site', 'games', 'morbleck');
  copyBuild(pageDir, siteDir);
  ({ child: server, base } = await serveWithCleanUrls(path.join(workDir, 'site')));
  let browser;
  ({ browser, close: closeChromium } = await launchBrowser());
  page = await browser.newPage();
  watchProblems(page, problems);
  await page.evaluateOnNewDocument(recordDataHashes);
  await page.goto(`${base}games/morbleck/`);
  await waitForGame(page, problems);
});

after(async () => {
  if (closeChromium) {
    await closeChromium();
  }
  if (server) {
    server.kill();
  }
  if (workDir) {
    fs.rmSync(workDir, { recursive: true, force: true });
  }
});

test('installable: Chromium finds no error, and the manifest\'s icons exist at their sizes',
     { skip: skipReason(kChromiumInstallCheck) }, async () => {
  assert.deepEqual(await installabilityErrors(page), []);
  const manifest = await checkManifestIcons(page);
  assert.equal(manifest.display, 'fullscreen');
  assert.equal(manifest.orientation, 'landscape');
  const favicon = await page.$eval('link[rel=icon]', (link) => link.href);
  assert.equal((await fetch(favicon)).status, 200, favicon);
  assert.deepEqual(problems, []);
});

test('after a reload, the service worker controls the page', async () => {
  const index = await fetch(`${base}games/morbleck/index.html`, { redirect: 'manual' });
  assert.equal(index.headers.get('location'), '/games/morbleck/', 'index.html is not redirected');
  assert.ok(await reloadUntilControlled(page, problems), 'no service worker controls the page');
  // The page's own origin: WebKit's pages come through the test's proxy (engines.mjs).
  const origin = await page.evaluate(() => location.origin);
  assert.deepEqual(await cacheNames(page),
                   [`morbleck ${origin}/games/morbleck/ ${buildId(siteDir)}`]);
  assert.deepEqual(problems, []);
});

test('with the network cut, a reload starts the game from the worker\'s files, and it plays',
     async () => {
  await checkPlaysOffline(page, problems);
  assert.deepEqual(problems, []);
});

// Serves the next build (`step`, see makeNextBuild) in place of the one served: the load after
// that still runs the served build, all of it, and the next build takes over once that page's
// game has ended, leaving no cache of the one before; the load after plays the next build. With
// `registeredWith`, the page's register() gave it the next build's worker in that state.
async function checkNextBuildTakesOver(step, registeredWith) {
  const servedId = buildId(siteDir);
  const servedData = sha256(path.join(siteDir, 'morbleck.data'));
  const next = path.join(workDir, `next-${step}`);
  makeNextBuild(next, step);
  const nextId = buildId(next);
  assert.notEqual(nextId, servedId);
  copyBuild(next, siteDir);

  // This load still runs the served build, all of it, while the next is fetched behind it.
  // Chromium holds that fetch back while a game runs (for up to a minute here), and lets it go
  // once the game has ended, as a player's Escape ends it.
  await page.reload();
  await waitForGame(page, problems);
  assert.deepEqual(await dataHashes(), [servedData]);
  await page.keyboard.press('Escape');
  if (registeredWith) {
    await page.waitForFunction(() => window.morbleckTest.registeredWith, { timeout: 60000 })
      .catch(async (error) => {
        const seen = await page.evaluate(() => window.morbleckTest.registrationSeen);
        throw new Error(`register() was not through: ${JSON.stringify(seen)}`, { cause: error });
      });
    assert.equal(await page.evaluate(() => window.morbleckTest.registeredWith), registeredWith);
  }
  const names = await cacheNames(page, (found) => found.length === 1 && found[0].endsWith(nextId));
  assert.deepEqual(names, [`morbleck ${base}games/morbleck/ ${nextId}`]);

  await page.reload();
  await waitForGame(page, problems);
  assert.deepEqual(await dataHashes(), [sha256(path.join(next, 'morbleck.data'))]);
  await checkPlays(page);
  assert.deepEqual(problems, []);
}

// The take-over checks read the page's watch on its data downloads, which a WebKit page gets
// from the test's proxy (engines.mjs), and a page that the worker answers for never passes it.
const kTakeOverSkip = skipReason({
  webkit: 'the page\'s watch on its data downloads comes from the test\'s proxy, which a page ' +
          'that the worker answers for never passes',
});

test('a second build with other data: the load after it is served takes it over, and the ' +
     'next plays it with no cache of the first left', { skip: kTakeOverSkip }, async () => {
  await checkNextBuildTakesOver(1);
});

// Each: what the browser's own check has done with the next build's worker when the page's
// register() resolves, and the state the page finds it in. Firefox's own check often has the
// worker installed before register() resolves, which the test cannot hold back.
const kFoundBeforeRegister = [
  { until: 'installing', registeredWith: 'installing', what: 'is still installing',
    skip: skipReason({ firefox: 'Firefox\'s own check often has the worker installed before ' +
                                'register() resolves: the test cannot hold it at installing' }) },
  { until: 'installed', registeredWith: 'waiting', what: 'has installed, waiting' },
];
for (const [i, { until, registeredWith, what, skip }] of kFoundBeforeRegister.entries()) {
  test(`a build that the browser's own check ${what}, as the page registers its worker, ` +
       'takes over all the same', { skip: kTakeOverSkip || skip }, async () => {
    const { identifier } = await page.evaluateOnNewDocument(checkBeforeRegister, until);
    try {
      await checkNextBuildTakesOver(2 + i, registeredWith);
    } finally {
      await page.removeScriptToEvaluateOnNewDocument(identifier);
    }
  });
}
