// The browser build's frames paced by the display, in Debian's headless Chromium: one game frame
// per animation frame, no 1 ms timers, none while the page is hidden, and a game paused where it
// was when the page is shown again; and what the page costs beside a plain page that clears a
// WebGL canvas on every animation frame.
//
// Environment (set by CTest, see WebTests.cmake):
//   MORBLECK_WEB_PAGE_DIR  the built page: morbleck.html, .js, .wasm, .data
//   MORBLECK_WEB_SHOTS     where the figures are kept (pacing.txt)
//   MORBLECK_CHROMIUM      the browser (default /usr/bin/chromium)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  chromiumCpuTimes,
  holdKeyUntil,
  requiredDirectory,
  serveToBrowser,
  sleep,
  waitFor,
  watchProblems,
} from './browser.mjs';
import {
  canvasPicture,
  kCannon,
  missingFromPlayField,
  pauseShown,
  titlePictureShown,
  toPixels,
} from './screen.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');
const shotsDir = process.env.MORBLECK_WEB_SHOTS || path.join(os.tmpdir(), 'morbleck-web-shots');

// Long enough for a steady figure, short enough for CI: three windows in one run, each after
// the page's start-up has settled; Chromium's own start-up keeps it busy for a few seconds more
// under the first page.
const kSettleMs = 1500;
const kFirstPageSettleMs = 3500;
const kWindowMs = 3000;
// The counts of game frames and animation frames may differ by the frames that straddle the
// ends of the window.
const kFrameCountSlack = 2;
const kHiddenMs = 1500;
// Long enough for a cannon held to the right to leave the screen, were the time away passed on
// to the game: it moves about 0.1 units per millisecond, and has 170 to go.
const kAwayMs = 2500;
// The cannon, dimmed under the pause screen, on its row.
const kCannonMinPixels = 100;

// The plain page: the least a page that draws with WebGL on every animation frame costs.
const kPlainPage = `<!doctype html>
<canvas width="640" height="480"></canvas>
<script>
  const gl = document.querySelector('canvas').getContext('webgl');
  function frame() {
    gl.clearColor(0, 0, 0, 1);
    gl.clear(gl.COLOR_BUFFER_BIT);
    requestAnimationFrame(frame);
  }
  requestAnimationFrame(frame);
</script>`;

const served = serveToBrowser(pageDir);
let game;
const problems = [];
const figures = [];

// Installed before any script of the page runs: counts WebGL clears (the game clears once per
// frame), the page's animation frames and the clears between each two of them, and the page's
// timers, of which the short ones are those that the old 1 ms sleeps made.
// window.takeFrameCounts() returns the counts so far and starts them afresh.
function watchFrames() {
  const fresh = () => ({
    clears: 0,
    clearTimes: [],
    animationFrames: 0,
    clearsPerAnimationFrame: {},
    timers: 0,
    shortTimers: 0,
  });
  let record = fresh();
  let clearsAtLastAnimationFrame = 0;
  window.takeFrameCounts = () => {
    const counts = record;
    record = fresh();
    clearsAtLastAnimationFrame = 0;
    return counts;
  };
  for (const context of [WebGLRenderingContext, WebGL2RenderingContext]) {
    const clear = context.prototype.clear;
    context.prototype.clear = function (...args) {
      record.clears += 1;
      record.clearTimes.push(performance.now());
      return clear.apply(this, args);
    };
  }
  const countAnimationFrame = () => {
    record.animationFrames += 1;
    const between = record.clears - clearsAtLastAnimationFrame;
    clearsAtLastAnimationFrame = record.clears;
    record.clearsPerAnimationFrame[between] = (record.clearsPerAnimationFrame[between] || 0) + 1;
    requestAnimationFrame(countAnimationFrame);
  };
  requestAnimationFrame(countAnimationFrame);
  const setTimeoutOfPage = window.setTimeout;
  window.setTimeout = function (handler, delay, ...args) {
    record.timers += 1;
    if (!(Number(delay) > 1)) {
      record.shortTimers += 1;
    }
    return setTimeoutOfPage.call(this, handler, delay, ...args);
  };
}

function takeCounts(page) {
  return page.evaluate(() => window.takeFrameCounts());
}

// Milliseconds between consecutive game frames: median, 5th and 95th percentile, largest.
function frameTimeSpread(times) {
  const gaps = times.slice(1).map((time, i) => time - times[i]).sort((a, b) => a - b);
  const at = (share) => gaps[Math.min(gaps.length - 1, Math.floor(share * gaps.length))];
  return { median: at(0.5), p5: at(0.05), p95: at(0.95), max: gaps[gaps.length - 1] };
}

// Between two readings of chromiumCpuTimes: the CPU seconds of all of Chromium, and of the busiest
// renderer's main thread, which is the measured page's, as no other page draws meanwhile. A
// process that ended meanwhile is left out, one that started counts whole.
function cpuSecondsBetween(start, end) {
  let all = 0;
  let rendererMainThread = 0;
  for (const [pid, times] of end) {
    const before = start.get(pid) || { all: 0, mainThread: 0 };
    all += times.all - before.all;
    if (times.renderer) {
      rendererMainThread = Math.max(rendererMainThread, times.mainThread - before.mainThread);
    }
  }
  return { all, rendererMainThread };
}

// One measuring window of `page` left to itself, as shares of one core: Chromium's CPU, the time
// the page's renderer main thread was busy with tasks (which counts waits too, for the GPU process
// and for a core on a busy machine) and the CPU it used; and what the page counted meanwhile.
async function measure(name, page, settleMs = kSettleMs) {
  await sleep(settleMs);
  await takeCounts(page);
  const startMetrics = await page.metrics();
  const startCpu = chromiumCpuTimes(served.browser);
  const started = process.hrtime.bigint();
  await sleep(kWindowMs);
  const seconds = Number(process.hrtime.bigint() - started) / 1e9;
  const cpu = cpuSecondsBetween(startCpu, chromiumCpuTimes(served.browser));
  const busy = ((await page.metrics()).TaskDuration - startMetrics.TaskDuration) / seconds;
  const counts = await takeCounts(page);
  const figure = { name, cpu: cpu.all / seconds, busy,
                   mainThreadCpu: cpu.rendererMainThread / seconds, ...counts,
                   spread: frameTimeSpread(counts.clearTimes) };
  figures.push(figure);
  return figure;
}

function percent(share) {
  return `${(share * 100).toFixed(1)} %`;
}

function assertOneGameFramePerAnimationFrame(figure) {
  const detail = `${figure.name}: ${figure.clears} game frames, ${figure.animationFrames} ` +
                 `animation frames, game frames between animation frames ` +
                 `${JSON.stringify(figure.clearsPerAnimationFrame)}`;
  assert.ok(figure.animationFrames > 0, detail);
  assert.ok(Math.abs(figure.clears - figure.animationFrames) <= kFrameCountSlack, detail);
  assert.equal(figure.shortTimers, 0, `${figure.name}: ${figure.shortTimers} timers of 1 ms or ` +
               `less among ${figure.timers}`);
}

// Each page is measured alone, so that Chromium's CPU is its own.
test('a plain page clearing a WebGL canvas on every animation frame, for comparison', async () => {
  const plain = await served.browser.newPage();
  watchProblems(plain, problems);
  await plain.evaluateOnNewDocument(watchFrames);
  await plain.goto(`data:text/html,${encodeURIComponent(kPlainPage)}`);
  const figure = await measure('plain WebGL page', plain, kFirstPageSettleMs);
  await plain.close();
  assert.ok(figure.clears > 0, 'the plain page drew nothing');
});

test('the title screen: one game frame per animation frame, no 1 ms timers', async () => {
  game = await served.browser.newPage();
  watchProblems(game, problems);
  await game.evaluateOnNewDocument(watchFrames);
  await game.goto(served.pageUrl);
  assert.ok(await waitFor(async () => titlePictureShown(await canvasPicture(game)), 15000),
            'no title screen');
  assertOneGameFramePerAnimationFrame(await measure('Morbleck, title screen', game));
});

test('play: one game frame per animation frame, no 1 ms timers', async () => {
  assert.ok(await holdKeyUntil(
    game, 'Space', async () => missingFromPlayField(await canvasPicture(game)).length === 0, 5000),
            'Space did not start a game');
  assertOneGameFramePerAnimationFrame(await measure('Morbleck, during play', game));
});

test('figures: Chromium\'s CPU and the renderer main thread, against the plain page', (t) => {
  const plain = figures.find((figure) => figure.name === 'plain WebGL page');
  assert.ok(plain && figures.length > 1, 'the pages were not all measured');
  const share = (figure, key) =>
    `${percent(figure[key])} (${(figure[key] / plain[key]).toFixed(2)} x)`.padEnd(18);
  const lines = [
    `each page alone for ${kWindowMs / 1000} s; shares of one core, and against the plain page`,
    `${'page'.padEnd(24)}${'Chromium CPU'.padEnd(18)}${'main thread busy'.padEnd(18)}` +
    `${'main thread CPU'.padEnd(18)}game/animation frames, ms between game frames`,
  ];
  for (const figure of figures) {
    const { median, p5, p95, max } = figure.spread;
    lines.push(`${figure.name.padEnd(24)}${share(figure, 'cpu')}${share(figure, 'busy')}` +
               `${share(figure, 'mainThreadCpu')}${figure.clears}/${figure.animationFrames}, ` +
               `median ${median.toFixed(1)}, 5 % ${p5.toFixed(1)}, 95 % ${p95.toFixed(1)}, ` +
               `largest ${max.toFixed(1)}`);
  }
  for (const line of lines) {
    t.diagnostic(line);
  }
  fs.mkdirSync(shotsDir, { recursive: true });
  fs.writeFileSync(path.join(shotsDir, 'pacing.txt'), `${lines.join('\n')}\n`);
});

// Runs `whileHidden` with another tab in front of the game's, then brings the game's back.
async function withGameHidden(whileHidden) {
  const other = await served.browser.newPage();
  try {
    await other.bringToFront();
    assert.ok(await waitFor(() => game.evaluate(() => document.hidden), 3000),
              'the page did not become hidden');
    await whileHidden();
  } finally {
    await game.bringToFront();
    await other.close();
  }
}

async function gameFramesToCome(count, timeoutMs) {
  let frames = 0;
  const came = await waitFor(async () => {
    frames += (await takeCounts(game)).clears;
    return frames >= count;
  }, timeoutMs);
  return came ? frames : null;
}

test('a hidden page: the game reads the hiding, then runs no frames until it is shown again',
     async () => {
  await withGameHidden(async () => {
    // By now the game's frame after the hiding has run. The page's SDL keeps the events that it
    // has not yet handed to the game in SDL.events.
    await sleep(300);
    assert.equal(await game.evaluate(() => SDL.events.length), 0,
                 'the game stopped before it read the page\'s hiding');
    await takeCounts(game);
    await sleep(kHiddenMs);
    assert.equal((await takeCounts(game)).clears, 0,
                 `game frames while the page was hidden for ${kHiddenMs} ms`);
  });
  assert.ok(await gameFramesToCome(10, 3000), 'no game frames after the page was shown again');
});

// With the pause: the game reads the hiding in the frame after it and pauses at the start of the
// long frame after the return, so that the time away moves nothing.
test('back on a page that was hidden, the game is paused where it was: a cannon held right ' +
     'is still on the screen', async () => {
  assert.ok(await holdKeyUntil(game, 'KeyP', async () => !pauseShown(await canvasPicture(game)),
                               5000), 'P did not go on');
  await takeCounts(game);
  await game.keyboard.down('ArrowRight');
  assert.ok(await gameFramesToCome(2, 3000), 'no game frames with Right held');
  await withGameHidden(async () => {
    await game.keyboard.up('ArrowRight');
    await sleep(kAwayMs);
  });
  const picture = await waitFor(async () => {
    const shown = await canvasPicture(game);
    return pauseShown(shown) ? shown : null;
  }, 5000);
  assert.ok(picture, 'the game is not paused after the page was hidden');
  // The cannon's row inside the border.
  const row = toPixels({ x: 2, y: kCannon.y, width: 316, height: kCannon.height });
  const cannonPixels = picture.count(row, ([r, g, b]) => r + g + b > 0).matching;
  assert.ok(cannonPixels >= kCannonMinPixels,
            `the cannon left the screen while the page was hidden for ${kAwayMs} ms ` +
            `(${cannonPixels} pixels on its row)`);
});

test('the console and the network reported no errors', () => {
  assert.deepEqual(problems, []);
});
