// What every page test needs: the page served on 127.0.0.1, Debian's headless Chromium started
// the way the tests start it, a record of what the page should never say, polling helpers, and
// the CPU time of Chromium's processes.
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before } from 'node:test';
import puppeteer from 'puppeteer-core';

import { launchBrowser } from './engines.mjs';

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
  page.on('requestfailed', (request) => problems.push(`request failed: ${request.url()}`));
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

// The game's clock (its SDL reads Date.now) made slower on demand: a test that must catch
// something quick on screen sets window.morbleckTest.clockRate below 1. At rate 0 the clock
// stands still but for window.morbleckTest.advanceClock(ms), which moves it on at once (install
// with page.evaluateOnNewDocument(slowableClock), after countAudio).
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
  Date.now = () => Math.floor(gameBase + (realNow() - realBase) * rate);
}

// Opens the page in a new tab with the test's watchers installed, and waits until the game
// runs (the loading bar gone). `prepare(page)` runs before the page loads, for a viewport or
// stand-ins of the page's own. Resolves to the page, or throws saying what did not happen.
export async function openGame(browser, url, problems, prepare = async () => {}) {
  const page = await browser.newPage();
  watchProblems(page, problems);
  await page.evaluateOnNewDocument(countAudio);
  await page.evaluateOnNewDocument(slowableClock);
  await prepare(page);
  await page.goto(url);
  try {
    await page.waitForFunction(() => document.getElementById('loading').hidden,
                               { timeout: 15000, polling: kPollMs });
  } catch (error) {
    throw new Error(`the game did not start within 15 s: ${problems.join('; ') || error.message}`);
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

// A press as a player makes it, held until its effect shows: holds `key` on `page` until
// `condition` holds, then lets it go; resolves to what `condition` returned, or null.
export async function holdKeyUntil(page, key, condition, timeoutMs = 3000) {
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
