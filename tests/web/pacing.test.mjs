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
  countAudio,
  holdKeyUntil,
  requiredDirectory,
  serveToBrowser,
  sleep,
  slowableClock,
  waitFor,
  watchProblems,
} from './browser.mjs';
import {
  canvasPicture,
  kCannon,
  kCanvasHeight,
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
// The App's bounds on a frame: the most of one that it hands its scenes, and the least that is a
// stall.
const kLongestSceneFrameMs = 250;
const kStallMs = 1000;
const kFirstPageSettleMs = 3500;
const kWindowMs = 3000;
// The counts of game frames and animation frames may differ by the frames that straddle the
// ends of the window.
const kFrameCountSlack = 2;
const kHiddenMs = 1500;
// A frame of over a second pauses the game whatever the page does (the App's stall); the App hands
// its scenes at most 250 ms of a frame. The game's clock has the page away for a time between the
// two, so that a game that had not read the hiding before it would play a whole 250 ms frame of
// it, with the key held before: some 100 pixels of the cannon's 0.4 a millisecond (0.2 units).
const kAwayMs = 600;
// While Right is held before the hiding, the game's clock runs at a tenth of its pace, so that
// however long the hiding takes on a busy machine, the cannon stays clear of the right wall.
const kHeldClockRate = 0.1;
// The cannon, dimmed under the pause screen, on its row.
const kCannonMinPixels = 100;
// A busy machine's frames, and its hidden page's timers, which Chromium runs once a second.
const kFramesTimeoutMs = 30000;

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
  // The page's WebGL context, for a test that reads back what it drew.
  const getContext = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (...args) {
    const context = getContext.apply(this, args);
    if (context && /webgl/.test(args[0]) && !window.morbleckWebGL) {
      window.morbleckWebGL = context;
    }
    return context;
  };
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
  await game.evaluateOnNewDocument(countAudio);
  await game.evaluateOnNewDocument(slowableClock);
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
async function withGameHidden(whileHidden, other = null) {
  const front = other || await served.browser.newPage();
  try {
    await front.bringToFront();
    assert.ok(await waitFor(() => game.evaluate(() => document.hidden), kFramesTimeoutMs),
              'the page did not become hidden');
    await whileHidden();
  } finally {
    await game.bringToFront();
    await front.close();
  }
}

async function gameFramesToCome(count, timeoutMs = kFramesTimeoutMs) {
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
    // The game's frame after the hiding takes up the page's event for it; the page's SDL keeps
    // the events that it has not yet handed to the game in SDL.events.
    assert.ok(await waitFor(() => game.evaluate(() => SDL.events.length === 0), kFramesTimeoutMs),
              'the game stopped before it read the page\'s hiding');
    await takeCounts(game);
    await sleep(kHiddenMs);
    assert.equal((await takeCounts(game)).clears, 0,
                 `game frames while the page was hidden for ${kHiddenMs} ms`);
  });
  assert.ok(await gameFramesToCome(10), 'no game frames after the page was shown again');
});

// Installed in the game's page: after each frame that the game draws, the middle of what is on
// the cannon's row (read back from the WebGL canvas in the task that drew it, the frame that the
// hiding wakes included), with the game's clock and whether the page was hidden. The hiding puts
// the game's clock back to its own pace; the return puts it `awayMs` after the last frame drawn,
// where it stays until the game's next frame has read it.
function watchCannonAcrossHiding(awayMs, row, canvasHeight) {
  const test = window.morbleckTest;
  const gl = window.morbleckWebGL;
  const pixels = new Uint8Array(row.width * row.height * 4);
  // The middle of what is brighter than half-way from the row's darkest to its brightest pixel,
  // as the pause screen's shade dims all of it alike.
  const cannonX = () => {
    gl.readPixels(row.x, canvasHeight - row.y - row.height, row.width, row.height, gl.RGBA,
                  gl.UNSIGNED_BYTE, pixels);
    let darkest = Infinity;
    let brightest = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      const value = pixels[i] + pixels[i + 1] + pixels[i + 2];
      darkest = Math.min(darkest, value);
      brightest = Math.max(brightest, value);
    }
    let sum = 0;
    let count = 0;
    for (let i = 0; i < pixels.length; i += 4) {
      if (2 * (pixels[i] + pixels[i + 1] + pixels[i + 2]) > darkest + brightest) {
        sum += (i / 4) % row.width;
        count += 1;
      }
    }
    return count > 0 ? row.x + sum / count : null;
  };
  const record = { frames: [], shown: false, armed: false };
  test.hiding = record;
  let clears = 0;
  let clearsRead = 0;
  let holding = false;
  for (const context of [WebGLRenderingContext, WebGL2RenderingContext]) {
    const clear = context.prototype.clear;
    context.prototype.clear = function (...args) {
      clears += 1;
      if (holding) {
        holding = false;
        test.clockRate = 1;
      }
      return clear.apply(this, args);
    };
  }
  const afterFrame = () => {
    if (clears === clearsRead) {
      return;
    }
    clearsRead = clears;
    record.frames.push({ clock: Date.now(), hidden: document.hidden, shown: record.shown,
                         x: cannonX() });
  };
  const animationFrame = window.requestAnimationFrame.bind(window);
  window.requestAnimationFrame = (callback) => animationFrame((time) => {
    callback(time);
    afterFrame();
  });
  // Before the game's own listener on the document, and after it.
  window.addEventListener('visibilitychange', () => {
    if (!record.armed) {
      return;
    }
    if (document.hidden) {
      test.clockRate = 1;
      return;
    }
    record.shown = true;
    const last = record.frames[record.frames.length - 1];
    test.clockRate = 0;
    test.advanceClock(last.clock + awayMs - Date.now());
    holding = true;
  }, true);
  window.addEventListener('visibilitychange', () => {
    if (document.hidden) {
      afterFrame();
    }
  });
}

// With the pause: the game reads the hiding in the frame after it, and is paused before the long
// frame after the return, so that the time away moves nothing.
test('back on a page that was hidden, the game is paused where it was: a cannon held right ' +
     'has not moved', async () => {
  const cannonRow = toPixels({ x: 2, y: kCannon.y, width: 316, height: kCannon.height });
  await game.evaluate(watchCannonAcrossHiding, kAwayMs, cannonRow, kCanvasHeight);
  // The tab that will hide the game's, opened first: it may hide the game's as it opens.
  const other = await served.browser.newPage();
  await game.bringToFront();
  assert.ok(await waitFor(() => game.evaluate(() => !document.hidden), kFramesTimeoutMs),
            'the page is hidden');
  assert.ok(await holdKeyUntil(game, 'KeyP', async () => !pauseShown(await canvasPicture(game)),
                               5000), 'P did not go on');
  await game.evaluate((rate) => { window.morbleckTest.clockRate = rate; }, kHeldClockRate);
  const framesSoFar = () => game.evaluate(() => window.morbleckTest.hiding.frames.length);
  const heldFrom = await framesSoFar();
  await game.keyboard.down('ArrowRight');
  // Held until the cannon has moved in two frames.
  const moving = await waitFor(() => game.evaluate((from) => {
    const frames = window.morbleckTest.hiding.frames.slice(from);
    let moves = 0;
    for (let i = 1; i < frames.length; ++i) {
      moves += frames[i].x > frames[i - 1].x ? 1 : 0;
    }
    return moves >= 2;
  }, heldFrom), kFramesTimeoutMs);
  assert.ok(moving, 'Right did not move the cannon');
  await game.evaluate(() => { window.morbleckTest.hiding.armed = true; });
  await withGameHidden(async () => {
    await game.keyboard.up('ArrowRight');
    // The frame that the hiding wakes, if the page wakes the game; shown again after the
    // deadline if not, the cannon says what the game did with the time away.
    await waitFor(() => game.evaluate(
      () => window.morbleckTest.hiding.frames.some((frame) => frame.hidden)), kFramesTimeoutMs);
  }, other);
  const picture = await waitFor(async () => {
    const shown = await canvasPicture(game);
    return pauseShown(shown) ? shown : null;
  }, kFramesTimeoutMs);
  assert.ok(picture, 'the game is not paused after the page was hidden');
  const cannonPixels = picture.count(cannonRow, ([r, g, b]) => r + g + b > 0).matching;
  assert.ok(cannonPixels >= kCannonMinPixels,
            `the cannon left the screen while the page was hidden (${cannonPixels} pixels on ` +
            'its row)');

  // The cannon's pace while held, as measured, and what the frame after the return would have
  // moved it had the game still held Right then: half of that is allowed for the reading.
  const frames = await game.evaluate((from) => window.morbleckTest.hiding.frames.slice(from),
                                     heldFrom);
  const back = frames.findIndex((frame) => frame.shown);
  assert.ok(back > 0, 'no frame drawn after the page was shown again');
  const before = frames[back - 1];
  const after = frames[back];
  const held = frames.slice(0, back).filter((frame) => !frame.hidden);
  const pace = (held[held.length - 1].x - held[0].x) /
               (held[held.length - 1].clock - held[0].clock);
  const awayFrameMs = Math.min(after.clock - before.clock, kLongestSceneFrameMs);
  const allowed = (pace * awayFrameMs) / 2;
  const detail = `the cannon at x ${before.x} in the last frame before the return, ${after.x} in ` +
                 `the first after it, ${after.clock - before.clock} ms later by the game's ` +
                 `clock; held, it moved ${pace.toFixed(3)} pixels a millisecond; allowed ` +
                 `${allowed.toFixed(1)} pixels`;
  console.log(detail);
  assert.ok(after.clock - before.clock < kStallMs,
            `the game's clock had the page away for a stall: ${detail}`);
  assert.ok(pace > 0, `the cannon did not move while Right was held: ${detail}`);
  assert.ok(Math.abs(after.x - before.x) <= allowed, detail);
});

test('the console and the network reported no errors', () => {
  assert.deepEqual(problems, []);
});
