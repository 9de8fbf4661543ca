// The browser build on a phone's screen, emulated in Debian's headless Chromium (touch on, a
// mobile viewport at three device pixels to the CSS pixel), in landscape and in portrait: the
// canvas fits beside or above the on-screen controls, the controls play the game, two fingers
// work at once, sound starts after the first touch, and the page neither scrolls nor zooms; a tap
// on the game stands for Return, and a finger left on fire through a game's end keeps the score up.
// Environment: as page.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import {
  openGame,
  requiredDirectory,
  runGameClock,
  serveToBrowser,
  sleep,
  stepUntilShown,
  stopGameClock,
  waitFor,
} from './browser.mjs';
import {
  canvasPicture,
  cannonCentreX,
  missingFromPlayField,
  shotCentreY,
  titlePictureShown,
  toPixels,
} from './screen.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');
const shotsDir = process.env.MORBLECK_WEB_SHOTS || path.join(os.tmpdir(), 'morbleck-web-shots');

const kPhones = [
  { name: 'landscape', viewport: { width: 844, height: 390 } },
  { name: 'portrait', viewport: { width: 390, height: 844 } },
];
const kDevicePixelRatio = 3;
// The game's screen in units, and the smallest control a thumb can be trusted with.
const kUnits = { width: 320, height: 240 };
const kMinControlPx = 48;
// Frames of 16 ms, each looked at, within which a shot shows or the cannon moves 16 pixels:
// many times what either takes.
const kStepFrames = 60;
// How long what a touch does may take to show on a busy machine.
const kShownTimeoutMs = 30000;

const served = serveToBrowser(pageDir);

// Boxes of the canvas, its screen, the controls and the page, in CSS pixels.
function layout() {
  const box = (element) => {
    const r = element.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width,
             height: r.height };
  };
  const scroller = document.scrollingElement;
  return {
    canvas: box(document.getElementById('canvas')),
    screen: box(document.getElementById('screen')),
    controls: [...document.querySelectorAll('.touch-pad button')].map(
      (button) => ({ name: button.getAttribute('aria-label'), ...box(button) })),
    viewport: { width: window.innerWidth, height: window.innerHeight },
    scrollSize: { width: scroller.scrollWidth, height: scroller.scrollHeight },
    rendering: getComputedStyle(document.getElementById('canvas')).imageRendering,
  };
}

function overlaps(a, b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

for (const phone of kPhones) {
  test(`a phone in ${phone.name}: the canvas fits, the controls play, the page holds still`,
       async () => {
    const problems = [];
    const page = await openGame(served.browser, served.pageUrl, problems, (p) => p.setViewport({
      ...phone.viewport, deviceScaleFactor: kDevicePixelRatio, isMobile: true, hasTouch: true,
      isLandscape: phone.name === 'landscape' }));
    try {
      await checkLayout(page, phone);
      await play(page, phone);
      await checkHoldsStill(page);
    } finally {
      await page.close();
    }
    assert.deepEqual(problems, []);
  });
}

async function checkLayout(page, phone) {
  const seen = await page.evaluate(layout);
  const { canvas, screen, controls, viewport } = seen;
  assert.equal(controls.length, 6, 'left, right, slow, fire, pause and music');
  assert.equal(seen.rendering, 'pixelated');
  // Inside the screen: at a whole number of device pixels a unit, and the largest that fits.
  const pixelsPerUnit = (canvas.width * kDevicePixelRatio) / kUnits.width;
  assert.ok(Math.abs(pixelsPerUnit - Math.round(pixelsPerUnit)) < 0.01 && pixelsPerUnit >= 1,
            `${pixelsPerUnit} device pixels a unit`);
  const larger = (Math.round(pixelsPerUnit) + 1) / kDevicePixelRatio;
  assert.ok(kUnits.width * larger > screen.width || kUnits.height * larger > screen.height,
            `a larger whole scale would fit: canvas ${JSON.stringify(canvas)} in ` +
            `${JSON.stringify(screen)}`);
  assert.ok(canvas.left >= 0 && canvas.top >= 0 && canvas.right <= viewport.width &&
            canvas.bottom <= viewport.height, `the canvas leaves the screen: ${JSON.stringify(seen)}`);
  for (const control of controls) {
    assert.ok(control.width >= kMinControlPx && control.height >= kMinControlPx,
              `${control.name} is ${control.width} x ${control.height}`);
    assert.ok(!overlaps(control, canvas), `${control.name} covers the canvas`);
    assert.ok(control.left >= 0 && control.top >= 0 && control.right <= viewport.width &&
              control.bottom <= viewport.height, `${control.name} is off the screen`);
    if (phone.name === 'portrait') {
      assert.ok(control.top >= canvas.bottom, `${control.name} is not below the canvas`);
    } else {
      assert.ok(control.right <= canvas.left || control.left >= canvas.right,
                `${control.name} is not beside the canvas`);
    }
  }
  assert.ok(seen.scrollSize.width <= viewport.width && seen.scrollSize.height <= viewport.height,
            `the page is larger than the screen: ${JSON.stringify(seen.scrollSize)}`);
  fs.mkdirSync(shotsDir, { recursive: true });
  await page.screenshot({ path: path.join(shotsDir, `touch-${phone.name}.png`) });
}

async function controlCentre(page, name) {
  return page.evaluate((label) => {
    const r = document.querySelector(`.touch-pad button[aria-label="${label}"]`)
      .getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
  }, name);
}

// A finger on the control, left there for the caller to lift.
async function touch(page, name) {
  const { x, y } = await controlCentre(page, name);
  return page.touchscreen.touchStart(x, y);
}

async function canvasShows(page, condition, timeoutMs = kShownTimeoutMs) {
  let last = null;
  const met = await waitFor(async () => {
    last = await canvasPicture(page);
    return condition(last);
  }, timeoutMs);
  return { met, last };
}

async function play(page, phone) {
  assert.ok((await canvasShows(page, titlePictureShown)).met, 'no title screen');
  const contexts = () => page.evaluate(
    () => window.morbleckTest.contexts.map((context) => context.state));

  // Browsers let a page start sound when a touch ends, not when it starts; Chromium driven
  // from here lets it at any time, so a context suspended while a finger is down stands for
  // one that the browser kept waiting: it must run once that finger is lifted.
  let finger = await touch(page, 'Slow');
  await page.evaluate(async () => {
    window.morbleckTest.waiting = new AudioContext();
    await window.morbleckTest.waiting.suspend();
  });
  await finger.end();
  const resumed = await waitFor(
    () => page.evaluate(() => window.morbleckTest.waiting.state === 'running'), kShownTimeoutMs);
  assert.ok(resumed, 'a suspended audio context is not running after the touch ended');

  // Fire starts a game; the audio context that the game makes runs.
  finger = await touch(page, 'Fire');
  const started = await canvasShows(page, (picture) => missingFromPlayField(picture).length === 0);
  await finger.end();
  assert.ok(started.met, `fire did not start a game (${phone.name}); missing: ` +
            missingFromPlayField(started.last));
  const running = await waitFor(async () => {
    const states = await contexts();
    return states.length > 0 && states.every((state) => state === 'running');
  }, kShownTimeoutMs);
  assert.ok(running, `audio after the first touch: ${JSON.stringify(await contexts())}`);

  // Screenshots of a phone's screen take a while: the game's clock stands still while each frame
  // is looked at, so that they catch a shot in flight and the cannon before it leaves the part
  // of its row that is read. Two fingers: fire held (one shot), then right held with it. The
  // shot is looked for in the cannon's starting column.
  await stopGameClock(page);
  const fire = await touch(page, 'Fire');
  const shot = await stepUntilShown(
    page, (picture) => (shotCentreY(picture) !== null ? picture : null), kStepFrames);
  assert.ok(shot, `fire fired no shot in ${kStepFrames} frames`);
  const startX = cannonCentreX(shot);
  assert.notEqual(startX, null, 'no cannon on its row');
  finger = await touch(page, 'Right');
  const right = await stepUntilShown(
    page, (picture) => (cannonCentreX(picture) > startX + 16 ? picture : null), kStepFrames);
  await finger.end();
  await fire.end();
  assert.ok(right, `right, with fire held, did not move the cannon from x ${startX} in ` +
            `${kStepFrames} frames`);

  const rightX = cannonCentreX(right);
  finger = await touch(page, 'Left');
  const left = await stepUntilShown(
    page, (picture) => (cannonCentreX(picture) < rightX - 16 ? picture : null), kStepFrames);
  await finger.end();
  await runGameClock(page);
  assert.ok(left, `left did not move the cannon from x ${rightX} in ${kStepFrames} frames`);
}

async function checkHoldsStill(page) {
  // A swipe over the page, as a player might make by mistake, moves nothing.
  const swipe = await page.touchscreen.touchStart(200, 200);
  await swipe.move(100, 60);
  await swipe.move(20, 20);
  await swipe.end();
  const view = await page.evaluate(() => ({
    scrollX: window.scrollX, scrollY: window.scrollY, zoom: window.visualViewport.scale,
    selected: String(window.getSelection()),
  }));
  assert.deepEqual(view, { scrollX: 0, scrollY: 0, zoom: 1, selected: '' });
  // Headless Chromium zooms on no synthesized pinch, allowed or not, so what a phone's browser
  // goes by is checked instead: the viewport forbids zooming, and the page takes every touch
  // gesture (pinch, double tap, panning) and text selection for itself.
  const rules = await page.evaluate(() => ({
    viewport: document.querySelector('meta[name="viewport"]').content,
    touchAction: getComputedStyle(document.documentElement).touchAction,
    userSelect: getComputedStyle(document.body).userSelect,
  }));
  assert.match(rules.viewport, /user-scalable=no/);
  assert.match(rules.viewport, /maximum-scale=1(\D|$)/);
  assert.deepEqual({ touchAction: rules.touchAction, userSelect: rules.userSelect },
                   { touchAction: 'none', userSelect: 'none' });
}

// The keys the page sends the game, counted as they reach the canvas.
function recordSentKeys() {
  window.morbleckTest.sent = [];
  document.addEventListener('keydown', (event) => {
    if (event.target.id === 'canvas') {
      window.morbleckTest.sent.push(event.code);
    }
  }, true);
}

test('a phone: a tap on the game stands for Return, fire holds Space alone, the page says so',
     async () => {
  const problems = [];
  const phone = kPhones[0];
  const page = await openGame(served.browser, served.pageUrl, problems, async (p) => {
    await p.setViewport({ ...phone.viewport, deviceScaleFactor: kDevicePixelRatio,
                          isMobile: true, hasTouch: true, isLandscape: true });
    await p.evaluateOnNewDocument(recordSentKeys);
  });
  const sent = async () => page.evaluate(() => window.morbleckTest.sent.splice(0));
  try {
    assert.ok((await canvasShows(page, titlePictureShown)).met, 'no title screen');
    const help = await page.evaluate(() => {
      const element = document.getElementById('touch-help');
      return { text: element.textContent, shown: element.getBoundingClientRect().height > 0 };
    });
    assert.ok(help.shown, 'the touch player\'s help is not shown');
    assert.match(help.text, /[Tt]ap the game to start/);
    assert.match(help.text, /goes on/);
    assert.match(help.text, /music off and on/);

    await sent();
    const centre = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    let finger = await page.touchscreen.touchStart(centre.x, centre.y);
    const started = await canvasShows(page, (picture) => missingFromPlayField(picture).length === 0);
    await finger.end();
    assert.ok(started.met, 'a tap on the game did not start a game');
    assert.deepEqual(await sent(), ['Enter'], 'what the tap on the game sent');

    finger = await touch(page, 'Fire');
    await new Promise((resolve) => setTimeout(resolve, 500));
    await finger.end();
    assert.deepEqual(await sent(), ['Space'], 'what fire held sent');

    // The music control is M: the music goes silent, and comes back.
    const musicPeak = async () => (await page.evaluate(() => window.musicReport()))?.peak;
    assert.ok(await waitFor(async () => await musicPeak() > 0, kShownTimeoutMs),
              'no music in the game');
    for (const [what, heard] of [['silence', false], ['bring back', true]]) {
      finger = await touch(page, 'Music');
      await finger.end();
      assert.deepEqual(await sent(), ['KeyM'], 'what the music control sent');
      // A report's peak covers the time since the one before: the second silent one is silence.
      let silentReports = 0;
      const done = await waitFor(async () => {
        const peak = await musicPeak();
        silentReports = peak === 0 ? silentReports + 1 : 0;
        return heard ? peak > 0 : silentReports >= 2;
      }, kShownTimeoutMs);
      assert.ok(done, `the music control did not ${what} the music`);
    }
  } finally {
    await page.close();
  }
  assert.deepEqual(problems, []);
});

// The most of a frame the game hands its scenes (the App's bound).
const kLongestSceneFrameMs = 250;
// The frames of kLongestSceneFrameMs that the march to the landing may take (below), however
// quickly or slowly the machine draws them.
const kGameEndsWithinFrames = 14000;
// A page that has drawn no frame for this long has stopped drawing.
const kNoFrameTimeoutMs = 20000;
const kEndPollMs = 250;

// Left alone, the alien marches down to land in some 2900 of its steps, one after each 750 ms of
// play: some 48 minutes in frames of 250 ms. The game hands its scenes at most
// kLongestSceneFrameMs of a frame and pauses after a frame of over a second, so a faster clock
// alone gets there no sooner. So, from when the test sets `fast` until the game ends (the
// cannon's die sound starts), the game's next frame is asked for at once instead of at the
// display's next one, and the game's clock stands still but for a step of exactly `frameMs` as
// each frame begins: every frame is that much play, none a stall. From the die sound on, both
// are real again. The sound is known by the bytes the game decodes it from.
function fastUntilTheGameEnds(dieHash, frameMs) {
  const test = window.morbleckTest;
  test.fast = false;
  test.ended = false;
  test.fastFrames = 0;
  const displayFrame = window.requestAnimationFrame.bind(window);
  const cancelDisplayFrame = window.cancelAnimationFrame.bind(window);
  // While `fast`, every frame begins with the clock's step, the display's as well as those asked
  // for at once, and so does one the display had in hand when `fast` was set.
  const stepped = (callback) => (time) => {
    if (test.fast) {
      test.advanceClock(frameMs);
    }
    callback(time);
  };
  // Ids of the frames asked for at once, kept apart from the display's own by their sign.
  const soon = new MessageChannel();
  const waiting = new Map();
  let lastSoonId = 0;
  soon.port1.onmessage = (event) => {
    const callback = waiting.get(event.data);
    if (callback) {
      waiting.delete(event.data);
      callback(performance.now());
    }
  };
  // Every so many frames the display's own is awaited and the page shown, as a browser does:
  // thousands of frames drawn unseen make Chromium's GL warn that it runs out of room for them.
  const kUnseenFrames = 32;
  let unseen = 0;
  window.requestAnimationFrame = (callback) => {
    if (test.fast) {
      test.fastFrames += 1;
    }
    if (!test.fast || unseen === kUnseenFrames) {
      unseen = 0;
      return displayFrame(stepped(callback));
    }
    unseen += 1;
    lastSoonId -= 1;
    waiting.set(lastSoonId, stepped(callback));
    soon.port2.postMessage(lastSoonId);
    return lastSoonId;
  };
  window.cancelAnimationFrame = (id) => (id < 0 ? waiting.delete(id) : cancelDisplayFrame(id));

  const hashOf = (bytes) => {
    const view = new Uint8Array(bytes);
    let hash = 0;
    for (let i = 0; i < view.length; ++i) {
      hash = (hash * 31 + view[i]) >>> 0;
    }
    return hash;
  };
  const dieBuffers = new WeakSet();
  const decode = BaseAudioContext.prototype.decodeAudioData;
  BaseAudioContext.prototype.decodeAudioData = function (bytes, ...callbacks) {
    const die = hashOf(bytes) === dieHash;
    const decoded = decode.call(this, bytes, ...callbacks);
    if (die) {
      decoded.then((buffer) => dieBuffers.add(buffer), () => {});
    }
    return decoded;
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    if (test.fast && dieBuffers.has(this.buffer)) {
      test.fast = false;
      test.clockRate = 1;
      test.ended = true;
    }
    const started = start.apply(this, args);
    // A sound keeps its mixer channel until it has played at the real pace; at the fast one the
    // march's sounds would take every channel, and the die sound would find none.
    if (test.fast) {
      this.stop();
    }
    return started;
  };
}

function wavHash(file) {
  let hash = 0;
  for (const byte of fs.readFileSync(file)) {
    hash = (hash * 31 + byte) >>> 0;
  }
  return hash;
}

// The game-over screen after a landing: the banner's top strip and the score's row lit; no
// cannon; and none of the title picture's lower part.
const kLandedBannerTop = { x: 96, y: 12, width: 128, height: 12 };
const kGameOverScore = { x: 96, y: 112, width: 148, height: 16 };
const kTitlePictureFoot = { x: 96, y: 140, width: 128, height: 40 };
const gameOverShown = (picture) =>
  picture.nonBlackFraction(toPixels(kLandedBannerTop)) > 0.02 &&
  picture.nonBlackFraction(toPixels(kGameOverScore)) > 0.02 &&
  missingFromPlayField(picture).includes('cannon') &&
  picture.nonBlackFraction(toPixels(kTitlePictureFoot)) < 0.01;

test('a phone: fire held through the end of a game leaves the score up; a tap on the game goes on',
     async () => {
  const problems = [];
  const phone = kPhones[0];
  const dieHash = wavHash(path.join(import.meta.dirname, '../../data/snd/die.wav'));
  // One device pixel to the CSS pixel keeps the game's many frames cheap.
  const page = await openGame(served.browser, served.pageUrl, problems, async (p) => {
    await p.setViewport({ ...phone.viewport, deviceScaleFactor: 1, isMobile: true,
                          hasTouch: true, isLandscape: true });
    await p.evaluateOnNewDocument(fastUntilTheGameEnds, dieHash, kLongestSceneFrameMs);
  });
  try {
    assert.ok((await canvasShows(page, titlePictureShown)).met, 'no title screen');
    const centre = await page.evaluate(() => {
      const r = document.getElementById('canvas').getBoundingClientRect();
      return { x: r.left + r.width / 2, y: r.top + r.height / 2 };
    });
    // A finger on fire starts the game and stays there to its end.
    const fire = await touch(page, 'Fire');
    const started = await canvasShows(page, (picture) => missingFromPlayField(picture).length === 0);
    assert.ok(started.met, 'fire did not start a game');
    // The most play a frame can hold in every frame, with frames as fast as the page draws them.
    const fastFrom = Date.now();
    await page.evaluate(() => {
      window.morbleckTest.clockRate = 0;
      window.morbleckTest.fast = true;
    });
    let ended = false;
    let frames = 0;
    let lastNewFrame = Date.now();
    while (!ended && frames <= kGameEndsWithinFrames &&
           Date.now() - lastNewFrame < kNoFrameTimeoutMs) {
      await sleep(kEndPollMs);
      const seen = await page.evaluate(() => ({ ended: window.morbleckTest.ended,
                                                frames: window.morbleckTest.fastFrames }));
      if (seen.frames > frames) {
        lastNewFrame = Date.now();
      }
      ({ ended, frames } = seen);
    }
    const seconds = (Date.now() - fastFrom) / 1000;
    const played = (frames * kLongestSceneFrameMs) / 1000;
    console.log(`${frames} frames (${played.toFixed(0)} s of play) in ${seconds.toFixed(1)} s, ` +
                `${(frames / seconds).toFixed(0)} a second; ` +
                `the game ${ended ? 'ended' : 'went on'}`);
    if (!ended) {
      fs.mkdirSync(shotsDir, { recursive: true });
      await page.screenshot({ path: path.join(shotsDir, 'touch-game-not-ended.png') });
    }
    assert.ok(ended || frames > kGameEndsWithinFrames,
              `the page drew no frame for ${kNoFrameTimeoutMs / 1000} s after ${frames}`);
    assert.ok(ended && frames <= kGameEndsWithinFrames,
              `the game did not end within ${kGameEndsWithinFrames} frames (${frames})`);
    const shown = await canvasShows(page, gameOverShown);
    assert.ok(shown.met, 'no game-over screen');
    // The fight's music gave way to the landing's cue.
    let plays = null;
    await waitFor(async () => {
      plays = await page.evaluate(async () => (await window.musicReport())?.plays);
      return plays && plays.landed;
    }, kShownTimeoutMs);
    assert.deepEqual(plays, { fight: 1, landed: 1 }, 'the music\'s pieces started in the game');
    // Fire still held: the score stays up, and a new tap on fire does not leave it either.
    await sleep(2500);
    assert.ok(gameOverShown(await canvasPicture(page)), 'fire held left the game-over screen');
    await fire.end();
    const again = await touch(page, 'Fire');
    await sleep(300);
    await again.end();
    await sleep(300);
    assert.ok(gameOverShown(await canvasPicture(page)), 'a tap on fire left the game-over screen');

    const tap = await page.touchscreen.touchStart(centre.x, centre.y);
    const title = await canvasShows(page, titlePictureShown);
    await tap.end();
    assert.ok(title.met, 'a tap on the game did not leave the game-over screen');
  } finally {
    await page.close();
  }
  assert.deepEqual(problems, []);
});
