// Input as players' devices send it, in Debian's headless Chromium: a held key's repeated
// keydowns (Puppeteer marks a second keydown of a held key as a repeat, as Chromium's input
// layer does) count once, and a gamepad unplugged mid-hold lets go while a second pad plays on.
// Environment: as page.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { holdKeyUntil, openGame, requiredDirectory, serveToBrowser, sleep, waitFor } from
  './browser.mjs';
import { engine } from './engines.mjs';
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
const kKeyTimeoutMs = 5000;

const playing = async (page) => missingFromPlayField(await canvasPicture(page)).length === 0;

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

// Holds `key` for `ms` as a keyboard does, its keydown repeated. Resolves to the number of
// repeats the page saw.
async function holdRepeating(page, key, ms) {
  const before = await page.evaluate(() => window.morbleckTest.repeats);
  await page.keyboard.down(key);
  const end = Date.now() + ms;
  while (Date.now() < end) {
    await sleep(kRepeatMs);
    await page.keyboard.down(key);
  }
  await page.keyboard.up(key);
  return (await page.evaluate(() => window.morbleckTest.repeats)) - before;
}

test('a held key counts once: Space fires one shot, P pauses once, Alt+Enter switches once',
     async () => {
  const problems = [];
  const page = await openGame(served.browser, served.pageUrl, problems,
                              (p) => p.evaluateOnNewDocument(countKeysAndUploads));
  try {
    assert.ok(await holdKeyUntil(page, 'Enter', () => playing(page), kKeyTimeoutMs),
              'Return did not start a game');
    await sleep(300);

    // A shot takes half a second from the cannon to the alien: every shot fired during the
    // hold is on its way in some picture taken during it. Firefox's screenshots, on a busy
    // machine, can take as long: there the game runs at a quarter of its pace meanwhile.
    if (engine !== 'chromium') {
      await page.evaluate(() => { window.morbleckTest.clockRate = 0.25; });
    }
    let most = 0;
    let holding = true;
    const watching = (async () => {
      while (holding) {
        most = Math.max(most, shotsInFlight(await canvasPicture(page)));
      }
    })();
    const repeats = await holdRepeating(page, 'Space', 500);
    holding = false;
    await watching;
    assert.ok(repeats >= 2, `the page saw ${repeats} repeated keydowns of Space`);
    assert.equal(most, 1, 'shots in flight at once while Space was held');
    await page.evaluate(() => { window.morbleckTest.clockRate = 1; });

    assert.ok(await holdRepeating(page, 'KeyP', 1000) >= 2, 'P was not repeated');
    await sleep(500);
    assert.ok(pauseShown(await canvasPicture(page)), 'P held for a second left the game running');
    assert.ok(await holdKeyUntil(page, 'KeyP', async () => !pauseShown(await canvasPicture(page)),
                                 kKeyTimeoutMs), 'P does not go on');

    const uploadsBefore = await page.evaluate(() => window.morbleckTest.uploads);
    await page.keyboard.down('Alt');
    assert.ok(await holdRepeating(page, 'Enter', 500) >= 2, 'Alt+Enter was not repeated');
    await page.keyboard.up('Alt');
    await sleep(300);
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
    await sleep(500);
    await pads(0, kSouth, true);
    assert.ok(await waitFor(() => playing(page), kKeyTimeoutMs), 'the pad did not start a game');
    await pads(0, kSouth, false);

    // The game's clock slows down, so that the cannon stays within the part of its row that
    // is read while the pictures are taken.
    await page.evaluate(() => { window.morbleckTest.clockRate = 0.25; });
    const startX = await cannonX();
    await pads(0, kDpadRight, true);
    assert.ok(await waitFor(async () => (await cannonX()) > startX + 8, kKeyTimeoutMs),
              'the first pad\'s d-pad did not move the cannon');
    await page.evaluate(() => window.morbleckTest.pads.unplug(0));
    await sleep(300);
    const stoppedX = await cannonX();
    await sleep(1000);
    const laterX = await cannonX();
    assert.ok(Math.abs(laterX - stoppedX) < 1,
              `the cannon went on from x ${stoppedX} to ${laterX} after the pad was unplugged`);

    // Back to the left: with slow screenshots (WebKit's) the first pad can take the cannon to
    // the right end of the part of its row that is read, where it would seem not to move.
    await pads(1, kDpadLeft, true);
    assert.ok(await waitFor(async () => (await cannonX()) < laterX - 8, kKeyTimeoutMs),
              'the second pad\'s d-pad did not move the cannon');
    await pads(1, kDpadLeft, false);
  } finally {
    await page.close();
  }
  assert.deepEqual(problems, []);
});
