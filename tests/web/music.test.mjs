// The page's music in each engine: it plays with the first game, mixed into the master bus by the
// bus's worklet; P and a hidden tab hold it where it stands, and it goes on from there with the
// game; M silences it and brings it back; a change of its layers comes at a bar line; it plays
// offline from the service worker's files; and a page whose music did not download plays on
// without it, saying so once. What the music does is read from the worklet (window.musicReport):
// the frames the bus ran, those the music played in, where the music stands, the loudest sample
// it added to the bus since the last report, and the blocks in which its layers changed.
//
// Environment (set by CTest, see WebTests.cmake): MORBLECK_WEB_PAGE_DIR as for page.test.mjs.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { holdKeyUntil, openGame, requiredDirectory, serve, waitFor } from './browser.mjs';
import { engine, launchBrowser } from './engines.mjs';
import { checkPlays, checkPlaysOffline, reloadUntilControlled, serveWithCleanUrls } from './offline.mjs';
import { canvasPicture, fieldDifference, missingFromPlayField, pauseShown } from './screen.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');

// The music's download and decoding, and a key's effect, on a busy machine.
const kMusicTimeoutMs = 60000;
const kKeyTimeoutMs = 30000;
// A held music is watched while the bus runs this long.
const kHeldSeconds = 1;
// The fight's loop: 16 bars.
const kLoopBars = 16;

let browser;
let closeBrowser;
before(async () => {
  ({ browser, close: closeBrowser } = await launchBrowser());
});
after(async () => {
  if (closeBrowser) {
    await closeBrowser();
  }
});

// Serves `dir` for `body(base)`, then stops serving it.
async function served(dir, body, serveWith = serve) {
  const { child, base } = await serveWith(dir);
  try {
    await body(base);
  } finally {
    child.kill();
  }
}

const report = (page) => page.evaluate(() => window.musicReport());

// Polls the music's reports until `condition(report)` holds; resolves to that report, or fails
// with the last one seen.
async function waitForMusic(page, condition, what, timeoutMs = kMusicTimeoutMs) {
  let last = null;
  const met = await waitFor(async () => {
    last = await report(page);
    return last && condition(last);
  }, timeoutMs);
  assert.ok(met, `${what}: the music's last report: ${JSON.stringify(last)}`);
  return last;
}

// The fight's music playing, and heard: its layers' samples reach the bus.
function fightHeard(page, what) {
  return waitForMusic(page, (r) => r.piece === 'fight' && r.playing && r.peak > 0, what);
}

// While the bus runs on for kHeldSeconds, the music stays where `at` left it.
async function assertHeld(page, at, when) {
  const later = await waitForMusic(page, (r) => r.framesRun >= at.framesRun + kHeldSeconds * r.rate,
                                   `${when}: the bus ran on`);
  assert.equal(later.framesMixed, at.framesMixed, `${when}: the music went on while paused`);
  assert.equal(later.position, at.position, `${when}: the music moved while paused`);
  assert.equal(later.peak, 0, `${when}: the music was heard while paused`);
  return later;
}

// The music goes on from where `at` left it: it has played since, and it stands as far on as it
// has played.
async function assertGoesOnFrom(page, at, when) {
  const later = await waitForMusic(page, (r) => !r.paused && r.framesMixed > at.framesMixed,
                                   `${when}: the music does not go on`);
  const loop = kLoopBars * later.barFrames;
  assert.equal((later.position - at.position + loop) % loop,
               (later.framesMixed - at.framesMixed) % loop,
               `${when}: the music did not go on from where it stood`);
}

// A game in `page` with the fight's music heard.
async function startGame(page) {
  await page.focus('#canvas');
  const started = await holdKeyUntil(
    page, 'Space', async () => missingFromPlayField(await canvasPicture(page)).length === 0,
    kKeyTimeoutMs);
  assert.ok(started, 'Space did not start a game');
  return fightHeard(page, 'the first game');
}

const paused = async (page) => pauseShown(await canvasPicture(page));

test('the music follows the game: it plays, P and a hidden tab hold it, M silences it, layers ' +
     'come in at a bar line',
     async () => {
  await served(pageDir, async (base) => {
    const problems = [];
    const page = await openGame(browser, `${base}morbleck.html`, problems);
    try {
      const first = await startGame(page);
      // The alien starts with all its hit points: the first layer alone.
      assert.equal(first.heardLayers, 1);
      // The cues are decoded after the fight.
      const all = await waitForMusic(page, (r) => r.pieces.length === 3, 'the cues');
      assert.deepEqual(all.pieces, ['fight', 'landed', 'won']);

      // P holds the music where it stands; P again goes on from there.
      assert.ok(await holdKeyUntil(page, 'KeyP', () => paused(page), kKeyTimeoutMs),
                'P does not pause');
      const atP = await waitForMusic(page, (r) => r.paused, 'after P');
      await assertHeld(page, atP, 'after P');
      assert.ok(await holdKeyUntil(page, 'KeyP', async () => !await paused(page), kKeyTimeoutMs),
                'P does not go on');
      await assertGoesOnFrom(page, atP, 'after P again');
      await fightHeard(page, 'after P again');

      // A tab in front hides the game's: the music holds, and still holds back on its tab until P.
      const other = await browser.newPage();
      await other.bringToFront();
      assert.ok(await waitFor(() => page.evaluate(() => document.hidden), kKeyTimeoutMs),
                'the game\'s tab is not hidden behind the other');
      const hidden = await waitForMusic(page, (r) => r.paused, 'with the game\'s tab hidden');
      await assertHeld(page, hidden, 'with the game\'s tab hidden');
      await page.bringToFront();
      await other.close();
      assert.ok(await waitFor(() => paused(page), kKeyTimeoutMs), 'no pause after the hidden tab');
      await assertHeld(page, hidden, 'back on the game\'s tab');
      assert.ok(await holdKeyUntil(page, 'KeyP', async () => !await paused(page), kKeyTimeoutMs),
                'P does not go on after the hidden tab');
      await assertGoesOnFrom(page, hidden, 'after the hidden tab');

      // M: silent while the music goes on, then heard again. A report's peak covers the time
      // since the one before, so a silent one after the music went on is silence throughout.
      let previous = await report(page);
      const silent = (r) => {
        const quiet = r.peak === 0 && r.playing && r.framesMixed > previous.framesMixed;
        previous = r;
        return quiet;
      };
      assert.ok(await holdKeyUntil(page, 'KeyM', async () => silent(await report(page)),
                                   kKeyTimeoutMs), 'M does not silence the music');
      const muted = await report(page);
      const stillSilent = await waitForMusic(
        page, (r) => r.framesRun >= muted.framesRun + kHeldSeconds * r.rate, 'M held it silent');
      assert.equal(stillSilent.peak, 0, 'the music came back by itself');
      assert.ok(stillSilent.framesMixed > muted.framesMixed, 'silenced, the music stood still');
      assert.ok(await holdKeyUntil(page, 'KeyM', async () => (await report(page)).peak > 0,
                                   kKeyTimeoutMs), 'M again does not bring the music back');
      // The layers come in at a bar line. The game asks for them as the alien is worn down,
      // which takes a long game: here the page is asked as the game asks it, with the game's
      // audio context.
      await page.evaluate(() => window.Module.music.setLayers(window.morbleckTest.contexts[0], 3));
      const three = await waitForMusic(page, (r) => r.heardLayers === 3, 'the third layer');
      const change = three.layerChanges.at(-1);
      assert.deepEqual([change.from, change.to], [1, 3]);
      const barLine = Math.ceil(change.at / three.barFrames) * three.barFrames;
      assert.ok(barLine < change.at + change.frames,
                `the layers changed in the block of frames ${change.at} to ` +
                `${change.at + change.frames}, which holds no bar line`);
      // The game played on throughout.
      const picture = await canvasPicture(page);
      assert.ok(await waitFor(async () => fieldDifference(await canvasPicture(page), picture) > 0,
                              kKeyTimeoutMs), 'the game does not move');
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  });
});

test('the music plays offline, from the service worker\'s files', async () => {
  await served(pageDir, async (base) => {
    const problems = [];
    const page = await openGame(browser, base, problems);
    try {
      assert.ok(await reloadUntilControlled(page, problems), 'no service worker took the page');
      await checkPlaysOffline(page, problems, () => fightHeard(page, `${engine}, offline`));
      assert.deepEqual(problems, []);
    } finally {
      await page.close();
    }
  }, serveWithCleanUrls);
});

test('a page whose music did not download plays on without it, and says so once', async () => {
  const siteDir = fs.mkdtempSync(path.join(os.tmpdir(), 'morbleck-music-'));
  try {
    fs.cpSync(pageDir, siteDir, { recursive: true });
    fs.rmSync(path.join(siteDir, 'music', 'fight2.ogg'));
    await served(siteDir, async (base) => {
      const problems = [];
      const said = [];
      const page = await openGame(browser, `${base}morbleck.html`, problems, async (p) => {
        p.on('console', (message) => {
          if (/^Morbleck:.*music/.test(message.text())) {
            said.push(message.text());
          }
        });
      });
      try {
        await page.focus('#canvas');
        await checkPlays(page);
        // A report asked for reads the page's console too, in every engine.
        assert.ok(await waitFor(async () => await report(page) && said.length > 0,
                                kMusicTimeoutMs), 'the page did not say that it has no music');
        // Played on: the game moves, with no music.
        const picture = await canvasPicture(page);
        assert.ok(await waitFor(async () => fieldDifference(await canvasPicture(page), picture) > 0,
                                kKeyTimeoutMs), 'the game does not move');
        const last = await report(page);
        assert.equal(last.playing, false);
        assert.deepEqual(last.pieces, []);
        assert.equal(said.length, 1, `the page said: ${JSON.stringify(said)}`);
        assert.match(said[0], /fight2\.ogg/);
        // Nothing else went wrong than the missing file (Chromium's console names no file).
        assert.deepEqual(problems.filter((problem) => !/fight2\.ogg|status of 404/.test(problem)),
                         []);
      } finally {
        await page.close();
      }
    });
  } finally {
    fs.rmSync(siteDir, { recursive: true, force: true });
  }
});
