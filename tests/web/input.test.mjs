// Input as players' devices send it, in Debian's headless Chromium: a held key's repeated
// keydowns (Puppeteer marks a second keydown of a held key as a repeat, as Chromium's input
// layer does) count once, and a gamepad unplugged mid-hold lets go while a second pad plays on.
// Environment: as page.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  gameFramesToCome,
  gameTookUpKeys,
  holdKeyUntil,
  kGameFrameMs,
  openGame,
  requiredDirectory,
  runGameClock,
  serveToBrowser,
  sleep,
  stepGame,
  stepUntilShown,
  stopGameClock,
  waitFor,
} from './browser.mjs';
import {
  canvasPicture,
  cannonCentreX,
  missingFromPlayField,
  pauseShown,
  shotsInFlight,
} from './screen.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');
const served = serveToBrowser(pageDir);

// A held key repeats about 30 times a second.
const kRepeatMs = 33;
// A key counts as held down once the page has seen it repeated this often.
const kLeastRepeats = 2;
const kKeyTimeoutMs = 30000;
// Space held for half a second of play, a frame at a time: a shot takes that long from the
// cannon to the alien, so every shot fired during the hold is on its way in some frame of it.
const kSpaceHeldFrames = Math.round(500 / kGameFrameMs);
// A key held for 30 repeats a second repeats every other frame at 60 Hz.
const kFramesPerRepeat = 2;
// A shot is in flight for some 30 frames: every third is looked at, as screenshots are slow.
const kLookEveryFrames = 3;
// Enough frames for the cannon to cross 8 pixels, many times over.
const kMoveFrames = 60;
// A second of play after the unplug.
const kAfterUnplugFrames = Math.round(1000 / kGameFrameMs);

const playing = async (page) => missingFromPlayField(await canvasPicture(page)).length === 0;
// For a failure's message: whether the page was shown and focused, and the game's frames so far.
const pageState = (page) => page.evaluate(() => ({
  hidden: document.hidden, focused: document.hasFocus(), frames: window.morbleckTest.frames,
}));

// Keydowns with their repeat flag, and texture uploads (every mode switch uploads the game's
// textures again), counted in the page.
function countKeysAndUploads() {
  window.morbleckTest.repeats = 0;
  document.addEventListener('keydown', (event) => {
    window.morbleckTest.repeats += event.repeat ? 1 : 0;
  }, true);
  window.morbleckTest.uploads = 0;
  for (const context of [WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!context) {
      continue;
    }
    const upload = context.prototype.texImage2D;
    context.prototype.texImage2D = function (...args) {
      window.morbleckTest.uploads += 1;
      return upload.apply(this, args);
    };
  }
}

// Holds `key` as a keyboard does, its keydown repeated, for `ms` and until the page has seen
// kLeastRepeats repeats, or kKeyTimeoutMs without them. Resolves to the number of repeats the
// page saw.
async function holdRepeating(page, key, ms) {
  const before = await page.evaluate(() => window.morbleckTest.repeats);
  const repeats = async () => (await page.evaluate(() => window.morbleckTest.repeats)) - before;
  await page.keyboard.down(key);
  const start = Date.now();
  while (Date.now() < start + kKeyTimeoutMs &&
         (Date.now() < start + ms || await repeats() < kLeastRepeats)) {
    await sleep(kRepeatMs);
    await page.keyboard.down(key);
  }
  await page.keyboard.up(key);
  return repeats();
}

test('a held key counts once: Space fires one shot, P pauses once, Alt+Enter switches once',
     async () => {
  const problems = [];
  const page = await openGame(served.browser, served.pageUrl, problems,
                              (p) => p.evaluateOnNewDocument(countKeysAndUploads));
  try {
    assert.ok(await holdKeyUntil(page, 'Enter', () => playing(page), kKeyTimeoutMs),
              'Return did not start a game');
    await gameTookUpKeys(page, 'keyup Enter');

    // The game's clock stands still while each frame of the hold is looked at. The keyboard's
    // repeats come between the frames: WebKit's X server makes its own, in real time.
    await stopGameClock(page);
    const repeatsBefore = await page.evaluate(() => window.morbleckTest.repeats);
    await page.keyboard.down('Space');
    let most = 0;
    for (let frame = 1; frame <= kSpaceHeldFrames; ++frame) {
      await stepGame(page);
      if (frame % kLookEveryFrames === 0 || frame === kSpaceHeldFrames) {
        most = Math.max(most, shotsInFlight(await canvasPicture(page)));
      }
      if (frame % kFramesPerRepeat === 0) {
        await page.keyboard.down('Space');
      }
    }
    await page.keyboard.up('Space');
    const repeats = await page.evaluate(() => window.morbleckTest.repeats) - repeatsBefore;
    await runGameClock(page);
    assert.ok(repeats >= kLeastRepeats, `the page saw ${repeats} repeated keydowns of Space`);
    assert.equal(most, 1, `the most shots in flight at once in the ${kSpaceHeldFrames} frames ` +
                 `that Space was held, every ${kLookEveryFrames}rd looked at`);

    assert.ok(await holdRepeating(page, 'KeyP', 1000) >= kLeastRepeats, 'P was not repeated');
    await gameTookUpKeys(page, 'keyup KeyP');
    assert.ok(pauseShown(await canvasPicture(page)), 'P held for a second left the game running');
    assert.ok(await holdKeyUntil(page, 'KeyP', async () => !pauseShown(await canvasPicture(page)),
                                 kKeyTimeoutMs), 'P does not go on');

    const uploadsBefore = await page.evaluate(() => window.morbleckTest.uploads);
    await page.keyboard.down('Alt');
    assert.ok(await holdRepeating(page, 'Enter', 500) >= kLeastRepeats,
              'Alt+Enter was not repeated');
    await page.keyboard.up('Alt');
    await gameTookUpKeys(page, 'keyup AltLeft');
    const uploads = await page.evaluate(() => window.morbleckTest.uploads) - uploadsBefore;
    // One switch uploads each of the game's textures once: its three pictures and the white
    // texel that stands for no texture.
    assert.equal(uploads, 4, 'texture uploads while Alt+Enter was held');
  } finally {
    await page.close();
  }
  assert.deepEqual(problems, []);
});

// The standard mapping's numbers.
const kSouth = 0;
const kDpadLeft = 14;
const kDpadRight = 15;
const kSlots = 4;

// Two pads of the Gamepad API's shape in slots 0 and 1, present from the start; the test presses
// their buttons and unplugs them (the slot empties and the page hears gamepaddisconnected).
function fakeGamepads() {
  const makePad = (index) => ({
    id: `Test pad ${index} (STANDARD GAMEPAD)`,
    index,
    connected: true,
    mapping: 'standard',
    timestamp: 1,
    buttons: Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 })),
    axes: [0, 0, 0, 0],
  });
  const slots = [makePad(0), makePad(1), null, null];
  navigator.getGamepads = () => slots.slice(0, 4);
  window.morbleckTest.pads = {
    button(index, button, pressed) {
      const pad = slots[index];
      pad.buttons[button] = { pressed, touched: pressed, value: pressed ? 1 : 0 };
      pad.timestamp += 1;
    },
    unplug(index) {
      const pad = slots[index];
      slots[index] = null;
      pad.connected = false;
      const event = new Event('gamepaddisconnected');
      event.gamepad = pad;
      window.dispatchEvent(event);
    },
  };
}

test('an unplugged pad lets go of the d-pad it held; the pad after it still moves the cannon',
     async () => {
  assert.equal(kSlots, 4);
  const problems = [];
  const page = await openGame(served.browser, served.pageUrl, problems,
                              (p) => p.evaluateOnNewDocument(fakeGamepads));
  const pads = (...args) => page.evaluate((...a) => window.morbleckTest.pads.button(...a), ...args);
  const cannonX = async () => cannonCentreX(await canvasPicture(page));
  try {
    await gameFramesToCome(page, 2);
    await pads(0, kSouth, true);
    assert.ok(await waitFor(() => playing(page), kKeyTimeoutMs),
              `the pad did not start a game: ${JSON.stringify(await pageState(page))}`);
    await pads(0, kSouth, false);

    // The game's clock stands still while each frame is looked at, so that the cannon is seen
    // within the part of its row that is read.
    await stopGameClock(page);
    const startX = await cannonX();
    await pads(0, kDpadRight, true);
    assert.ok(await stepUntilShown(page, (picture) => cannonCentreX(picture) > startX + 8,
                                   kMoveFrames),
              'the first pad\'s d-pad did not move the cannon');
    await page.evaluate(() => window.morbleckTest.pads.unplug(0));
    // The frame after the unplug reads the pads; the one after it moves the cannon no more.
    await stepGame(page, 2);
    const stoppedX = await cannonX();
    await stepGame(page, kAfterUnplugFrames);
    const laterX = await cannonX();
    assert.ok(Math.abs(laterX - stoppedX) < 1,
              `the cannon went on from x ${stoppedX} to ${laterX} in the ${kAfterUnplugFrames} ` +
              'frames after the pad was unplugged');

    // The second pad moves it back to the left, away from where the first pad took it.
    await pads(1, kDpadLeft, true);
    assert.ok(await stepUntilShown(page, (picture) => cannonCentreX(picture) < laterX - 8,
                                   kMoveFrames),
              'the second pad\'s d-pad did not move the cannon');
    await pads(1, kDpadLeft, false);
    await runGameClock(page);
  } finally {
    await page.close();
  }
  assert.deepEqual(problems, []);
});
