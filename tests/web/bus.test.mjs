// The page's master bus in each engine: the game's sounds go through the bus that the page chose
// for the engine, and a fixed list of sound starts rendered offline through it is as loud as the
// desktop's bus makes the same list (within 1 LU, EBU R128 with ffmpeg's ebur128). The page's
// port of the desktop's bus to an audio worklet gives the desktop's samples in every engine.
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

import { holdKeyUntil, openGame, requiredDirectory, serveToBrowser, waitFor } from './browser.mjs';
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
// The worklet's samples against the desktop's 16-bit ones: the desktop's rounding to 16 bits is
// half a step; its float sums against the page's doubles a little more.
const kMostApartSample = 1 / 32768;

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
// equal-power panner to the middle), into the page's bus, rendered offline: the bus that the page
// chose for this engine, or the one that `kind` names. Resolves to the kind of bus and the
// rendered stereo as interleaved 32-bit floats, in base64.
async function renderInPage(page, starts, sounds, kind) {
  return page.evaluate(async (starts, sounds, rate, tailSeconds, kind) => {
    const last = Math.max(...starts.map((start) => start.seconds));
    const length = Math.round((last + tailSeconds) * rate);
    const context = new OfflineAudioContext(2, length, rate);
    const buffers = {};
    for (const [file, base64] of Object.entries(sounds)) {
      const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
      buffers[file] = await context.decodeAudioData(bytes.buffer);
    }
    const bus = window.connectMasterBus(context, window.Module.masterBus, kind);
    const wiredTo = await bus.busWired;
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
    return { kind: wiredTo, samples: btoa(text) };
  }, starts, sounds, kRate, kTailSeconds, kind);
}

// The list through the desktop's bus (bus_render) and through the page's, as raw files in
// `scratch`; resolves to their paths and the kind of bus the page used.
async function renderBoth(scratch, kind) {
  assert.ok(busRender && fs.existsSync(busRender), 'MORBLECK_BUS_RENDER must name bus_render');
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
  const rendered = await renderInPage(page, starts, sounds, kind);
  fs.writeFileSync(pageRaw, Buffer.from(rendered.samples, 'base64'));
  assert.deepEqual(problems, []);
  await page.close();
  return { desktopRaw, pageRaw, kind: rendered.kind };
}

async function inScratch(body) {
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'morbleck-bus-'));
  try {
    await body(scratch);
  } finally {
    fs.rmSync(scratch, { recursive: true, force: true });
  }
}

test('the page\'s master bus is as loud as the desktop\'s on the same sound starts', async () => {
  await inScratch(async (scratch) => {
    const { desktopRaw, pageRaw, kind } = await renderBoth(scratch);
    const desktop = summary(desktopRaw, 's16le');
    const web = summary(pageRaw, 'f32le');
    console.log(`desktop bus: ${desktop.integrated} LUFS, true peak ${desktop.truePeak} dBTP; ` +
                `page's bus (${kind}): ${web.integrated} LUFS, true peak ${web.truePeak} dBTP`);
    assert.ok(Math.abs(desktop.integrated - web.integrated) <= kMostApartLu,
              `${web.integrated} LUFS in the page, ${desktop.integrated} LUFS on the desktop`);
  });
});

// The bus that the page gives a browser whose compressor node stands still between sounds,
// made to play here in every engine.
test('the page\'s worklet bus gives the desktop bus\'s samples', async () => {
  await inScratch(async (scratch) => {
    const { desktopRaw, pageRaw, kind } = await renderBoth(scratch, 'worklet');
    assert.equal(kind, 'worklet', 'the page fell back to its nodes');
    const desktopBytes = fs.readFileSync(desktopRaw);
    const desktop = new Int16Array(desktopBytes.buffer, desktopBytes.byteOffset,
                                   desktopBytes.length / 2);
    const webBytes = fs.readFileSync(pageRaw);
    const web = new Float32Array(webBytes.buffer, webBytes.byteOffset, webBytes.length / 4);
    assert.equal(web.length, desktop.length);
    let worst = { apart: 0, at: 0 };
    for (let i = 0; i < web.length; ++i) {
      const apart = Math.abs(web[i] - desktop[i] / 32768);
      if (apart > worst.apart) {
        worst = { apart, at: i };
      }
    }
    const seconds = (Math.floor(worst.at / 2) / kRate).toFixed(3);
    console.log(`worklet against the desktop: at most ${(worst.apart * 32768).toFixed(2)} ` +
                `16-bit steps apart (at ${seconds} s)`);
    assert.ok(worst.apart <= kMostApartSample,
              `${web[worst.at]} in the page, ${desktop[worst.at] / 32768} on the desktop at ` +
              `${seconds} s`);
  });
});

// A page whose worklet cannot load (a host's content security policy that allows no blob:
// script, say) plays through the nodes, not into a bus never wired.
test('the page\'s bus falls back to its nodes when the worklet cannot load', async () => {
  const problems = [];
  const page = await openGame(served.browser, served.pageUrl, problems);
  const played = await page.evaluate(async () => {
    const context = new OfflineAudioContext(2, 4410, 44100);
    context.audioWorklet.addModule = () => Promise.reject(new Error('refused by the test'));
    const bus = window.connectMasterBus(context, window.Module.masterBus, 'worklet');
    const kind = await bus.busWired;
    const source = context.createConstantSource();
    source.connect(bus);
    source.start();
    const rendered = await context.startRendering();
    return { kind, peak: Math.max(...rendered.getChannelData(0).map(Math.abs)) };
  });
  assert.equal(played.kind, 'nodes');
  assert.ok(played.peak > 0.1, `the nodes played at most ${played.peak}`);
  assert.deepEqual(problems, []);
  await page.close();
});

// The game's own audio context: made when the first game starts, its destination is the bus,
// the one that the page found this engine needs.
test('the game\'s sounds go through the master bus the page chose', async () => {
  const problems = [];
  const page = await openGame(served.browser, served.pageUrl, problems);
  await page.focus('#canvas');
  const started = await holdKeyUntil(page, 'Space',
                                     () => page.evaluate(() => window.morbleckTest.soundsStarted > 0),
                                     10000);
  assert.ok(started, `no sound started in the first game: ${problems.join('; ')}`);
  const routed = await page.evaluate(async () => ({
    chosen: await window.masterBusKind(),
    buses: await Promise.all(window.morbleckTest.contexts.map(
      (context) => context.destination instanceof GainNode && context.destination.busWired)),
  }));
  console.log(`${engine}: the page chose the ${routed.chosen} bus`);
  assert.deepEqual(routed.buses, [routed.chosen]);
  // A context that waited for its bus to be wired runs once it is.
  const running = await waitFor(() => page.evaluate(
    () => window.morbleckTest.contexts.every((context) => context.state === 'running')), 3000);
  assert.ok(running, 'the game\'s audio context does not run');
  assert.deepEqual(problems, []);
  await page.close();
});
