// The page at other display rates, in each engine (MORBLECK_ENGINE, engines.mjs): with animation
// frames at 144 Hz and at 30 Hz in place of the display's, one game frame still comes per
// animation frame, and the alien's first march step comes as long after the game's start as at
// 60 Hz.
//
// Environment (set by CTest, see WebTests.cmake):
//   MORBLECK_WEB_PAGE_DIR  the built page: morbleck.html, .js, .wasm, .data
//   MORBLECK_ENGINE        chromium (the default), firefox or webkit
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { holdKeyUntil, openGame, requiredDirectory, serveToBrowser } from './browser.mjs';
import { kCanvasHeight, kScale } from './screen.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');

// The alien's row at the start of a game, left of the middle and clear of the white border, in
// logical units: nothing of the title screen is drawn there, and nothing of the play field but
// the alien.
const kAlienRow = { x: 4, y: 26, width: 156, height: 12 };
// The slow march's step is 10 units; a new alien takes its first one more than 750 ms into the
// game. On a busy machine the animation frames come late, and the game's clock with them.
const kStepUnits = 10;
const kStepWaitMs = 30000;

// Installed before any script of the page runs: animation frames come from a timer at `hz` in
// place of the display's, and the game's clock (its SDL reads Date.now, browser.mjs) moves on by
// exactly one of their periods, in whole milliseconds, at each: the display's time as the game
// sees it, however late a busy machine runs the timer. After each animation frame that ran a
// callback, the page notes the clock, the animation frames delivered and the game frames run so
// far, and the middle of what is drawn in the alien's row, read back from the WebGL canvas in the
// same task, before the browser shows and clears it.
function driveAnimationFrames(hz, row, canvasHeight) {
  const periodMs = 1000 / hz;
  const contexts = [];
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const context = getContext.apply(this, args);
    if (context && /webgl/.test(args[0]) && !contexts.includes(context)) {
      contexts.push(context);
    }
    return context;
  };
  const frames = [];
  window.morbleckRates = { frames };
  const pixels = new Uint8Array(row.width * row.height * 4);
  const rowMiddle = () => {
    const gl = contexts[0];
    if (!gl) {
      return null;
    }
    gl.readPixels(row.x, canvasHeight - row.y - row.height, row.width, row.height, gl.RGBA,
                  gl.UNSIGNED_BYTE, pixels);
    let sum = 0;
    let count = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      if (pixels[i] + pixels[i + 1] + pixels[i + 2] > 0) {
        sum += (i / 4) % row.width;
        count += 1;
      }
    }
    return count > 0 ? row.x + sum / count : null;
  };

  let callbacks = new Map();
  let nextId = 1;
  window.requestAnimationFrame = (callback) => {
    callbacks.set(nextId, callback);
    return nextId++;
  };
  window.cancelAnimationFrame = (id) => callbacks.delete(id);
  const test = window.morbleckTest;
  test.clockRate = 0;
  const clockStart = Date.now();
  const realStart = performance.now();
  let ticks = 0;
  const tick = () => {
    ticks += 1;
    test.advanceClock(clockStart + Math.floor(ticks * periodMs) - Date.now());
    const now = Date.now();
    const due = callbacks;
    callbacks = new Map();
    for (const callback of due.values()) {
      callback(now);
    }
    if (due.size > 0) {
      frames.push({ time: now, ticks, gameFrames: test.frames, alienX: rowMiddle() });
    }
    setTimeout(tick, Math.max(0, realStart + (ticks + 1) * periodMs - performance.now()));
  };
  setTimeout(tick, periodMs);
}

const served = serveToBrowser(pageDir);
const problems = [];

// Starts a game on a page whose animation frames come at `hz`; resolves to the game time from the
// game's start to the frame of the alien's first step, the animation frames delivered and the
// game frames run in between, and the longest time between two of those frames.
async function firstMarchStep(hz) {
  const row = {
    x: kAlienRow.x * kScale,
    y: kAlienRow.y * kScale,
    width: kAlienRow.width * kScale,
    height: kAlienRow.height * kScale,
  };
  const page = await openGame(served.browser, served.pageUrl, problems, (opening) =>
    opening.evaluateOnNewDocument(driveAnimationFrames, hz, row, kCanvasHeight));
  const framesSoFar = () => page.evaluate(() => window.morbleckRates.frames.length);
  const before = await framesSoFar();
  const shown = await holdKeyUntil(page, 'Space', () =>
    page.evaluate((from) => window.morbleckRates.frames.slice(from).some((f) => f.alienX !== null),
                  before));
  assert.ok(shown, `${hz} Hz: Space did not start a game with the alien in its row`);
  const found = await page.waitForFunction((from, stepPixels) => {
    const frames = window.morbleckRates.frames;
    const first = frames.findIndex((f, i) => i >= from && f.alienX !== null);
    const step = frames.findIndex((f, i) => i > first && f.alienX !== null &&
                                            f.alienX >= frames[first].alienX + stepPixels / 2);
    // The game's clock starts in the frame before the first that shows the alien: the title
    // screen's last, which asked for the game.
    const start = first - 1;
    if (step <= 0) {
      return null;
    }
    let longestGapMs = 0;
    for (let i = start + 1; i <= step; ++i) {
      longestGapMs = Math.max(longestGapMs, frames[i].time - frames[i - 1].time);
    }
    return { ms: frames[step].time - frames[start].time,
             animationFrames: frames[step].ticks - frames[start].ticks,
             gameFrames: frames[step].gameFrames - frames[start].gameFrames, longestGapMs };
  }, { timeout: kStepWaitMs, polling: 50 }, before, kStepUnits * kScale);
  const result = await found.jsonValue();
  await page.close();
  return result;
}

function describe(hz, run) {
  return `${hz} Hz: ${run.ms.toFixed(0)} ms in ${run.gameFrames} game frames and ` +
         `${run.animationFrames} animation frames, at most ${run.longestGapMs} ms apart`;
}

test('the first march step comes as long after the start at 144 Hz and 30 Hz as at 60 Hz',
     async () => {
  const at60 = await firstMarchStep(60);
  console.log(describe(60, at60));
  const runs = { 60: at60 };
  for (const hz of [144, 30]) {
    const atRate = await firstMarchStep(hz);
    runs[hz] = atRate;
    const detail = `${describe(hz, atRate)}; ${describe(60, at60)}`;
    console.log(describe(hz, atRate));
    // Each page sees the step at the end of one of its frames, and may start a frame late: the
    // longest time between two of its frames, at each end.
    const allowedMs = Math.max(0.04 * at60.ms, 2 * (atRate.longestGapMs + at60.longestGapMs));
    assert.ok(Math.abs(atRate.ms - at60.ms) <= allowedMs, `${detail}; allowed ${allowedMs} ms`);
  }
  // One game frame per animation frame, counted on both sides, so many more of them a second of
  // the game's clock at 144 Hz than at 30 Hz.
  for (const [hz, run] of Object.entries(runs)) {
    assert.equal(run.gameFrames, run.animationFrames,
                 `${describe(hz, run)}: game frames against animation frames`);
  }
  const perSecond = (run) => (1000 * run.gameFrames) / run.ms;
  assert.ok(perSecond(runs[144]) > 2 * perSecond(runs[30]),
            `${perSecond(runs[144]).toFixed(0)} game frames a second at 144 Hz, ` +
            `${perSecond(runs[30]).toFixed(0)} at 30 Hz`);
  assert.deepEqual(problems, []);
});
