// The page's master bus in each engine: the desktop's own bus, compiled to WebAssembly and run in
// an audio worklet, gives the desktop's samples, and a fixed list of sound starts rendered offline
// through it is as loud as the desktop's bus makes the same list (EBU R128 with ffmpeg's ebur128).
// The game's sounds go through it, and none starts before it is wired. Where no worklet can run,
// Web Audio's nodes stand in for it, and the page says so.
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
import { engine, skipReason } from './engines.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');
const sourceDir = requiredDirectory('MORBLECK_SOURCE_DIR');
const busRender = process.env.MORBLECK_BUS_RENDER;
const startsFile = path.join(sourceDir, 'tests/support/bus-sound-starts.txt');
const soundDir = path.join(sourceDir, 'data/snd');
const kRate = 44100;
// As bus_render: time after the last start for every sound to end.
const kTailSeconds = 2;
// The desktop's own bus in the page: as loud as the desktop's but for the page's float mix.
const kMostApartLu = 0.3;
// Web Audio's nodes, which stand for the bus where no worklet runs: their timing differs.
const kNodesMostApartLu = 1;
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

// The bus in the page against the desktop's, in loudness: the one the page chose (`kind`
// undefined) or the one `kind` names, within `mostApartLu`.
async function compareLoudness(kind, mostApartLu) {
  await inScratch(async (scratch) => {
    const rendered = await renderBoth(scratch, kind);
    const desktop = summary(rendered.desktopRaw, 's16le');
    const web = summary(rendered.pageRaw, 'f32le');
    console.log(`desktop bus: ${desktop.integrated} LUFS, true peak ${desktop.truePeak} dBTP; ` +
                `page's bus (${rendered.kind}): ${web.integrated} LUFS, ` +
                `true peak ${web.truePeak} dBTP`);
    assert.equal(rendered.kind, kind || 'worklet');
    assert.ok(Math.abs(desktop.integrated - web.integrated) <= mostApartLu,
              `${web.integrated} LUFS in the page, ${desktop.integrated} LUFS on the desktop`);
  });
}

test('the page\'s master bus is as loud as the desktop\'s on the same sound starts', async () => {
  await compareLoudness(undefined, kMostApartLu);
});

// Firefox's compressor node stands still while no sound plays into it, so its gain does not come
// back in the silences between sounds: through the nodes the list reads about 3 LU quieter there.
test('where no worklet runs, the nodes are about as loud as the desktop\'s bus', {
  skip: skipReason({ firefox: 'its compressor node\'s gain stands still between sounds, ' +
                              'and the list reads 3 LU down through it' }),
}, async () => {
  await compareLoudness('nodes', kNodesMostApartLu);
});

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
// script, say) plays through the nodes, not into a bus never wired, and says so on its console.
test('the page\'s bus falls back to its nodes when the worklet cannot load', async () => {
  const problems = [];
  const page = await openGame(served.browser, served.pageUrl, problems);
  const played = await page.evaluate(async () => {
    const said = [];
    const warn = console.warn;
    console.warn = (...args) => {
      said.push(args.join(' '));
      warn.apply(console, args);
    };
    const context = new OfflineAudioContext(2, 4410, 44100);
    context.audioWorklet.addModule = () => Promise.reject(new Error('refused by the test'));
    const bus = window.connectMasterBus(context, window.Module.masterBus, 'worklet');
    const kind = await bus.busWired;
    console.warn = warn;
    const source = context.createConstantSource();
    source.connect(bus);
    source.start();
    const rendered = await context.startRendering();
    return { kind, said, peak: Math.max(...rendered.getChannelData(0).map(Math.abs)) };
  });
  assert.equal(played.kind, 'nodes');
  assert.ok(played.peak > 0.1, `the nodes played at most ${played.peak}`);
  assert.equal(played.said.length, 1, `the page said: ${JSON.stringify(played.said)}`);
  assert.match(played.said[0], /worklet did not load \(.*refused by the test\).*nodes/);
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
  // Every engine here has audio worklets, and the page on 127.0.0.1 is a secure context.
  assert.equal(routed.chosen, 'worklet');
  assert.deepEqual(routed.buses, [routed.chosen]);
  // A context that waited for its bus to be wired runs once it is.
  const running = await waitFor(() => page.evaluate(
    () => window.morbleckTest.contexts.every((context) => context.state === 'running')), 3000);
  assert.ok(running, 'the game\'s audio context does not run');
  assert.deepEqual(problems, []);
  await page.close();
});

// In the page before its own script: each audio worklet's module waits to load until the test lets
// it (window.morbleckTest.worklets), and the real resume of an audio context, each sound's
// start and each change of a context's state are recorded with whether its bus was wired then.
function holdWorkletLoads() {
  const held = [];
  const addModule = AudioWorklet.prototype.addModule;
  AudioWorklet.prototype.addModule = function (...args) {
    return new Promise((resolve) => held.push(resolve)).then(() => addModule.apply(this, args));
  };
  const record = window.morbleckTest.audioRecord = [];
  const note = (context, what) => record.push({
    what, state: context.state, time: context.currentTime,
    wired: Boolean(context.destination.busKind),
  });
  window.morbleckTest.worklets = {
    waiting: () => held.length,
    release: () => held.splice(0).forEach((resolve) => resolve()),
  };
  const resume = AudioContext.prototype.resume;
  AudioContext.prototype.resume = function (...args) {
    note(this, 'resume');
    return resume.apply(this, args);
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    note(this.context, 'sound');
    return start.apply(this, args);
  };
  const Counted = window.AudioContext;
  window.AudioContext = class extends Counted {
    constructor(...args) {
      super(...args);
      this.addEventListener('statechange', () => note(this, 'state'));
    }
  };
  // A key's keydown, or a click's mousedown, has been handled everywhere once its keyup or
  // click comes.
  window.morbleckTest.inputsDone = 0;
  for (const type of ['keyup', 'click']) {
    document.addEventListener(type, () => { window.morbleckTest.inputsDone += 1; }, true);
  }
}

// Emscripten's mixer resumes a suspended context on the next keydown, mousedown or touchstart.
// The game's context waits, suspended, while its bus's worklet loads; a key pressed then must
// not start its sounds early, past the bus or into nothing.
test('no sound starts before the bus is wired, whatever keys come while the worklet loads',
     async () => {
  const problems = [];
  const page = await openGame(served.browser, served.pageUrl, problems,
                              (opened) => opened.evaluateOnNewDocument(holdWorkletLoads));
  await page.focus('#canvas');
  // Space starts a game, whose first sounds start into the context that waits for its bus.
  const context = () => page.evaluate(() => ({
    state: window.morbleckTest.contexts[0].state,
    time: window.morbleckTest.contexts[0].currentTime,
    busKind: window.morbleckTest.contexts[0].destination.busKind,
    record: window.morbleckTest.audioRecord,
  }));
  const waiting = await holdKeyUntil(page, 'Space', () => page.evaluate(
    () => window.morbleckTest.worklets.waiting() > 0 &&
          window.morbleckTest.audioRecord.some((entry) => entry.what === 'sound') &&
          window.morbleckTest.contexts[0].state === 'suspended'), 10000);
  assert.ok(waiting, `no game with sound while the worklet loads: ${problems.join('; ')}`);
  const held = await context();

  // A key, and a click on the game, while it loads.
  const inputsDone = await page.evaluate(() => window.morbleckTest.inputsDone);
  await page.keyboard.press('ArrowLeft');
  await page.mouse.click(320, 240);
  assert.ok(await waitFor(() => page.evaluate((n) => window.morbleckTest.inputsDone >= n + 2,
                                              inputsDone), 5000),
            'the key and the click never came');
  const pressed = await context();
  const early = pressed.record.filter((entry) => entry.what === 'resume' && !entry.wired);
  assert.deepEqual(early, [], 'the context was resumed before its bus was wired');
  assert.equal(pressed.state, 'suspended');
  assert.equal(pressed.time, held.time, 'the context played on with no bus');

  // Once the bus is wired, the context runs: the held sounds play, through it.
  await page.evaluate(() => window.morbleckTest.worklets.release());
  const running = await waitFor(async () => (await context()).state === 'running', 10000);
  assert.ok(running, 'the context did not run once its bus was wired');
  const wired = await context();
  assert.equal(wired.busKind, 'worklet');
  const firstSound = wired.record.findIndex((entry) => entry.what === 'sound');
  const unwired = wired.record.slice(firstSound).filter(
    (entry) => entry.what === 'state' && entry.state === 'running' && !entry.wired);
  assert.deepEqual(unwired, [], 'the context ran with a sound started before its bus was wired');
  assert.deepEqual(problems, []);
  await page.close();
});
