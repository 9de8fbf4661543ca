// The release's web zip as a static host serves it: unpacked into a sub-folder, with index.html,
// the script, the WebAssembly, the data, the manifest, the icons, the music and the service worker
// at its root, served on 127.0.0.1 and opened at the folder's own address in Debian's headless
// Chromium, it shows the game's title, can be installed, and plays offline.
//
// Environment (set by CTest, see tests/release/ReleaseTests.cmake):
//   MORBLECK_RELEASE_ZIP   the zip that tools/release.sh made
//   MORBLECK_WEB_SHOTS     where the screenshot of the title is kept
//   MORBLECK_CHROMIUM      the browser (default /usr/bin/chromium)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { serve, waitFor, watchProblems } from './browser.mjs';
import { launchBrowser, skipReason } from './engines.mjs';
import {
  checkManifestIcons,
  kChromiumInstallCheck,
  checkPlaysOffline,
  installabilityErrors,
  reloadUntilControlled,
} from './offline.mjs';
import { Picture, titlePictureShown } from './screen.mjs';

const zip = process.env.MORBLECK_RELEASE_ZIP;
const shotsDir = process.env.MORBLECK_WEB_SHOTS || path.join(os.tmpdir(), 'morbleck-web-shots');
const kTitleTimeoutMs = 30000;

let siteDir;
let server;
let base;
// Where the zip is unpacked, as game portals serve a game: in a folder of the site.
const kGameFolder = 'games/morbleck/';
let closeChromium;
let page;
const problems = [];

before(async () => {
  assert.ok(zip && fs.existsSync(zip), `MORBLECK_RELEASE_ZIP must name the zip (it is "${zip}")`);
  siteDir = fs.mkdtempSync(path.join(os.tmpdir(), 'morbleck-release-zip-'));
  fs.mkdirSync(path.join(siteDir, kGameFolder), { recursive: true });
  execFileSync('unzip', ['-q', zip, '-d', path.join(siteDir, kGameFolder)]);
  ({ child: server, base } = await serve(siteDir));
  let browser;
  ({ browser, close: closeChromium } = await launchBrowser());
  page = await browser.newPage();
  watchProblems(page, problems);
});

after(async () => {
  if (closeChromium) {
    await closeChromium();
  }
  if (server) {
    server.kill();
  }
  if (siteDir) {
    fs.rmSync(siteDir, { recursive: true, force: true });
  }
});

test('the zip holds the page, its files, and nothing else', () => {
  const members = execFileSync('unzip', ['-Z1', zip], { encoding: 'utf8' }).trim().split('\n');
  assert.deepEqual(members.sort(), [
    'icons/morbleck-192.png', 'icons/morbleck-32.png', 'icons/morbleck-512.png',
    'icons/morbleck-maskable-192.png', 'icons/morbleck-maskable-512.png', 'index.html',
    'manifest.webmanifest', 'morbleck.data', 'morbleck.js', 'morbleck.wasm', 'music/fight1.ogg',
    'music/fight2.ogg', 'music/fight3.ogg', 'music/landed.ogg', 'music/won.ogg',
    'service-worker.js',
  ]);
});

test('served from a static host, the folder\'s address shows the title', async () => {
  await page.goto(`${base}${kGameFolder}`);
  let last = null;
  const shown = await waitFor(async () => {
    const canvas = await page.$('#canvas');
    last = Picture.fromPng(Buffer.from(await canvas.screenshot()));
    return titlePictureShown(last);
  }, kTitleTimeoutMs);
  fs.mkdirSync(shotsDir, { recursive: true });
  last.savePng(path.join(shotsDir, 'release-title.png'));
  assert.ok(shown, `no title on the canvas after ${kTitleTimeoutMs} ms ` +
            `(the last screenshot is ${shotsDir}/release-title.png)`);
  assert.deepEqual(problems, []);
});

test('from the folder, the page can be installed, and once opened it plays offline', async (t) => {
  const noInstallCheck = skipReason(kChromiumInstallCheck);
  if (noInstallCheck) {
    t.diagnostic(`not checked: ${noInstallCheck}`);
  } else {
    assert.deepEqual(await installabilityErrors(page), []);
    await checkManifestIcons(page);
  }
  assert.ok(await reloadUntilControlled(page, problems), 'no service worker controls the page');
  await checkPlaysOffline(page, problems);
  assert.deepEqual(problems, []);
});
