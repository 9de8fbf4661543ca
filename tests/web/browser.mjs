// What every page test needs: the page served on 127.0.0.1, Debian's headless Chromium started
// the way the tests start it, a record of what the page should never say, polling helpers, the
// game's clock and frames as the test sees and steps them, and the CPU time of Chromium's
// processes.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

import { launchBrowser } from './engines.mjs';
import { canvasPicture } from './screen.mjs';

export const kPollMs = 40;

export const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

export function requiredDirectory(name) {
  const dir = process.env[name];
  if (!dir || !fs.existsSync(dir)) {
    throw new Error(`${name} must name an existing directory (it is "${dir}")`);
  }
  return dir;
}

// Starts a Python web server, `args` after python3's, that prints the port it took on
// 127.0.0.1; resolves to the child process and its base address. `name` is for messages.
export function startServer(name, args) {
  return new Promise((resolve, reject) => {
    const child = spawn('python3', ['-u', ...args], { stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    const onData = (data) => {
      output += data;
      const port = output.match(/port (\d+)/);
      if (port) {
        child.stdout.off('data', onData);
        resolve({ child, base: `http://127.0.0.1:${port[1]}/` });
      }
    };
    child.stdout.on('data', onData);
    child.stderr.on('data', (data) => { output += data; });
    child.on('exit', (code) => reject(new Error(`${name} ended (${code}): ${output}`)));
    setTimeout(() => reject(new Error(`${name} did not start: ${output}`)), 10000);
  });
}

// Serves `dir` with Python's http.server on a free port of 127.0.0.1; resolves to the child
// process and its base address.
export function serve(dir) {
  return startServer('http.server',
                     ['-m', 'http.server', '0', '--bind', '127.0.0.1', '--directory', dir]);
}

// Starts headless Chromium (MORBLECK_CHROMIUM, default /usr/bin/chromium) in a new profile;
// resolves to { browser, close }, where close() also removes the profile.
export async function launchChromium(extraArgs = []) {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), 'morbleck-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: process.env.MORBLECK_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    userDataDir,
    args: [
      // CI runs as root, where Chromium's sandbox cannot start.
      '--no-sandbox',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--no-first-run',
      '--disable-quic',
      // WebGL on the CPU, as there is no GPU here.
      '--enable-unsafe-swiftshader',
      // Desktop Chromium's own rule: sound only after the player has touched the page.
      '--autoplay-policy=document-user-activation-required',
      ...extraArgs,
    ],
  });
  const close = async () => {
    await browser.close();
    fs.rmSync(userDataDir, { recursive: true, force: true });
  };
  return { browser, close };
}

// Records in `problems` everything the page's console and network say that a player should
// never see.
export function watchProblems(page, problems) {
  page.on('console', (message) => {
    const text = message.text();
    if (message.type() === 'error' ||
        (message.type() === 'warn' && /WebGL|GL_INVALID|GL ERROR/i.test(text) &&
         !/GPU stall due to ReadPixels/.test(text))) {
      problems.push(`console ${message.type()}: ${text}`);
    }
  });
  page.on('pageerror', (error) => problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()} (${request.failure()?.errorText})`));
  page.on('response', (response) => {
    if (response.status() >= 400) {
      problems.push(`HTTP ${response.status()}: ${response.url()}`);
    }
  });
}

// Sounds started and audio contexts made, counted in the page from its first script on
// (install with page.evaluateOnNewDocument(countAudio)).
export function countAudio() {
  window.morbleckTest = { soundsStarted: 0, contexts: [] };
  const PageAudioContext = window.AudioContext;
  window.AudioContext = class extends PageAudioContext {
    constructor(...args) {
      super(...args);
      window.morbleckTest.contexts.push(this);
    }
  };
  const start = AudioBufferSourceNode.prototype.start;
  AudioBufferSourceNode.prototype.start = function (...args) {
    window.morbleckTest.soundsStarted += 1;
    return start.apply(this, args);
  };
}

// Polls `condition` (async) until it returns something truthy, or null when the time is up.
export async function waitFor(condition, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const result = await condition();
    if (result) {
      return result;
    }
    if (Date.now() >= deadline) {
      return null;
    }
    await sleep(kPollMs);
  }
}

// The game's clock (its SDL reads Date.now) made slower on demand: window.morbleckTest.clockRate
// below 1. At rate 0 the clock stands still but for window.morbleckTest.advanceClock(ms), which
// moves it on at once, and the game runs no frame until it does: a test that must catch something
// quick on screen steps the game a frame at a time (stopGameClock, stepGame). Install with
// page.evaluateOnNewDocument(slowableClock), after countAudio.
export function slowableClock() {
  const realNow = Date.now.bind(Date);
  let realBase = realNow();
  let gameBase = realBase;
  let rate = 1;
  Object.defineProperty(window.morbleckTest, 'clockRate', {
    get() { return rate; },
    set(value) {
      gameBase = Date.now();
      realBase = realNow();
      rate = value;
    },
  });
  window.morbleckTest.advanceClock = (ms) => {
    gameBase += ms;
  };
  Date.now = () => {
    let now = Math.floor(gameBase + (realNow() - realBase) * rate);
    // The time past the longest frame, if one is set (countGameFrames), is lost.
    const test = window.morbleckTest;
    const longest = test.longestFrameMs ? test.frameClock + test.longestFrameMs : null;
    if (longest !== null && test.frameClock !== null && now > longest) {
      gameBase -= now - longest;
      now = longest;
    }
    return now;
  };
}

// The game's frames as the page draws them (the game clears its canvas once a frame): how many
// so far, the game's clock at the last, and how many had been drawn when the page last saw a key
// event. window.morbleckTest.frameAt(clock) resolves once a frame has been drawn with the game's
// clock at `clock` or later. With `longestFrameMs`, the game's clock moves on at most that much
// from one frame to the next (install with page.evaluateOnNewDocument(countGameFrames,
// longestFrameMs), after slowableClock).
export function countGameFrames(longestFrameMs = null) {
  const test = window.morbleckTest;
  test.longestFrameMs = longestFrameMs;
  test.frames = 0;
  test.frameClock = null;
  test.framesAtLastKey = 0;
  test.lastKey = null;
  const waiting = [];
  test.frameAt = (clock) => new Promise((resolve) => {
    if (test.frameClock !== null && test.frameClock >= clock) {
      resolve();
    } else {
      waiting.push({ clock, resolve });
    }
  });
  for (const context of [window.WebGLRenderingContext, window.WebGL2RenderingContext]) {
    if (!context) {
      continue;
    }
    const clear = context.prototype.clear;
    context.prototype.clear = function (...args) {
      test.frames += 1;
      test.frameClock = Date.now();
      for (let i = waiting.length - 1; i >= 0; --i) {
        if (test.frameClock >= waiting[i].clock) {
          waiting[i].resolve();
          waiting.splice(i, 1);
        }
      }
      return clear.apply(this, args);
    };
  }
  for (const type of ['keydown', 'keyup']) {
    document.addEventListener(type, (event) => {
      test.framesAtLastKey = test.frames;
      test.lastKey = `${event.type} ${event.code}`;
    }, true);
  }
}

// A frame of a 60 Hz display, in whole milliseconds as the game's clock gives them.
export const kGameFrameMs = 16;
// How long a frame of the game may take on a busy machine before a test gives up on it.
const kFramesTimeoutMs = 20000;
// Frames stepped in one call into the page: WebDriver gives a call 30 s.
const kFramesPerCall = 8;

// Stops the game's clock: from the frame that takes up the time until now, the game runs no
// frame until stepGame moves its clock on. Something quick on the screen (a shot in flight, the
// cannon crossing the part of its row that is read) is then watched frame by frame, however
// long each screenshot takes.
export async function stopGameClock(page) {
  const stoppedAt = await page.evaluate(() => {
    window.morbleckTest.clockRate = 0;
    return Date.now();
  });
  await waitForGameFrames(page, (clock) => window.morbleckTest.frameClock >= clock, stoppedAt);
}

// The game's clock at its own pace again.
export function runGameClock(page) {
  return page.evaluate(() => { window.morbleckTest.clockRate = 1; });
}

// With the game's clock stopped: moves it on by `frameMs` `frames` times, each time waiting until
// the game has drawn the frame that took up that time; a few frames to each call into the page,
// and kFramesTimeoutMs for each frame.
export async function stepGame(page, frames = 1, frameMs = kGameFrameMs) {
  for (let done = 0; done < frames;) {
    const drawn = await page.evaluate(async (count, ms, timeoutMs) => {
      const test = window.morbleckTest;
      for (let i = 0; i < count; ++i) {
        test.advanceClock(ms);
        const frame = await Promise.race([
          test.frameAt(Date.now()).then(() => true),
          new Promise((resolve) => setTimeout(() => resolve(false), timeoutMs)),
        ]);
        if (!frame) {
          return i;
        }
      }
      return count;
    }, Math.min(kFramesPerCall, frames - done), frameMs, kFramesTimeoutMs);
    if (drawn === 0) {
      throw new Error(`the game did not draw a frame of ${frameMs} ms within ` +
                      `${kFramesTimeoutMs / 1000} s (${done} of ${frames} drawn)`);
    }
    done += drawn;
  }
}

// With the game's clock stopped: steps the game a frame at a time, and after each frame looks at
// the canvas, until `condition(picture)` returns something truthy; resolves to that, or to null
// after `maxFrames` frames.
export async function stepUntilShown(page, condition, maxFrames) {
  for (let frame = 0; frame < maxFrames; ++frame) {
    await stepGame(page);
    const result = condition(await canvasPicture(page));
    if (result) {
      return result;
    }
  }
  return null;
}

// Waits until `condition(arg)`, run in the page, holds, with a generous deadline; throws saying
// what it waited for otherwise.
async function waitForGameFrames(page, condition, arg) {
  if (!await waitFor(() => page.evaluate(condition, arg), kFramesTimeoutMs)) {
    throw new Error(`the game's frames did not come within ${kFramesTimeoutMs / 1000} s: ` +
                    String(condition));
  }
}

// Waits until the page has seen `lastKey` (as "keyup Space", of KeyboardEvent's type and code),
// and the game has taken up every key event until then and drawn a frame after it: the frame
// after the event reads it, the one after that shows what it did.
export async function gameTookUpKeys(page, lastKey) {
  await waitForGameFrames(page, (key) => {
    const test = window.morbleckTest;
    return test.lastKey === key && test.frames >= test.framesAtLastKey + 2;
  }, lastKey);
}

// Waits until the game has drawn `count` more frames, at whatever pace the machine allows: the
// deadline is for each next frame.
export async function gameFramesToCome(page, count) {
  const target = await page.evaluate(() => window.morbleckTest.frames) + count;
  for (let frames = target - count; frames < target;) {
    await waitForGameFrames(page, (seen) => window.morbleckTest.frames > seen, frames);
    frames = await page.evaluate(() => window.morbleckTest.frames);
  }
}

// How long the page may take to load and start the game on a busy machine.
const kStartTimeoutMs = 60000;
// The most of a frame that the game hands its scenes. A busy machine's browser can take more than
// a second for a frame of the game, which the game takes for a stall and pauses: the tests that
// play the game take no more than this from the clock for any frame, and play on.
export const kLongestFrameMs = 250;

// Opens the page in a new tab with the test's watchers installed, and waits until the game
// runs (the loading bar gone). `prepare(page)` runs before the page loads, for a viewport or
// stand-ins of the page's own. Resolves to the page, or throws saying what did not happen.
export async function openGame(browser, url, problems, prepare = async () => {}) {
  const page = await browser.newPage();
  watchProblems(page, problems);
  await page.evaluateOnNewDocument(countAudio);
  await page.evaluateOnNewDocument(slowableClock);
  await page.evaluateOnNewDocument(countGameFrames, kLongestFrameMs);
  await prepare(page);
  await page.goto(url);
  try {
    await page.waitForFunction(() => document.getElementById('loading').hidden,
                               { timeout: kStartTimeoutMs, polling: kPollMs });
  } catch (error) {
    throw new Error(`the game did not start within ${kStartTimeoutMs / 1000} s: ` +
                    (problems.join('; ') || error.message));
  }
  return page;
}

// For a test file: serves `pageDir` and starts the browser (engines.mjs: Chromium unless
// MORBLECK_ENGINE names another) before its tests, and stops both after them. The returned
// record's `browser` and `pageUrl` (the game's page) are set once the tests run.
export function serveToBrowser(pageDir) {
  const served = { browser: null, pageUrl: null };
  let server = null;
  let closeChromium = null;
  before(async () => {
    const { child, base } = await serve(pageDir);
    server = child;
    served.pageUrl = `${base}morbleck.html`;
    ({ browser: served.browser, close: closeChromium } = await launchBrowser());
  });
  after(async () => {
    if (closeChromium) {
      await closeChromium();
    }
    if (server) {
      server.kill();
    }
  });
  return served;
}

// How long a key may be held for its effect to show on a busy machine.
const kHoldTimeoutMs = 30000;

// A press as a player makes it, held until its effect shows: holds `key` on `page` until
// `condition` holds, then lets it go; resolves to what `condition` returned, or null.
export async function holdKeyUntil(page, key, condition, timeoutMs = kHoldTimeoutMs) {
  await page.keyboard.down(key);
  const met = await waitFor(condition, timeoutMs);
  await page.keyboard.up(key);
  return met;
}

// Seconds of CPU used so far by each of Chromium's processes (the browser process and every
// process below it), by process id: `all` its threads, `mainThread` alone, and whether it is a
// `renderer`. Read from /proc.
export function chromiumCpuTimes(browser) {
  const clockTicks = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
  // After the command's name, which may hold spaces: state, ppid, ... utime (14), stime (15).
  const statFields = (file) => {
    const stat = fs.readFileSync(file, 'utf8');
    return stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  };
  const cpuSeconds = (fields) => (Number(fields[11]) + Number(fields[12])) / clockTicks;
  const children = new Map();
  const processes = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) {
      continue;
    }
    try {
      const fields = statFields(`/proc/${name}/stat`);
      const ppid = Number(fields[1]);
      processes.set(Number(name), {
        all: cpuSeconds(fields),
        mainThread: cpuSeconds(statFields(`/proc/${name}/task/${name}/stat`)),
        renderer: fs.readFileSync(`/proc/${name}/cmdline`, 'utf8').includes('--type=renderer'),
      });
      children.set(ppid, [...(children.get(ppid) || []), Number(name)]);
    } catch {
      continue; // gone since the listing
    }
  }
  const times = new Map();
  const pending = [browser.process().pid];
  while (pending.length > 0) {
    const pid = pending.pop();
    if (processes.has(pid)) {
      times.set(pid, processes.get(pid));
    }
    pending.push(...(children.get(pid) || []));
  }
  return times;
}
