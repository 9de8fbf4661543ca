// The browser build of Morbleck played in Debian's headless Chromium through Puppeteer with a
// keyboard and a mouse: the page is served on 127.0.0.1 as a player would get it, and its canvas
// is read back from screenshots. Each test opens the game in a tab of its own, so that one
// failure does not carry over into the next test.
//
// Environment (set by CTest, see WebTests.cmake):
//   MORBLECK_WEB_PAGE_DIR      the built page: morbleck.html, .js, .wasm, .data
//   MORBLECK_NATIVE_TITLE_DIR  the desktop game's title screen: title-1.png, title-2.png
//   MORBLECK_WEB_SHOTS         where screenshots of the page are kept
//   MORBLECK_CHROMIUM          the browser (default /usr/bin/chromium)
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  gameTookUpKeys,
  holdKeyUntil,
  kPollMs,
  openGame,
  requiredDirectory,
  runGameClock,
  serveToBrowser,
  sleep,
  stepUntilShown,
  stopGameClock,
  waitFor,
} from './browser.mjs';
import { engine, launchBrowser, skipReason } from './engines.mjs';
import {
  Picture,
  canvasPicture,
  cannonCentreX,
  isBlack,
  isWhite,
  kCanvasHeight,
  kCanvasWidth,
  missingFromPlayField,
  pauseShown,
  shotCentreY,
  titlePictureShown,
} from './screen.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');
const nativeTitleDir = requiredDirectory('MORBLECK_NATIVE_TITLE_DIR');
const shotsDir = process.env.MORBLECK_WEB_SHOTS || path.join(os.tmpdir(), 'morbleck-web-shots');

// Room for the canvas at twice its size in full screen.
const kViewport = { width: 1300, height: 1000 };
// Frames of 16 ms, each looked at, within which a held Space's shot shows and then rises, and
// held Right moves the cannon 8 pixels: many times what either takes.
const kShotFrames = 30;
const kMoveFrames = 60;
// How long a key, a click or a new size may take to show on a busy machine.
const kInputTimeoutMs = 30000;

const served = serveToBrowser(pageDir);

function keep(name, picture) {
  fs.mkdirSync(shotsDir, { recursive: true });
  picture.savePng(path.join(shotsDir, `${name}.png`));
}

// A tab of its own with the game running on the desktop's viewport; `problems` collects what the
// console and the network said that a player should never see.
async function openDesktopGame(problems) {
  return openGame(served.browser, served.pageUrl, problems, (page) => page.setViewport(kViewport));
}

// Starts a game with Space; throws naming what the play field lacks.
async function startGame(page) {
  let missing = [];
  const started = await holdKeyUntil(page, 'Space', async () => {
    const picture = await canvasPicture(page);
    missing = missingFromPlayField(picture);
    return missing.length === 0 ? picture : null;
  });
  assert.ok(started, `Space did not start a game; missing from the play field: ${missing}`);
  return started;
}

// Alt+Enter, held until the page's full-screen state has changed.
async function pressAltEnter(page, fullscreen) {
  await page.keyboard.down('Alt');
  await page.keyboard.down('Enter');
  await page.waitForFunction((want) => (document.fullscreenElement !== null) === want,
                             { timeout: kInputTimeoutMs, polling: kPollMs }, fullscreen)
    .catch(() => {});
  await page.keyboard.up('Enter');
  await page.keyboard.up('Alt');
}

function audioState(page) {
  return page.evaluate(() => ({
    contexts: window.morbleckTest.contexts.map((context) => context.state),
    soundsStarted: window.morbleckTest.soundsStarted,
  }));
}

// Makes the page taller than the window, so that a key that scrolled it would show, and records
// for every key press whether its default action (the scrolling) was prevented.
function watchScrolling() {
  document.body.style.minHeight = '4000px';
  window.morbleckTest.keysLetThrough = [];
  window.addEventListener('keydown', (event) => {
    if (!event.defaultPrevented) {
      window.morbleckTest.keysLetThrough.push(event.code);
    }
  });
}

async function scrolling(page) {
  return page.evaluate(() => ({ scrollY: window.scrollY,
                                keysLetThrough: window.morbleckTest.keysLetThrough }));
}

// Runs `body` on a fresh tab of the game; the tab closes whatever happens, and whatever the
// console and the network reported fails the test afterwards.
async function withGame(body) {
  const problems = [];
  const page = await openDesktopGame(problems);
  try {
    await body(page);
  } finally {
    await page.close();
  }
  assert.deepEqual(problems, [], 'the console and the network reported problems');
}

// Firefox and WebKitGTK draw WebGL with Mesa, whose shaders round a blended colour one level
// away from the desktop's fixed-function drawing in places; Chromium's SwiftShader matches it.
const kTitleTolerance = engine === 'chromium' ? 0 : 1;

test('the title screen is the desktop game\'s, pixel for pixel, border included', async (t) => {
  const natives = ['title-1.png', 'title-2.png'].map(
    (name) => Picture.fromFile(path.join(nativeTitleDir, name)));
  const problems = [];
  const started = Date.now();
  const page = await openGame(served.browser, served.pageUrl, problems, (p) => p.setViewport(kViewport));
  // The title blinks its strip: the page must show one of the desktop's two pictures exactly.
  let last = null;
  const matched = await waitFor(async () => {
    last = await canvasPicture(page);
    return natives.some((native) => native.countDifferent(last, kTitleTolerance) === 0);
  }, 15000);
  const loadMs = Date.now() - started;
  await page.close();
  keep('title', last);
  assert.ok(matched, 'no screenshot of the canvas matched the desktop title screen; the nearest ' +
            `differs in ${Math.min(...natives.map((n) => n.countDifferent(last, kTitleTolerance)))} ` +
            'pixels ' +
            `(kept in ${shotsDir}/title.png)`);
  assert.deepEqual(problems, []);
  // A figure for the record, not a condition: it depends on the machine and its load.
  const figure = `from navigation to the title: ${loadMs} ms (screenshots every ${kPollMs} ms)`;
  t.diagnostic(figure);
  fs.writeFileSync(path.join(shotsDir, 'load-time.txt'), `${figure}\n`);
});

test('the page: name, keys, a crisp canvas with the focus and a name, no loading bar left',
     () => withGame(async (page) => {
  assert.equal(await page.title(), 'Morbleck');
  const layout = await page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return {
      width: box.width,
      height: box.height,
      centreX: box.left + box.width / 2,
      viewportCentreX: document.documentElement.clientWidth / 2,
      rendering: getComputedStyle(canvas).imageRendering,
      background: getComputedStyle(document.body).backgroundColor,
      focused: document.activeElement === canvas,
      loadingHidden: document.getElementById('loading').hidden,
      text: document.body.innerText,
      touchControlsShown: [...document.querySelectorAll('.touch-pad')].some(
        (pad) => getComputedStyle(pad).display !== 'none'),
      canvasName: canvas.getAttribute('aria-label'),
      progressName: document.getElementById('progress').getAttribute('aria-label'),
      endAnnounced: document.getElementById('ended').getAttribute('aria-live'),
    };
  });
  assert.equal(layout.width, kCanvasWidth);
  assert.equal(layout.height, kCanvasHeight);
  assert.ok(Math.abs(layout.centreX - layout.viewportCentreX) <= 1, 'the canvas is centred');
  assert.equal(layout.rendering, 'pixelated');
  assert.equal(layout.background, 'rgb(0, 0, 0)');
  assert.ok(layout.focused, 'the canvas has the focus once the game runs');
  assert.ok(layout.loadingHidden, 'the loading bar is gone once the game runs');
  assert.ok(!layout.touchControlsShown, 'no touch controls with a keyboard and a mouse');
  assert.match(layout.canvasName || '', /Morbleck/, 'the canvas has an accessible name');
  assert.ok(layout.progressName, 'the loading bar has a label');
  assert.ok(['polite', 'assertive'].includes(layout.endAnnounced), 'the end message is announced');
  for (const words of ['Morbleck', 'Left, Right', 'Left Shift', 'Alt+Enter', 'Escape']) {
    assert.ok(layout.text.includes(words), `the page names "${words}"`);
  }

  // A click anywhere on the page gives the focus back to the game. WebKit's click comes through
  // the X server, which may take a while on a busy machine to hand it to the page.
  await page.evaluate(() => document.activeElement.blur());
  await page.mouse.click(4, 4);
  assert.ok(await waitFor(() => page.evaluate(() => document.activeElement.id === 'canvas'),
                          kInputTimeoutMs),
            'a click gives the canvas the focus');
}));

// Watches the page's start from its first script on: counts the display's frames, notes the
// frame of the first WebGL draw, and when the loading screen goes, that frame again and how many
// of the canvas's pixels are drawn at that moment (read in the same task, before the browser
// shows or clears anything).
function watchLoadingScreen() {
  const start = window.morbleckTest.start = { frame: 0, firstDrawFrame: null, hidden: null };
  const countFrames = () => {
    start.frame += 1;
    requestAnimationFrame(countFrames);
  };
  requestAnimationFrame(countFrames);
  for (const name of ['drawArrays', 'drawElements']) {
    const draw = WebGLRenderingContext.prototype[name];
    WebGLRenderingContext.prototype[name] = function (...args) {
      if (start.firstDrawFrame === null) {
        start.firstDrawFrame = start.frame;
      }
      return draw.apply(this, args);
    };
  }
  document.addEventListener('DOMContentLoaded', () => {
    const loading = document.getElementById('loading');
    new MutationObserver(() => {
      if (!loading.hidden || start.hidden !== null) {
        return;
      }
      const canvas = document.getElementById('canvas');
      const copy = document.createElement('canvas');
      copy.width = canvas.width;
      copy.height = canvas.height;
      const context = copy.getContext('2d');
      context.drawImage(canvas, 0, 0);
      const pixels = context.getImageData(0, 0, copy.width, copy.height).data;
      let drawn = 0;
      for (let i = 0; i < pixels.length; i += 4) {
        drawn += pixels[i] + pixels[i + 1] + pixels[i + 2] > 0 ? 1 : 0;
      }
      start.hidden = { frame: start.frame, drawnPixels: drawn };
    }).observe(loading, { attributes: true });
  });
}

// Emscripten's "" status, once the game runs, can come a display frame before its first drawing
// (in Firefox and WebKit at times): a loading screen taken away then shows a blank canvas.
test('the loading screen goes in the display frame that shows the game\'s first picture',
     async () => {
  const problems = [];
  const page = await openGame(served.browser, served.pageUrl, problems, async (tab) => {
    await tab.setViewport(kViewport);
    await tab.evaluateOnNewDocument(watchLoadingScreen);
  });
  try {
    const start = await page.evaluate(() => window.morbleckTest.start);
    assert.ok(start.hidden, 'the loading screen went');
    // The title's picture, text and border: thousands of pixels; a blank canvas has none.
    assert.ok(start.hidden.drawnPixels > 5000,
              `the canvas held ${start.hidden.drawnPixels} drawn pixels as the loading screen went`);
    assert.equal(start.hidden.frame, start.firstDrawFrame,
                 'the loading screen went in the display frame of the game\'s first drawing');
  } finally {
    await page.close();
  }
  assert.deepEqual(problems, [], 'the console and the network reported problems');
});

test('Space starts a game with sound, fires a white shot that rises; keys never scroll',
     () => withGame(async (page) => {
  await page.evaluate(watchScrolling);
  assert.equal((await audioState(page)).contexts.length, 0, 'no audio before the first game');
  keep('play', await startGame(page));
  assert.deepEqual(await scrolling(page), { scrollY: 0, keysLetThrough: [] });

  // The alien's march plays a sound at each step.
  const audio = await waitFor(async () => {
    const current = await audioState(page);
    return current.contexts.length > 0 && current.contexts.every((s) => s === 'running') &&
           current.soundsStarted > 0 ? current : null;
  }, kInputTimeoutMs);
  assert.ok(audio, `the audio context did not run after the first key press: ` +
            JSON.stringify(await audioState(page)));

  // A shot crosses the screen in about 0.6 s, faster than a busy machine takes screenshots:
  // the game's clock stands still while each frame is looked at, until two frames have shown
  // the shot rise.
  await stopGameClock(page);
  const soundsBefore = (await audioState(page)).soundsStarted;
  await page.keyboard.down('Space');
  const first = await stepUntilShown(
    page, (picture) => (shotCentreY(picture) !== null ? picture : null), kShotFrames);
  await page.keyboard.up('Space');
  assert.ok(first, `Space fired no white shot in the cannon's column in ${kShotFrames} frames`);
  keep('shot', first);
  const firstY = shotCentreY(first);
  const later = await stepUntilShown(page, (picture) => {
    const y = shotCentreY(picture);
    return y !== null && y < firstY ? y : null;
  }, kShotFrames);
  await runGameClock(page);
  assert.ok(later, `the shot at y ${firstY} did not rise`);
  // Pure white: untextured quads are drawn without a texture, not with a black one.
  assert.ok(isWhite(first.at(160 * 2 - 1, Math.round(firstY))), 'the shot is white');
  assert.ok((await audioState(page)).soundsStarted > soundsBefore, 'the shot sound started');

  // Nor may the other keys that scroll a page, nor the key that brings the focus back to the
  // game from elsewhere on the page.
  for (const key of ['ArrowDown', 'ArrowUp', 'Enter', 'Space']) {
    await page.keyboard.press(key);
  }
  await page.evaluate(() => document.activeElement.blur());
  await page.keyboard.press('ArrowDown');
  await gameTookUpKeys(page, 'keyup ArrowDown');
  assert.deepEqual(await scrolling(page), { scrollY: 0, keysLetThrough: [] });
  assert.ok(await page.evaluate(() => document.activeElement.id === 'canvas'),
            'a key gives the canvas the focus');
  // The canvas lost the focus, so the game paused; P goes on. P counts only once the pause is
  // on the screen: pressed in the frame that pauses, it is spent on that pause.
  assert.ok(await waitFor(async () => pauseShown(await canvasPicture(page)), kInputTimeoutMs),
            'the game did not pause when the canvas lost the focus');
  assert.ok(await holdKeyUntil(page, 'KeyP', async () => !pauseShown(await canvasPicture(page))),
            'P did not go on after the canvas lost the focus');
}));

test('Right moves the cannon', () => withGame(async (page) => {
  await startGame(page);
  // The game's clock stands still while each frame is looked at, so that the cannon is seen
  // before it crosses the part of its row that is read.
  await stopGameClock(page);
  const startX = cannonCentreX(await canvasPicture(page));
  assert.notEqual(startX, null, 'no cannon on its row');
  await page.keyboard.down('ArrowRight');
  const moved = await stepUntilShown(page, (picture) => {
    const x = cannonCentreX(picture);
    return x !== null && x > startX + 8 ? x : null;
  }, kMoveFrames);
  await page.keyboard.up('ArrowRight');
  await runGameClock(page);
  assert.ok(moved, `the cannon stayed at x ${startX} for ${kMoveFrames} frames of Right`);
}));

test('Alt+Enter shows the game full screen at a whole scale, and back; never a blank canvas',
     () => withGame(async (page) => {
  await startGame(page);
  const canvasBox = () => page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return { fullscreen: document.fullscreenElement !== null &&
                         document.fullscreenElement.contains(canvas),
             left: box.left, top: box.top, width: box.width, height: box.height };
  });
  await pressAltEnter(page, true);
  // 1300 x 1000 holds the canvas twice: 1280 x 960, centred. Headless Chromium's full screen is
  // its window; Firefox's and WebKit's is the (virtual) screen, which holds what it holds.
  let fullBox = { fullscreen: true, left: 10, top: 20, width: 1280, height: 960 };
  if (engine !== 'chromium') {
    // The window grows to the screen in steps: its size once it has stayed for half a second.
    const windowSize = () => page.evaluate(() => document.fullscreenElement !== null &&
                                           `${window.innerWidth}x${window.innerHeight}`);
    let size = null;
    await waitFor(async () => {
      const before = await windowSize();
      await sleep(500);
      size = await windowSize();
      return before && before === size;
    }, kInputTimeoutMs);
    const [width, height] = String(size).split('x').map(Number);
    const fit = Math.floor(Math.min(width / 320, height / 240));
    fullBox = { fullscreen: true, left: (width - 320 * fit) / 2, top: (height - 240 * fit) / 2,
                width: 320 * fit, height: 240 * fit };
  }
  const full = await waitFor(async () => {
    const box = await canvasBox();
    return box.fullscreen && box.width === fullBox.width ? box : null;
  }, kInputTimeoutMs);
  assert.deepEqual(full || (await canvasBox()), fullBox);

  // Every logical unit is now a square of whole pixels (4 x 4 in Chromium): the bunkers are
  // there, the border is white and a unit wide along the canvas's edges, and the margins around
  // the canvas are black. The first frames at the new size may still be on their way.
  // WebKitGTK's screenshot in full screen can be of the (virtual) monitor rather than of the
  // window's size that the page reads: there the canvas is looked for at the largest whole scale
  // that the screenshot holds.
  const boxIn = (screen) => {
    if (engine !== 'webkit') {
      return fullBox;
    }
    const fit = Math.floor(Math.min(screen.width / 320, screen.height / 240));
    return { left: (screen.width - 320 * fit) / 2, top: (screen.height - 240 * fit) / 2,
             width: 320 * fit, height: 240 * fit };
  };
  const want = { firstBunkerDrawn: true, topBorderWhiteRows: 0, colouredLeftOfCanvas: 0 };
  const fullScreenChecks = (screen) => {
    const box = boxIn(screen);
    const { width, height } = box;
    const unit = width / 320;
    want.topBorderWhiteRows = unit;
    const scaled = new Picture({ width, height, data: Buffer.alloc(width * height * 4) });
    for (let y = 0; y < height; ++y) {
      const from = ((y + box.top) * screen.width + box.left) * 4;
      screen.data.copy(scaled.data, y * width * 4, from, from + width * 4);
    }
    return {
      firstBunkerDrawn: scaled.nonBlackFraction(
        { x: 30 * unit, y: 198 * unit, width: 32 * unit, height: 26 * unit }) > 0.02,
      topBorderWhiteRows: scaled.count({ x: 100, y: 0, width: width - 200, height: unit },
                                       isWhite).matching / (width - 200),
      colouredLeftOfCanvas: screen.count({ x: 0, y: 0, width: box.left, height: screen.height },
                                         (c) => !isBlack(c)).matching,
    };
  };
  let seen = null;
  let screen = null;
  await waitFor(async () => {
    screen = Picture.fromPng(Buffer.from(await page.screenshot()));
    seen = fullScreenChecks(screen);
    return JSON.stringify(seen) === JSON.stringify(want);
  }, kInputTimeoutMs);
  keep('fullscreen', screen);
  assert.deepEqual(seen, want, `full screen as seen (kept in ${shotsDir}/fullscreen.png)`);

  await pressAltEnter(page, false);
  const back = await waitFor(async () => {
    const box = await canvasBox();
    return !box.fullscreen && box.width === kCanvasWidth ? box : null;
  }, kInputTimeoutMs);
  assert.deepEqual({ ...(back || (await canvasBox())), left: 0, top: 0 },
                   { fullscreen: false, left: 0, top: 0, width: kCanvasWidth,
                     height: kCanvasHeight });
  const picture = await waitFor(async () => {
    const shot = await canvasPicture(page);
    return missingFromPlayField(shot).length === 0 ? shot : null;
  }, kInputTimeoutMs);
  assert.ok(picture, 'the play field is not shown after full screen');
}));

// At 125 % to 200 % display scaling the canvas still shows each unit of the game's 320 x 240
// screen as a whole number of the display's pixels: the largest that fits in the page's
// 640 x 480, or in the screen in full screen (a 1080p screen at 150 % holds 4, where a scale
// counted in CSS pixels would give 2).
const kDisplayScales = [
  { ratio: 1.25, fullscreen: false, viewport: { width: 1300, height: 1000 }, pixelsPerUnit: 2 },
  { ratio: 1.5, fullscreen: false, viewport: { width: 1300, height: 1000 }, pixelsPerUnit: 3 },
  { ratio: 2, fullscreen: false, viewport: { width: 1300, height: 1000 }, pixelsPerUnit: 4 },
  { ratio: 1.5, fullscreen: true, viewport: { width: 1280, height: 720 }, pixelsPerUnit: 4 },
];

// The rows along the top of the canvas, from its first to its third unit's, in a screenshot in
// the display's pixels: "w" for a row that is white from the border's 60th unit to its 220th
// (the title's text at the top right left out), "k" for one that is black there, "g" for any
// other. `box` is the canvas's place in the screenshot.
function topRows(screen, box, pixelsPerUnit) {
  let rows = '';
  const left = Math.round(box.left + 60 * pixelsPerUnit);
  const width = Math.round(160 * pixelsPerUnit);
  for (let i = 0; i < 3 * pixelsPerUnit; ++i) {
    const row = { x: left, y: Math.round(box.top) + i, width, height: 1 };
    const white = screen.count(row, isWhite).matching;
    rows += white === width ? 'w' : screen.count(row, isBlack).matching === width ? 'k' : 'g';
  }
  return rows;
}

// In WebKitGTK the display scale is GTK's (GDK_SCALE), a whole number, and the whole browser's:
// the rows at a whole scale run in a MiniBrowser of their own started at it.
const kWebKitScaleSkip = 'GTK sets whole display scales only (GDK_SCALE)';

test('at any display scale, a whole number of the display\'s pixels to each unit', async (t) => {
  const scaledBrowsers = new Map();
  const browserAt = async (ratio) => {
    if (engine !== 'webkit') {
      return served.browser;
    }
    if (!scaledBrowsers.has(ratio)) {
      scaledBrowsers.set(ratio, await launchBrowser({ displayScale: ratio }));
    }
    return scaledBrowsers.get(ratio).browser;
  };
  try {
    for (const scale of kDisplayScales) {
      const what = `${scale.ratio * 100} %${scale.fullscreen ? ', full screen' : ''}`;
      const skip = Number.isInteger(scale.ratio) && !scale.fullscreen ? undefined
        : skipReason({ webkit: kWebKitScaleSkip });
      await t.test(what, { skip },
                   async () => checkDisplayScale(await browserAt(scale.ratio), scale, what));
    }
  } finally {
    for (const { close } of scaledBrowsers.values()) {
      await close();
    }
  }
});

async function checkDisplayScale(browser, scale, what) {
  const problems = [];
  const page = await openGame(browser, served.pageUrl, problems, (p) => p.setViewport({
    ...scale.viewport, deviceScaleFactor: scale.ratio }));
  try {
    if (scale.fullscreen) {
      await pressAltEnter(page, true);
    }
    const canvasBox = () => page.evaluate(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      const ratio = window.devicePixelRatio;
      return { left: box.left * ratio, top: box.top * ratio, width: box.width * ratio,
               height: box.height * ratio, ratio };
    });
    const pixelsPerUnit = (box) => ({ wide: box.width / 320, high: box.height / 240 });
    const seen = await waitFor(async () => {
      const now = pixelsPerUnit(await canvasBox());
      return Math.abs(now.wide - scale.pixelsPerUnit) < 0.01 &&
             Math.abs(now.high - scale.pixelsPerUnit) < 0.01 ? now : null;
    }, kInputTimeoutMs);
    assert.ok(seen, `${what}: ${JSON.stringify(pixelsPerUnit(await canvasBox()))} device ` +
              `pixels a unit, not ${scale.pixelsPerUnit}`);

    // And the display shows each unit as that many of its pixels, none blended with the next:
    // the border's rows white, the rows below it black. The first frames at the new size may
    // still be on their way.
    const box = await canvasBox();
    assert.equal(box.ratio, scale.ratio, `${what}: the page's devicePixelRatio`);
    const want = 'w'.repeat(scale.pixelsPerUnit) + 'k'.repeat(2 * scale.pixelsPerUnit);
    let rows = null;
    let screen = null;
    await waitFor(async () => {
      screen = Picture.fromPng(Buffer.from(await page.screenshot()));
      rows = topRows(screen, box, scale.pixelsPerUnit);
      return rows === want;
    }, kInputTimeoutMs);
    const name = `display-scale-${scale.ratio * 100}${scale.fullscreen ? '-fullscreen' : ''}`;
    keep(name, screen);
    assert.equal(rows, want, `${what}: the canvas's top rows, white (w), black (k) or neither ` +
                 `(g), in the display's pixels (kept in ${shotsDir}/${name}.png)`);
    // Whatever the page lays over the canvas to show it, a tap or a click on the game is the
    // canvas's.
    assert.ok(await page.evaluate(() => {
      const box = document.getElementById('canvas').getBoundingClientRect();
      return document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2).id ===
             'canvas';
    }), `${what}: the game's canvas is not what a tap on it reaches`);
  } finally {
    await page.close();
  }
  assert.deepEqual(problems, [], what);
}

test('Escape ends the game; the page says so and offers to play again',
     () => withGame(async (page) => {
  await holdKeyUntil(page, 'Escape', () => page.evaluate(
    () => !document.getElementById('ended').hidden), kInputTimeoutMs);
  const end = await page.evaluate(() => ({
    shown: !document.getElementById('ended').hidden,
    canvasShown: !document.getElementById('canvas').hidden,
    text: document.getElementById('ended').innerText,
  }));
  assert.ok(end.shown, 'no end message after Escape');
  assert.ok(!end.canvasShown, 'the last frame is still shown');
  assert.match(end.text, /The game has ended\./);
  assert.match(end.text, /Play again/);

  // Playing again reloads the page and its title screen.
  await Promise.all([page.waitForNavigation(), page.click('#play-again')]);
  const title = await waitFor(async () => titlePictureShown(await canvasPicture(page)), 15000);
  assert.ok(title, 'no title screen after Play again');
}));

test('a game that stops with an error says why on the page', async () => {
  // The title image goes missing between loading and the game's start, as a damaged file
  // would; the game's own message must reach the page, and no frozen frame stay behind.
  const failing = await served.browser.newPage();
  await failing.evaluateOnNewDocument(() => {
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get() { return module; },
      set(value) {
        module = value;
        module.onRuntimeInitialized = () => {
          delete module.preloadedImages['/data/img/title.png'];
        };
      },
    });
  });
  await failing.goto(served.pageUrl);
  const text = await waitFor(() => failing.evaluate(() => {
    const ended = document.getElementById('ended');
    return !ended.hidden && document.getElementById('canvas').hidden ? ended.innerText : null;
  }), 15000);
  await failing.close();
  assert.match(text || '(no end message)',
               /The game stopped: \.\/data\/img\/title\.png missing or corrupt\./);
});
