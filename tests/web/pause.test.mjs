// The pause in the browser, in Debian's headless Chromium: P and Pause, a hidden tab and a
// canvas that loses the focus stop the game, and only P goes on; the key that gives the canvas
// back its focus counts.
//
// Environment (set by CTest, see WebTests.cmake): MORBLECK_WEB_PAGE_DIR, MORBLECK_WEB_SHOTS,
// MORBLECK_CHROMIUM, as for page.test.mjs.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  countAudio,
  countGameFrames,
  gameFramesToCome,
  holdKeyUntil,
  kLongestFrameMs,
  requiredDirectory,
  serve,
  sleep,
  slowableClock,
  waitFor,
  watchProblems,
} from './browser.mjs';
import { launchBrowser } from './engines.mjs';
import { canvasPicture, fieldDifference, missingFromPlayField, pauseShown } from './screen.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');
const shotsDir = process.env.MORBLECK_WEB_SHOTS || path.join(os.tmpdir(), 'morbleck-web-shots');

let server;
let closeChromium;
let browser;
let page;
const problems = [];

// Keys count once per press, so a key can be held until the canvas shows its effect, however
// slow the frames are; a busy machine may take seconds to show it.
const kKeyTimeoutMs = 30000;
// How long the page may take to load and start the game on a busy machine.
const kStartTimeoutMs = 60000;

const paused = async () => pauseShown(await canvasPicture(page));
const notPaused = async () => !await paused();
const playing = async () => missingFromPlayField(await canvasPicture(page)).length === 0;

// A second of frames at 60 Hz, however long a busy machine takes to draw them.
const kFrozenFrames = 60;

// The picture stays the same for kFrozenFrames of the game's frames, and it is the pause screen.
async function assertFrozen(when) {
  const first = await canvasPicture(page);
  await gameFramesToCome(page, kFrozenFrames);
  const second = await canvasPicture(page);
  fs.mkdirSync(shotsDir, { recursive: true });
  second.savePng(path.join(shotsDir, 'paused.png'));
  assert.ok(pauseShown(second), `${when}: no dimmed game under the banner`);
  assert.equal(fieldDifference(second, first), 0,
               `${when}: the picture changed in ${kFrozenFrames} frames while paused`);
}

// The play field changes within a few seconds: the alien steps at least every 750 ms.
async function assertMoving(when) {
  const first = await canvasPicture(page);
  const moved = await waitFor(async () => fieldDifference(await canvasPicture(page), first) > 0,
                              kKeyTimeoutMs);
  assert.ok(moved, `${when}: the game does not move: ${JSON.stringify(await page.evaluate(() => ({
    hidden: document.hidden, focused: document.hasFocus(), frames: window.morbleckTest.frames,
  })))}, ${pauseShown(await canvasPicture(page)) ? '' : 'not '}paused`);
}

async function goOnWithP(when) {
  assert.ok(await holdKeyUntil(page, 'KeyP', notPaused, kKeyTimeoutMs),
            `${when}: P does not go on`);
  await assertMoving(when);
}

before(async () => {
  let base;
  ({ child: server, base } = await serve(pageDir));
  ({ browser, close: closeChromium } = await launchBrowser());
  page = await browser.newPage();
  watchProblems(page, problems);
  await page.evaluateOnNewDocument(countAudio);
  await page.evaluateOnNewDocument(slowableClock);
  await page.evaluateOnNewDocument(countGameFrames, kLongestFrameMs);
  await page.goto(`${base}morbleck.html`);
  assert.ok(await waitFor(() => page.evaluate(
    () => document.activeElement === document.getElementById('canvas')), kStartTimeoutMs),
            'the game did not start');
  assert.ok(await holdKeyUntil(page, 'Space', playing, kKeyTimeoutMs), 'no game started');
});

after(async () => {
  if (closeChromium) {
    await closeChromium();
  }
  if (server) {
    server.kill();
  }
});

test('P pauses, and so does Pause; P and Pause go on', async () => {
  await assertMoving('before the pause');
  assert.ok(await holdKeyUntil(page, 'KeyP', paused, kKeyTimeoutMs), 'P does not pause');
  await assertFrozen('after P');
  await goOnWithP('after P');

  assert.ok(await holdKeyUntil(page, 'Pause', paused, kKeyTimeoutMs), 'Pause does not pause');
  assert.ok(await holdKeyUntil(page, 'Pause', notPaused, kKeyTimeoutMs), 'Pause does not go on');
  await assertMoving('after Pause');
});

test('Alt+Enter alone does not pause', async () => {
  for (let i = 0; i < 2; ++i) {
    await page.keyboard.down('Alt');
    await page.keyboard.down('Enter');
    await sleep(100);
    await page.keyboard.up('Enter');
    await page.keyboard.up('Alt');
    await sleep(500);
  }
  assert.ok(!await paused(), 'Alt+Enter paused the game');
  await assertMoving('after Alt+Enter');
});

test('a second tab in front pauses the game; back on its tab it is still paused', async () => {
  const other = await browser.newPage();
  await other.bringToFront();
  assert.ok(await waitFor(() => page.evaluate(() => document.hidden), kKeyTimeoutMs),
            'the game\'s tab is not hidden behind the other');
  await sleep(500);
  await page.bringToFront();
  await other.close();
  assert.ok(await waitFor(paused, kKeyTimeoutMs), 'no pause after the game\'s tab was hidden');
  await assertFrozen('back on the game\'s tab');
  await goOnWithP('back on the game\'s tab');
});

test('a canvas that loses the focus pauses the game; a click gives it back, still paused',
     async () => {
  await page.evaluate(() => document.getElementById('canvas').blur());
  assert.ok(await waitFor(paused, kKeyTimeoutMs), 'no pause after the canvas lost the focus');
  await page.mouse.click(4, 4);
  // WebKit's click comes through the X server, which may take a while on a busy machine.
  assert.ok(await waitFor(() => page.evaluate(() => document.activeElement.id === 'canvas'),
                          kKeyTimeoutMs), 'the click did not give the canvas the focus');
  await assertFrozen('with the focus back');
  await goOnWithP('with the focus back');
});

// Each: how the canvas loses the focus with no click to give it back, and the key that then
// comes first.
const kFocusElsewhere = [
  { how: 'a right click beside the game', key: 'KeyP',
    leave: () => page.mouse.click(4, 4, { button: 'right' }) },
  { how: 'the focus moved elsewhere in the page', key: 'Pause',
    leave: () => page.evaluate(() => document.getElementById('canvas').blur()) },
];
for (const { how, key, leave } of kFocusElsewhere) {
  test(`after ${how}, the first ${key} gives the game the focus and goes on`, async () => {
    await leave();
    assert.ok(await waitFor(paused, kKeyTimeoutMs), `no pause after ${how}`);
    assert.ok(await page.evaluate(() => document.activeElement.id !== 'canvas'),
              `the canvas kept the focus after ${how}`);
    assert.ok(await holdKeyUntil(page, key, notPaused, kKeyTimeoutMs),
              `the first ${key} after ${how} does not go on`);
    assert.ok(await page.evaluate(() => document.activeElement.id === 'canvas'));
    await assertMoving(`after ${how} and ${key}`);
  });
}

test('nothing went wrong on the page', () => {
  assert.deepEqual(problems, []);
});
