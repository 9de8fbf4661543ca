// Taps shorter than a frame, in each engine (MORBLECK_ENGINE, engines.mjs): a keydown and its
// keyup dispatched in one task, so that no animation frame can come between them, still count as
// one press each: Return starts a game, Space fires one shot per tap, P pauses and goes on.
// Environment: as page.test.mjs.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import {
  gameFramesToCome,
  kGameFrameMs,
  openGame,
  requiredDirectory,
  runGameClock,
  serveToBrowser,
  stepGame,
  stopGameClock,
  waitFor,
} from './browser.mjs';
import { canvasPicture, missingFromPlayField, pauseShown, shotsInFlight } from './screen.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');
const served = serveToBrowser(pageDir);

const kKeyTimeoutMs = 30000;
const kTaps = 3;
// The game's frames from a tap on, each looked at: long enough for a shot to be drawn, short of
// the half second it takes to reach the alien. The game's clock stands still while each is
// looked at, so a slow screenshot misses none.
const kShotWatchFrames = Math.round(300 / kGameFrameMs);
// A shot is in flight for some 30 frames: every third is looked at, as screenshots are slow.
const kLookEveryFrames = 3;
// A shot lives at most 1.2 s.
const kShotGoneFrames = Math.round(1200 / kGameFrameMs);
// Paused a moment before the tap that goes on.
const kPausedFrames = Math.round(300 / kGameFrameMs);

// Keydown and keyup of `code` on the canvas in one task, made as the page's own touch controls
// make theirs.
async function tapInOneTask(page, code, key, keyCode) {
  await page.evaluate((c, name, k) => {
    const canvas = document.getElementById('canvas');
    for (const type of ['keydown', 'keyup']) {
      const event = new KeyboardEvent(type, { code: c, key: name, bubbles: true,
                                              cancelable: true });
      Object.defineProperty(event, 'keyCode', { value: k });
      Object.defineProperty(event, 'which', { value: k });
      canvas.dispatchEvent(event);
    }
  }, code, key, keyCode);
}

test('a keydown and keyup in one task: Return starts, each Space fires one shot, P pauses',
     async () => {
  const problems = [];
  const page = await openGame(served.browser, served.pageUrl, problems);
  const picture = () => canvasPicture(page);
  const playing = async () => missingFromPlayField(await picture()).length === 0;
  try {
    await tapInOneTask(page, 'Enter', 'Enter', 13);
    assert.ok(await waitFor(playing, kKeyTimeoutMs), 'a tap of Return did not start a game');

    await stopGameClock(page);
    for (let tap = 1; tap <= kTaps; ++tap) {
      assert.equal(shotsInFlight(await picture()), 0, `shots in flight before tap ${tap}`);
      await tapInOneTask(page, 'Space', ' ', 32);
      let most = 0;
      for (let frame = 0; frame < kShotWatchFrames; frame += kLookEveryFrames) {
        await stepGame(page, Math.min(kLookEveryFrames, kShotWatchFrames - frame));
        most = Math.max(most, shotsInFlight(await picture()));
      }
      assert.equal(most, 1, `the most shots in flight in the ${kShotWatchFrames} frames after ` +
                   `tap ${tap} of Space, every ${kLookEveryFrames}rd looked at`);
      await stepGame(page, kShotGoneFrames);
    }
    await runGameClock(page);

    await tapInOneTask(page, 'KeyP', 'p', 80);
    assert.ok(await waitFor(async () => pauseShown(await picture()), kKeyTimeoutMs),
              'a tap of P did not pause');
    await gameFramesToCome(page, kPausedFrames);
    await tapInOneTask(page, 'KeyP', 'p', 80);
    assert.ok(await waitFor(async () => !pauseShown(await picture()), kKeyTimeoutMs),
              'a tap of P did not go on');
  } finally {
    await page.close();
  }
  assert.deepEqual(problems, []);
});
