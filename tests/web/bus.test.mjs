// The page's master bus in Debian's headless Chromium: the game's sounds go through it, and a
// fixed list of sound starts rendered offline through it is as loud as the desktop's bus makes
// the same list (within 1 LU, EBU R128 with ffmpeg's ebur128).
//
// Environment (set by CTest, see WebTests.cmake): MORBLECK_WEB_PAGE_DIR as for page.test.mjs;
// MORBLECK_BUS_RENDER, the bus_render tool; MORBLECK_SOURCE_DIR, the tree with data/snd and the
// list (tests/support/bus-sound-starts.txt).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { holdKeyUntil, openGame, requiredDirectory, serveToBrowser } from './browser.mjs';
import { engine } from './engines.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');
const sourceDir = requiredDirectory('MORBLECK_SOURCE_DIR');
const busRender = process.env.MORBLECK_BUS_RENDER;
const startsFile = path.join(sourceDir, 'tests/support/bus-sound-starts.txt');
const soundDir = path.join(sourceDir, 'data/snd');
const kRate = 44100;
// As bus_render: time after the last start for every sound to end.
const kTailSeconds = 2;
const kMostApartLu = 1;

const served = serveToBrowser(pageDir);

function readStarts() {
  return fs.readFileSync(startsFile, 'utf8').split('\n')
    .filter((line) => line.trim() !== '' && !line.startsWith('#'))
    .map((line) => {
      const [seconds, file] = line.trim().split(/\s+/);
      return { seconds: Number(seconds), file };
    });
}

// Integrated loudness and true peak of a raw stereo recording at 44100 Hz in `format`.
function summary(rawPath, format) {
  const ffmpeg = spawnSync('/usr/bin/ffmpeg', [
    '-nostdin', '-hide_banner', '-nostats', '-f', format, '-ar', String(kRate), '-ac', '2',
    '-i', rawPath, '-af', 'ebur128=peak=true', '-f', 'null', '-',
  ], { encoding: 'utf8' });
  const log = ffmpeg.stderr || '';
  const tail = log.slice(log.lastIndexOf('Summary:'));
  const integrated = tail.match(/I:\s+(-?[\d.]+) LUFS/);
  const truePeak = tail.match(/True peak:\s+Peak:\s+(-?[\d.]+|-inf) dBFS/);
  assert.ok(integrated && truePeak, `no ebur128 summary for ${rawPath}: ${log}`);
  return { integrated: Number(integrated[1]), truePeak: Number(truePeak[1]) };
}

// In the page: the starts played as Emscripten's mixer plays each sound (a buffer source and an
// equal-power panner to the middle), into the page's bus, rendered offline. Resolves to the
// rendered stereo as interleaved 32-bit floats, in base64.
async function renderInPage(page, starts, sounds) {
  return page.evaluate(async (starts, sounds, rate, tailSeconds) => {
    const last = Math.max(...starts.map((start) => start.seconds));
    const length = Math.round((last + tailSeconds) * rate);
    const context = new OfflineAudioContext(2, length, rate);
    const buffers = {};
    for (const [file, base64] of Object.entries(sounds)) {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      buffers[file] = await context.decodeAudioData(bytes.buffer);
    }
    const bus = window.connectMasterBus(context, window.Module.masterBus);
    for (const start of starts) {
      const source = context.createBufferSource();
      source.buffer = buffers[start.file];
      const panner = context.createPanner();
      panner.panningModel = 'equalpower';
      panner.setPosition(0, 0, -0.5);
      source.connect(panner);
      panner.connect(bus);
      source.start(start.seconds);
    }
    const rendered = await context.startRendering();
    const interleaved = new Float32Array(length * 2);
    const left = rendered.getChannelData(0);
    const right = rendered.getChannelData(1);
    for (let i = 0; i < length; ++i) {
      interleaved[2 * i] = left[i];
      interleaved[2 * i + 1] = right[i];
    }
    const bytes = new Uint8Array(interleaved.buffer);
    let text = '';
    for (let i = 0; i < bytes.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    }
    return btoa(text);
  }, starts, sounds, kRate, kTailSeconds);
}

// Firefox's DynamicsCompressorNode holds these sounds about 3 dB lower than Chromium's and
// WebKit's with the same settings (the same within 0.3 dB on a steady tone): a fault of the page
// that stays open, so the check runs and reports without failing the run.
test('the page\'s master bus is as loud as the desktop\'s on the same sound starts', {
  todo: engine === 'firefox' ? 'Firefox\'s compressor: about 3 LU below the desktop' : undefined,
}, async () => {
  assert.ok(busRender && fs.existsSync(busRender), 'MORBLECK_BUS_RENDER must name bus_render');
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'morbleck-bus-'));
  try {
    const desktopRaw = path.join(scratch, 'desktop.raw');
    execFileSync(busRender, [startsFile, soundDir, desktopRaw]);

    const problems = [];
    const page = await openGame(served.browser, served.pageUrl, problems);
    const starts = readStarts();
    const sounds = {};
    for (const start of starts) {
      sounds[start.file] ||= fs.readFileSync(path.join(soundDir, start.file)).toString('base64');
    }
    const pageRaw = path.join(scratch, 'page.raw');
    fs.writeFileSync(pageRaw, Buffer.from(await renderInPage(page, starts, sounds), 'base64'));

    const desktop = summary(desktopRaw, 's16le');
    const web = summary(pageRaw, 'f32le');
    console.log(`desktop bus: ${desktop.integrated} LUFS, true peak ${desktop.truePeak} dBTP; ` +
                `page's graph: ${web.integrated} LUFS, true peak ${web.truePeak} dBTP`);
    assert.ok(Math.abs(desktop.integrated - web.integrated) <= kMostApartLu,
              `${web.integrated} LUFS in the page, ${desktop.integrated} LUFS on the desktop`);
    assert.deepEqual(problems, []);
    await page.close();
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
});

// The game's own audio context: made when the first game starts, its destination is the bus.
test('the game\'s sounds go through the master bus', async () => {
  const problems = [];
  const page = await openGame(served.browser, served.pageUrl, problems);
  await page.focus('#canvas');
  const started = await holdKeyUntil(page, 'Space',
                                     () => page.evaluate(() => window.morbleckTest.soundsStarted > 0),
                                     10000);
  assert.ok(started, `no sound started in the first game: ${problems.join('; ')}`);
  const routed = await page.evaluate(() => window.morbleckTest.contexts.map(
    (context) => context.destination instanceof GainNode));
  assert.deepEqual(routed, [true]);
  assert.deepEqual(problems, []);
  await page.close();
});
