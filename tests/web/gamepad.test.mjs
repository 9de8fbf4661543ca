// A gamepad with the browser's "standard" mapping, presented to the page in place of
// navigator.getGamepads, plays the browser build in Debian's headless Chromium: it appears
// after the game has started, as a browser reports a pad only after its first button press,
// then starts a game, fires, and moves the cannon with the d-pad and with the stick. A pad
// that appears with that first press, Start held, starts a game with it.
// Environment: as page.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  openGame,
  requiredDirectory,
  serveToBrowser,
  stepGame,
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
} from './screen.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');

// The standard mapping's numbers for the controls the game reads.
const kSouth = 0;
const kStart = 9;
const kDpadLeft = 14;
const kDpadRight = 15;
const kStickX = 0;

const served = serveToBrowser(pageDir);

// Reads of navigator.getGamepads that cover two of the game's frames: it reads once a frame for
// each slot it looks for new pads in, and once for each pad it has.
const kReadsInTwoFrames = 10;
// How long the game, at its own pace, may take to read a change or show what it did, on a busy
// machine.
const kSeenTimeoutMs = 30000;
// With the game's clock stopped: frames of 16 ms, each looked at, within which a shot shows or
// the cannon moves 16 pixels, many times what either takes.
const kStepFrames = 60;

// A pad of the Gamepad API's shape, hidden until window.morbleckTest.pad.connect(); the test
// presses its buttons and moves its stick, and each change is a new timestamp, by which the
// game's SDL notices it. Like a key, a change is seen only if it lasts until the game next
// reads the pad, so each change returns the reads so far, for the test to wait on.
function fakeGamepad() {
  const pad = {
    id: 'Test pad (STANDARD GAMEPAD)',
    index: 0,
    connected: true,
    mapping: 'standard',
    timestamp: 1,
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    axes: [0, 0, 0, 0],
  };
  let connected = false;
  let reads = 0;
  navigator.getGamepads = () => {
    reads += 1;
    return [connected ? pad : null, null, null, null];
  };
  window.morbleckTest.pad = {
    connect() { connected = true; },
    reads() { return reads; },
    button(index, pressed) {
      pad.buttons[index] = { pressed, touched: pressed, value: pressed ? 1 : 0 };
      pad.timestamp += 1;
      return reads;
    },
    axis(index, value) {
      pad.axes[index] = value;
      pad.timestamp += 1;
      return reads;
    },
  };
}

test('a standard gamepad that appears late starts a game, fires, moves with d-pad and stick',
     async () => {
  const problems = [];
  const page = await openGame(served.browser, served.pageUrl, problems, (p) =>
    p.evaluateOnNewDocument(fakeGamepad));
  // Each change waits until the game has read the pad in two frames since: at its own pace, or
  // with its clock stopped, two frames moved on.
  let clockStopped = false;
  const seen = async (readsBefore) => {
    if (clockStopped) {
      await stepGame(page, 2);
      return;
    }
    await page.waitForFunction((n) => window.morbleckTest.pad.reads() >= n,
                               { timeout: kSeenTimeoutMs }, readsBefore + kReadsInTwoFrames);
  };
  const pad = {
    button: async (index, pressed) => seen(await page.evaluate(
      (i, p) => window.morbleckTest.pad.button(i, p), index, pressed)),
    axis: async (index, value) => seen(await page.evaluate(
      (i, v) => window.morbleckTest.pad.axis(i, v), index, value)),
  };
  // Holds a control until the canvas shows what `condition` looks for, then lets it go.
  const holdUntil = async (press, letGo, condition) => {
    await press();
    const met = clockStopped ? await stepUntilShown(page, condition, kStepFrames)
                             : await waitFor(async () => condition(await canvasPicture(page)),
                                             kSeenTimeoutMs);
    await letGo();
    return met;
  };
  try {
    assert.ok(await waitFor(async () => titlePictureShown(await canvasPicture(page)), 5000),
              'no title screen');
    // The pad is open here before its first press; the next test has it appear with one.
    await seen(await page.evaluate(() => {
      window.morbleckTest.pad.connect();
      return window.morbleckTest.pad.reads();
    }));

    let missing = [];
    const started = await holdUntil(() => pad.button(kSouth, true), () => pad.button(kSouth, false),
                                    (picture) => {
                                      missing = missingFromPlayField(picture);
                                      return missing.length === 0;
                                    });
    assert.ok(started, `the south button did not start a game; missing: ${missing}`);

    // A shot crosses the screen, and the cannon the part of its row that is read, faster than
    // a busy machine takes screenshots: from here on the game's clock stands still while each
    // frame is looked at. The shot is looked for in the cannon's starting column.
    await stopGameClock(page);
    clockStopped = true;
    const fired = await holdUntil(() => pad.button(kSouth, true), () => pad.button(kSouth, false),
                                  (picture) => shotCentreY(picture) !== null);
    assert.ok(fired, 'the south button fired no shot');

    const startX = cannonCentreX(await canvasPicture(page));
    assert.notEqual(startX, null, 'no cannon on its row');
    let x = startX;
    const right = await holdUntil(() => pad.button(kDpadRight, true),
                                  () => pad.button(kDpadRight, false), (picture) => {
                                    x = cannonCentreX(picture);
                                    return x !== null && x > startX + 16;
                                  });
    assert.ok(right, `the d-pad's right did not move the cannon from x ${startX} (at ${x})`);
    const rightX = x;
    const left = await holdUntil(() => pad.axis(kStickX, -1), () => pad.axis(kStickX, 0),
                                 (picture) => {
                                   x = cannonCentreX(picture);
                                   return x !== null && x < rightX - 16;
                                 });
    assert.ok(left, `the stick did not move the cannon left from x ${rightX} (at ${x})`);
    const leftX = x;
    const dpadLeft = await holdUntil(() => pad.button(kDpadLeft, true),
                                     () => pad.button(kDpadLeft, false), (picture) => {
                                       x = cannonCentreX(picture);
                                       return x !== null && x < leftX - 16;
                                     });
    assert.ok(dpadLeft, `the d-pad's left did not move the cannon from x ${leftX} (at ${x})`);

  } finally {
    await page.close();
  }
  assert.deepEqual(problems, []);
});

test('a pad that appears with Start held starts a game with that press', async () => {
  const problems = [];
  const page = await openGame(served.browser, served.pageUrl, problems, (p) =>
    p.evaluateOnNewDocument(fakeGamepad));
  try {
    assert.ok(await waitFor(async () => titlePictureShown(await canvasPicture(page)), 5000),
              'no title screen');
    // As a browser reports a pad: with the press that shows it, still held.
    await page.evaluate((start) => {
      window.morbleckTest.pad.button(start, true);
      window.morbleckTest.pad.connect();
    }, kStart);
    let missing = [];
    const started = await waitFor(async () => {
      missing = missingFromPlayField(await canvasPicture(page));
      return missing.length === 0;
    }, kSeenTimeoutMs);
    await page.evaluate((start) => window.morbleckTest.pad.button(start, false), kStart);
    assert.ok(started, `the Start that showed the pad did not start a game; missing: ${missing}`);
  } finally {
    await page.close();
  }
  assert.deepEqual(problems, []);
});
