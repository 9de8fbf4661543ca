// The page when the game cannot load, in Debian's headless Chromium: morbleck.data or
// morbleck.wasm missing from the server, or a picture in the data that the browser cannot
// decode. Each time the page names what failed instead of showing "Loading..." for ever.
//
// Environment (set by CTest, see WebTests.cmake):
//   MORBLECK_WEB_PAGE_DIR  the built page: morbleck.html, .js, .wasm, .data
//   MORBLECK_CHROMIUM      the browser (default /usr/bin/chromium)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { requiredDirectory, serve, waitFor } from './browser.mjs';
import { launchBrowser } from './engines.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');
const kMessageTimeoutMs = 20000;

// Where the data package keeps `name`: its byte range, from the loader's own table.
function dataRange(script, name) {
  const entry = script.match(new RegExp(`"filename":"${name}","start":(\\d+),"end":(\\d+)`));
  assert.ok(entry, `${name} is not in the data package's table`);
  return { start: Number(entry[1]), end: Number(entry[2]) };
}

// Each case: a copy of the page, spoiled by `spoil`, and the message it must show.
const kCases = [
  {
    name: 'morbleck.data missing',
    spoil: (dir) => fs.rmSync(path.join(dir, 'morbleck.data')),
    message: 'The game cannot start: could not download morbleck.data.',
  },
  {
    name: 'morbleck.wasm missing',
    spoil: (dir) => fs.rmSync(path.join(dir, 'morbleck.wasm')),
    message: 'The game cannot start: could not download morbleck.wasm.',
  },
  {
    name: 'a picture that is not a PNG',
    spoil: (dir) => {
      const script = fs.readFileSync(path.join(dir, 'morbleck.js'), 'utf8');
      const { start, end } = dataRange(script, '/data/img/title.png');
      const dataPath = path.join(dir, 'morbleck.data');
      const data = fs.readFileSync(dataPath);
      data.fill('not a picture ', start, end);
      fs.writeFileSync(dataPath, data);
    },
    message: 'The game cannot start: the browser cannot decode /data/img/title.png.',
  },
];

let siteDir;
let server;
let base;
let browser;
let closeChromium;

before(async () => {
  siteDir = fs.mkdtempSync(path.join(os.tmpdir(), 'morbleck-loading-'));
  kCases.forEach((testCase, i) => {
    const dir = path.join(siteDir, String(i));
    fs.cpSync(pageDir, dir, { recursive: true });
    testCase.spoil(dir);
  });
  ({ child: server, base } = await serve(siteDir));
  ({ browser, close: closeChromium } = await launchBrowser());
});

after(async () => {
  if (closeChromium) {
    await closeChromium();
  }
  if (server) {
    server.kill();
  }
  fs.rmSync(siteDir, { recursive: true, force: true });
});

kCases.forEach((testCase, i) => {
  test(`the page names what failed: ${testCase.name}`, async () => {
    const page = await browser.newPage();
    try {
      await page.goto(`${base}${i}/morbleck.html`);
      const shown = await waitFor(() => page.evaluate(() => {
        const ended = document.getElementById('ended');
        return !ended.hidden && document.getElementById('loading').hidden &&
               document.getElementById('ended-text').textContent;
      }), kMessageTimeoutMs);
      const status = await page.$eval('#status', (element) => element.textContent);
      assert.equal(shown, testCase.message,
                   `the page shows no message after ${kMessageTimeoutMs} ms (still "${status}")`);
    } finally {
      await page.close();
    }
  });
});
