// The browser build of Morbleck played in Debian's headless Chromium through Puppeteer: the page
// is served on 127.0.0.1 as a player would get it, and its canvas is read back from screenshots.
//
// Environment (set by CTest, see WebTests.cmake):
//   MORBLECK_WEB_PAGE_DIR      the built page: morbleck.html, .js, .wasm, .data
//   MORBLECK_NATIVE_TITLE_DIR  the desktop game's title screen: title-1.png, title-2.png
//   MORBLECK_WEB_SHOTS         where screenshots of the page are kept
//   MORBLECK_CHROMIUM          the browser (default /usr/bin/chromium)
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  countAudio,
  kPollMs,
  launchChromium,
  requiredDirectory,
  serve,
  sleep,
  waitFor,
  watchProblems,
} from './browser.mjs';
import {
  Picture,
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

let server;
let browser;
let closeChromium;
let page;
let pageUrl;
// Everything the console and the network said that a player should never see.
const problems = [];

async function canvasPicture() {
  const canvas = await page.$('#canvas');
  return Picture.fromPng(Buffer.from(await canvas.screenshot()));
}

function keep(name, picture) {
  fs.mkdirSync(shotsDir, { recursive: true });
  picture.savePng(path.join(shotsDir, `${name}.png`));
}

// The game reads held keys once per frame, so a press must last at least a frame to be seen:
// holds `key` until `condition` holds, then lets it go.
async function holdKeyUntil(key, condition, timeoutMs = 3000) {
  await page.keyboard.down(key);
  const met = await waitFor(condition, timeoutMs);
  await page.keyboard.up(key);
  return met;
}

async function pressAltEnter() {
  await page.keyboard.down('Alt');
  await page.keyboard.down('Enter');
  await sleep(100);
  await page.keyboard.up('Enter');
  await page.keyboard.up('Alt');
}

function audioState() {
  return page.evaluate(() => ({
    contexts: window.morbleckTest.contexts.map((context) => context.state),
    soundsStarted: window.morbleckTest.soundsStarted,
  }));
}

before(async () => {
  ({ child: server, base: pageUrl } = await serve(pageDir));
  pageUrl += 'morbleck.html';
  ({ browser, close: closeChromium } = await launchChromium());
  page = await browser.newPage();
  watchProblems(page, problems);
  await page.evaluateOnNewDocument(countAudio);
  await page.setViewport(kViewport);
});

after(async () => {
  if (closeChromium) {
    await closeChromium();
  }
  if (server) {
    server.kill();
  }
});

test('the title screen is the desktop game\'s, pixel for pixel, border included', async (t) => {
  const natives = ['title-1.png', 'title-2.png'].map(
    (name) => Picture.fromFile(path.join(nativeTitleDir, name)));
  const started = Date.now();
  await page.goto(pageUrl);
  // The title blinks its strip: the page must show one of the desktop's two pictures exactly.
  let last = null;
  const matched = await waitFor(async () => {
    last = await canvasPicture();
    return natives.some((native) => native.countDifferent(last) === 0);
  }, 15000);
  const loadMs = Date.now() - started;
  keep('title', last);
  assert.ok(matched, 'no screenshot of the canvas matched the desktop title screen; the nearest ' +
            `differs in ${Math.min(...natives.map((n) => n.countDifferent(last)))} pixels ` +
            `(kept in ${shotsDir}/title.png)`);
  // A figure for the record, not a condition: it depends on the machine and its load.
  const figure = `from navigation to the title: ${loadMs} ms (screenshots every ${kPollMs} ms)`;
  t.diagnostic(figure);
  fs.writeFileSync(path.join(shotsDir, 'load-time.txt'), `${figure}\n`);
});

test('the page: name, keys, a crisp canvas with the focus, no loading bar left', async () => {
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
    };
  });
  assert.equal(layout.width, kCanvasWidth);
  assert.equal(layout.height, kCanvasHeight);
  assert.ok(Math.abs(layout.centreX - layout.viewportCentreX) <= 1, 'the canvas is centred');
  assert.equal(layout.rendering, 'pixelated');
  assert.equal(layout.background, 'rgb(0, 0, 0)');
  assert.ok(layout.focused, 'the canvas has the focus once the game runs');
  assert.ok(layout.loadingHidden, 'the loading bar is gone once the game runs');
  for (const words of ['Morbleck', 'Left, Right', 'Left Shift', 'Alt+Enter', 'Escape']) {
    assert.ok(layout.text.includes(words), `the page names "${words}"`);
  }

  // A click anywhere on the page gives the focus back to the game.
  await page.evaluate(() => document.activeElement.blur());
  await page.mouse.click(4, 4);
  assert.ok(await page.evaluate(() => document.activeElement.id === 'canvas'),
            'a click gives the canvas the focus');
});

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

async function scrolling() {
  return page.evaluate(() => ({ scrollY: window.scrollY,
                                keysLetThrough: window.morbleckTest.keysLetThrough }));
}

test('Space starts a game: bunkers, cannon, health bar and score, without scrolling', async () => {
  await page.evaluate(watchScrolling);
  const before = await audioState();
  assert.equal(before.contexts.length, 0, 'no audio before the first game');
  let missing = [];
  const started = await holdKeyUntil('Space', async () => {
    const picture = await canvasPicture();
    missing = missingFromPlayField(picture);
    return missing.length === 0 ? picture : null;
  });
  assert.ok(started, `the play field did not appear; missing: ${missing.join(', ')}`);
  keep('play', started);
  assert.deepEqual(await scrolling(), { scrollY: 0, keysLetThrough: [] });
});

test('the audio context runs after the first key press and the game\'s sounds start', async () => {
  // The alien's march plays a sound at each step.
  const state = await waitFor(async () => {
    const current = await audioState();
    return current.contexts.length > 0 && current.contexts.every((s) => s === 'running') &&
           current.soundsStarted > 0 ? current : null;
  }, 5000);
  assert.ok(state, `audio: ${JSON.stringify(await audioState())}`);
});

test('Space fires a white shot that rises', async () => {
  const soundsBefore = (await audioState()).soundsStarted;
  // A shot crosses the screen in about 0.6 s, and a capture can take a good part of that when
  // the machine is busy, so a shot may leave the screen before a second capture sees it: fire
  // again until two captures catch the same shot on its way up.
  let first = null;
  let firstY = null;
  let later = null;
  for (let attempt = 0; attempt < 5 && !later; ++attempt) {
    first = await holdKeyUntil('Space', async () => {
      const picture = await canvasPicture();
      return shotCentreY(picture) !== null ? picture : null;
    });
    assert.ok(first, 'no white shot in the cannon\'s column');
    firstY = shotCentreY(first);
    later = await waitFor(async () => {
      const y = shotCentreY(await canvasPicture());
      return y !== null && y < firstY ? y : null;
    }, 1500);
  }
  keep('shot', first);
  assert.ok(later, `the shot at y ${firstY} did not rise`);
  // Pure white: untextured quads are drawn without a texture, not with a black one.
  const x = 160 * 2 - 1;
  assert.ok(isWhite(first.at(x, Math.round(firstY))), 'the shot is white');
  const soundsAfter = (await audioState()).soundsStarted;
  assert.ok(soundsAfter > soundsBefore, 'the shot sound started');
  // Nor may the other keys that scroll a page, nor the key that brings the focus back to the
  // game from elsewhere on the page.
  for (const key of ['ArrowDown', 'ArrowUp', 'Enter', 'Space']) {
    await holdKeyUntil(key, async () => false, 100);
  }
  await page.evaluate(() => document.activeElement.blur());
  await holdKeyUntil('ArrowDown', async () => false, 100);
  assert.deepEqual(await scrolling(), { scrollY: 0, keysLetThrough: [] });
  assert.ok(await page.evaluate(() => document.activeElement.id === 'canvas'),
            'a key gives the canvas the focus');
  // The canvas lost the focus, so the game paused; P goes on.
  assert.ok(await holdKeyUntil('KeyP', async () => !pauseShown(await canvasPicture())));
});

test('Right moves the cannon', async () => {
  const startX = cannonCentreX(await canvasPicture());
  assert.notEqual(startX, null, 'no cannon on its row');
  const moved = await holdKeyUntil('ArrowRight', async () => {
    const x = cannonCentreX(await canvasPicture());
    return x !== null && x > startX + 8 ? x : null;
  });
  assert.ok(moved, `the cannon stayed at x ${startX}`);
});

test('Alt+Enter shows the game full screen at a whole scale, and back; never a blank canvas',
     async () => {
  const canvasBox = () => page.evaluate(() => {
    const canvas = document.getElementById('canvas');
    const box = canvas.getBoundingClientRect();
    return { fullscreen: document.fullscreenElement !== null &&
                         document.fullscreenElement.contains(canvas),
             left: box.left, top: box.top, width: box.width, height: box.height };
  });
  await pressAltEnter();
  // 1300 x 1000 holds the canvas twice: 1280 x 960, centred.
  const fullBox = { fullscreen: true, left: 10, top: 20, width: 1280, height: 960 };
  const full = await waitFor(async () => {
    const box = await canvasBox();
    return box.fullscreen && box.width === fullBox.width ? box : null;
  }, 3000);
  assert.deepEqual(full || (await canvasBox()), fullBox);
  await sleep(300);
  const screen = Picture.fromPng(Buffer.from(await page.screenshot()));
  keep('fullscreen', screen);
  // Every logical unit is now 4 x 4 pixels: the bunkers are there, the border is white and
  // 4 pixels wide along the canvas's edges, and the margins around the canvas are black.
  const scaled = new Picture({ width: 1280, height: 960, data: Buffer.alloc(1280 * 960 * 4) });
  for (let y = 0; y < 960; ++y) {
    screen.data.copy(scaled.data, y * 1280 * 4, ((y + 20) * 1300 + 10) * 4,
                     ((y + 20) * 1300 + 10 + 1280) * 4);
  }
  assert.ok(scaled.nonBlackFraction({ x: 30 * 4, y: 198 * 4, width: 32 * 4, height: 26 * 4 }) >
            0.02, 'the first bunker is drawn');
  assert.equal(scaled.count({ x: 100, y: 0, width: 1080, height: 4 }, isWhite).matching, 4320,
               'the top border is 4 white rows');
  assert.equal(screen.count({ x: 0, y: 0, width: 10, height: 1000 }, (c) => !isBlack(c)).matching,
               0, 'black to the left of the canvas');

  await pressAltEnter();
  const back = await waitFor(async () => {
    const box = await canvasBox();
    return !box.fullscreen && box.width === kCanvasWidth ? box : null;
  }, 3000);
  assert.deepEqual({ ...(back || (await canvasBox())), left: 0, top: 0 },
                   { fullscreen: false, left: 0, top: 0, width: kCanvasWidth,
                     height: kCanvasHeight });
  // The cannon has moved on from its start, where the play field check looks for it.
  const picture = await waitFor(async () => {
    const shot = await canvasPicture();
    return missingFromPlayField(shot).every((part) => part === 'cannon') ? shot : null;
  }, 3000);
  assert.ok(picture, 'the play field is not shown after full screen');
});

test('Escape ends the game; the page says so and offers to play again', async () => {
  await holdKeyUntil('Escape', () => page.evaluate(
    () => !document.getElementById('ended').hidden), 3000);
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
  const title = await waitFor(async () => titlePictureShown(await canvasPicture()), 15000);
  assert.ok(title, 'no title screen after Play again');
});

test('the console and the network reported no errors', () => {
  assert.deepEqual(problems, []);
});

test('a game that stops with an error says why on the page', async () => {
  // The title image goes missing between loading and the game's start, as a damaged file
  // would; the game's own message must reach the page, and no frozen frame stay behind.
  const failing = await browser.newPage();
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
  await failing.goto(pageUrl);
  const text = await waitFor(() => failing.evaluate(() => {
    const ended = document.getElementById('ended');
    return !ended.hidden && document.getElementById('canvas').hidden ? ended.innerText : null;
  }), 15000);
  await failing.close();
  assert.match(text || '(no end message)',
               /The game stopped: \.\/data\/img\/title\.png missing or corrupt\./);
});
