// The page tests' browser, in the engine that MORBLECK_ENGINE names: chromium (the default),
// firefox or webkit. Chromium and Firefox come through Puppeteer; WebKitGTK's MiniBrowser through
// W3C WebDriver (WebKitWebDriver), behind a page of the small part of Puppeteer's API that the
// tests use. Firefox and WebKit get an X display of their own, and Firefox an audio server.
import { execFile, spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { PNG } from 'pngjs';
import puppeteer from 'puppeteer-core';

import { launchChromium, sleep } from './browser.mjs';

export const kEngines = ['chromium', 'firefox', 'webkit'];
export const engine = process.env.MORBLECK_ENGINE || 'chromium';
if (!kEngines.includes(engine)) {
  throw new Error(`MORBLECK_ENGINE must be one of ${kEngines.join(', ')} (it is "${engine}")`);
}

const kFirefox = process.env.MORBLECK_FIREFOX || '/usr/bin/firefox-esr';
const kWebKitDriver = process.env.MORBLECK_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const kMiniBrowser = process.env.MORBLECK_MINIBROWSER ||
  '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

// For a check `engines` cannot make: the reason to print with node:test's skip, or undefined
// when this engine makes it. `engines` maps engine names to reasons.
export function skipReason(engines) {
  return engines[engine] ? `${engine}: ${engines[engine]}` : undefined;
}

// Spawns `command`, kills it by its id at `stops`' turn.
function spawnOwned(stops, command, args, options = {}) {
  const child = spawn(command, args, { stdio: 'ignore', ...options });
  stops.push(async () => {
    if (child.exitCode === null && child.signalCode === null) {
      const ended = new Promise((resolve) => child.once('exit', resolve));
      child.kill();
      await Promise.race([ended, sleep(3000)]);
    }
  });
  return child;
}

// Runs the stops, the last pushed first; one that hangs is left after 5 s.
async function runStops(stops) {
  for (const stop of stops.reverse()) {
    await Promise.race([stop().catch(() => {}), sleep(5000)]);
  }
}

// The ids of the processes that `pid` started.
function childProcesses(pid) {
  try {
    return fs.readdirSync(`/proc/${pid}/task`).flatMap((task) => fs.readFileSync(
      `/proc/${pid}/task/${task}/children`, 'utf8').split(' ').filter(Boolean).map(Number));
  } catch {
    return [];
  }
}

// A keyboard's repeat as players commonly set it: the first repeat after 250 ms, then one every
// 30 ms.
const kRepeatDelayMs = 250;
const kRepeatIntervalMs = 30;

// A private Xvfb server: resolves to its display name (":N").
async function startXvfb(stops) {
  const xvfb = spawnOwned(stops, 'Xvfb', ['-displayfd', '3', '-screen', '0', '1600x1200x24',
                                          '-nolisten', 'tcp', '-ardelay', `${kRepeatDelayMs}`,
                                          '-arinterval', `${kRepeatIntervalMs}`],
                          { stdio: ['ignore', 'ignore', 'ignore', 'pipe'] });
  const number = await new Promise((resolve, reject) => {
    let text = '';
    xvfb.stdio[3].on('data', (data) => {
      text += data;
      if (text.includes('\n')) {
        resolve(text.trim());
      }
    });
    xvfb.once('exit', (code) => reject(new Error(`Xvfb ended (${code}) before it listened`)));
    setTimeout(() => reject(new Error('Xvfb did not start within 10 s')), 10000);
  });
  return `:${number}`;
}

// A private PulseAudio server whose only sink is a null one: Firefox keeps every audio context
// suspended without a server. Its runtime folder is its own, so it meets no other server, and as
// root (CI) it runs as a user's server all the same. Resolves to the environment that leads to it.
async function startPulseAudio(stops, scratch) {
  const runtime = path.join(scratch, 'pulse');
  fs.mkdirSync(runtime, { recursive: true, mode: 0o700 });
  const socket = path.join(runtime, 'native');
  const env = { ...process.env, XDG_RUNTIME_DIR: runtime, PULSE_RUNTIME_PATH: runtime,
                PULSE_STATE_PATH: runtime, HOME: scratch };
  spawnOwned(stops, 'pulseaudio', [
    '--daemonize=no', '--exit-idle-time=-1', '--system=false', '--disallow-exit',
    '--use-pid-file=false', '-n', '--load=module-null-sink sink_name=morbleck',
    `--load=module-native-protocol-unix auth-anonymous=1 socket=${socket}`,
  ], { env });
  for (let i = 0; i < 100 && !fs.existsSync(socket); ++i) {
    await sleep(50);
  }
  if (!fs.existsSync(socket)) {
    throw new Error('PulseAudio did not start within 5 s');
  }
  return { PULSE_SERVER: `unix:${socket}` };
}

// The X key names (keysyms) for the key names the tests send (Puppeteer's, which are key codes).
const kKeysyms = {
  Space: 'space', Enter: 'Return', Escape: 'Escape', Pause: 'Pause', Alt: 'Alt_L',
  Shift: 'Shift_L', ShiftLeft: 'Shift_L', ArrowLeft: 'Left', ArrowUp: 'Up',
  ArrowRight: 'Right', ArrowDown: 'Down', Tab: 'Tab',
};
function keysym(key) {
  if (kKeysyms[key]) {
    return kKeysyms[key];
  }
  const letter = key.match(/^Key([A-Z])$/);
  if (letter) {
    return letter[1].toLowerCase();
  }
  if (/^[a-z0-9]$/i.test(key)) {
    return key;
  }
  throw new Error(`no X key name for the key "${key}"`);
}

// xdotool's numbers for the mouse buttons.
const kXButtons = { left: 1, middle: 2, right: 3 };
// How long MiniBrowser's own menu may take to show after a right click.
const kMenuTimeoutMs = 5000;
// How long a window changing size may take to settle enough for a screenshot of an element.
const kElementShotTimeoutMs = 30000;
// Where in a page's window the pointer goes to find where the viewport lies: well inside it.
const kPointerProbe = [190, 200];

// Runs xdotool on `display`; resolves to what it printed.
function xdotool(display, args) {
  return new Promise((resolve, reject) => {
    execFile('xdotool', args, { env: { ...process.env, DISPLAY: display } },
             (error, stdout, stderr) => {
               if (error) {
                 reject(new Error(`xdotool ${args.join(' ')}: ${stderr || error.message}`));
               } else {
                 resolve(stdout);
               }
             });
  });
}

// Puppeteer's Firefox, through WebDriver BiDi, knows no "Space", and its "Enter" is WebDriver's,
// the keypad's: each page's keyboard takes the tests' key names.
const kBidiKeys = { Space: ' ', Enter: '\uE006' };
function withKeyNames(page) {
  for (const method of ['down', 'up', 'press']) {
    const own = page.keyboard[method].bind(page.keyboard);
    page.keyboard[method] = (key, ...rest) => own(kBidiKeys[key] || key, ...rest);
  }
  return page;
}

async function launchFirefox({ webgl = true } = {}) {
  const stops = [];
  const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'morbleck-firefox-'));
  stops.push(async () => fs.rmSync(scratch, { recursive: true, force: true }));
  try {
    const display = await startXvfb(stops);
    const pulse = await startPulseAudio(stops, scratch);
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: kFirefox,
      headless: true,
      userDataDir: path.join(scratch, 'profile'),
      // Headless Firefox gets WebGL from Mesa only through an X display.
      env: { ...process.env, ...pulse, DISPLAY: display, HOME: scratch },
      extraPrefsFirefox: {
        'webgl.disabled': !webgl,
        // A player's Firefox lets a page start sound after a key press or a click only.
        'media.autoplay.default': 1,
        'media.autoplay.blocking_policy': 0,
        'browser.shell.checkDefaultBrowser': false,
      },
    });
    const newPage = browser.newPage.bind(browser);
    browser.newPage = async (...args) => withKeyNames(await newPage(...args));
    const close = async () => {
      await browser.close().catch(() => {});
      await runStops(stops);
    };
    return { browser, close };
  } catch (error) {
    await runStops(stops);
    throw error;
  }
}

// ---- WebKit through W3C WebDriver ----------------------------------------------------------

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// A WebDriver session: command(method, path, body) resolves to the answer's value, or throws
// with the driver's message.
class WebDriverSession {
  constructor(base, id) {
    this.base = base;
    this.id = id;
    this.queue = Promise.resolve();
  }

  static async start(base, capabilities) {
    const value = await WebDriverSession.request(base, 'POST', 'session',
                                                 { capabilities: { alwaysMatch: capabilities } });
    return new WebDriverSession(base, value.sessionId);
  }

  static async request(base, method, where, body) {
    const response = await fetch(`${base}${where}`, {
      method,
      headers: { 'Content-Type': 'application/json' },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const { value } = await response.json();
    if (value && value.error) {
      throw new Error(`WebDriver ${where}: ${value.error}: ${value.message}`);
    }
    return value;
  }

  // Commands go one at a time, each to the window it names (null: whatever is current).
  command(method, where, body, windowHandle = null) {
    const run = async () => {
      if (windowHandle && this.current !== windowHandle) {
        await WebDriverSession.request(this.base, 'POST', `session/${this.id}/window`,
                                       { handle: windowHandle });
        this.current = windowHandle;
      }
      return WebDriverSession.request(this.base, method, `session/${this.id}/${where}`, body);
    };
    const result = this.queue.then(run, run);
    this.queue = result.catch(() => {});
    return result;
  }
}

// What the preloaded scripts record for the test of the console and the page's errors.
function recordProblems() {
  window.morbleckProblems = [];
  for (const type of ['error', 'warn']) {
    const own = console[type].bind(console);
    console[type] = (...args) => {
      window.morbleckProblems.push({ type, text: args.map(String).join(' ') });
      own(...args);
    };
  }
  window.addEventListener('error', (event) => {
    window.morbleckProblems.push({ type: 'pageerror', text: String(event.message) });
  });
}

// Serves one page's requests from `target` (the test's server), the way Puppeteer's
// evaluateOnNewDocument works: each HTML page gets the page's preloaded scripts first, unless a
// service worker answers for the server. It also stands for the network: offline, it answers
// nothing.
class PageProxy {
  constructor(target) {
    this.target = new URL(target);
    this.preloads = [];
    this.offline = false;
    this.requests = [];
    this.server = http.createServer((request, response) => this.handle(request, response));
  }

  listen() {
    return new Promise((resolve) => {
      this.server.listen(0, '127.0.0.1', () => {
        this.origin = `http://127.0.0.1:${this.server.address().port}`;
        resolve();
      });
    });
  }

  handle(request, response) {
    this.requests.push(request.url);
    if (this.offline) {
      request.socket.destroy();
      return;
    }
    const forward = http.request({
      host: this.target.hostname, port: this.target.port, path: request.url,
      method: request.method, headers: { ...request.headers, host: this.target.host },
    }, (answer) => {
      // Only into a page the browser opens: the service worker's own download of the page must
      // have the bytes that its build's hash names.
      const type = answer.headers['content-type'] || '';
      const opened = (request.headers.accept || '').includes('text/html');
      if (!type.startsWith('text/html') || !opened || this.preloads.length === 0) {
        response.writeHead(answer.statusCode, answer.headers);
        answer.pipe(response);
        return;
      }
      const chunks = [];
      answer.on('data', (chunk) => chunks.push(chunk));
      answer.on('end', () => {
        const scripts = this.preloads.map((code) => `<script>${code}</script>`).join('');
        const html = Buffer.concat(chunks).toString('utf8').replace(/^(<!doctype html>)?/i,
                                                                     (doctype) => doctype + scripts);
        const headers = { ...answer.headers, 'content-length': Buffer.byteLength(html) };
        response.writeHead(answer.statusCode, headers);
        response.end(html);
      });
    });
    forward.on('error', () => response.destroy());
    request.pipe(forward);
  }

  // An address of the test's server as this proxy serves it.
  proxied(url) {
    const original = new URL(url);
    return `${this.origin}${original.pathname}${original.search}${original.hash}`;
  }

  close() {
    this.server.closeAllConnections();
    return new Promise((resolve) => this.server.close(resolve));
  }
}

class WebKitElement {
  constructor(page, selector) {
    this.page = page;
    this.selector = selector;
  }

  // WebKitWebDriver's own screenshot of an element leaves out the top of a WebGL canvas: the
  // element is cut out of a screenshot of the window instead.
  // While the window changes size (full screen and back), the element's place and the screenshot
  // can disagree; they are taken again until the element lies in the screenshot.
  async screenshot() {
    const deadline = Date.now() + kElementShotTimeoutMs;
    for (;;) {
      const box = await this.page.evaluate((selector) => {
        const rect = document.querySelector(selector).getBoundingClientRect();
        return { x: rect.x, y: rect.y, width: rect.width, height: rect.height,
                 ratio: window.devicePixelRatio };
      }, this.selector);
      const window = PNG.sync.read(await this.page.screenshot());
      const x = Math.round(box.x * box.ratio);
      const y = Math.round(box.y * box.ratio);
      const width = Math.min(Math.round(box.width * box.ratio), window.width - x);
      const height = Math.min(Math.round(box.height * box.ratio), window.height - y);
      if (x >= 0 && y >= 0 && width > 0 && height > 0) {
        const element = new PNG({ width, height });
        PNG.bitblt(window, element, x, y, width, height, 0, 0);
        return PNG.sync.write(element);
      }
      if (Date.now() >= deadline) {
        throw new Error(`${this.selector} at ${JSON.stringify(box)} is not in the window's ` +
                        `screenshot of ${window.width} x ${window.height}`);
      }
      await sleep(50);
    }
  }
}

// One window of MiniBrowser, behind the part of Puppeteer's Page that the tests use.
class WebKitPage {
  constructor(browser, handle) {
    this.browser = browser;
    this.session = browser.session;
    this.handle = handle;
    this.listeners = new Map();
    this.proxy = null;
    this.preloads = [`(${recordProblems})()`];
    // Keys come through the X server, as a keyboard's do: a key held down repeats by itself
    // (WebKitWebDriver's keys never repeat). A second down of a held key is the keyboard's own
    // repeat, so it sends nothing.
    this.held = new Set();
    this.keyboard = {
      down: async (key) => {
        if (!this.held.has(key)) {
          this.held.add(key);
          await this.sendKey('keydown', key);
        }
      },
      up: async (key) => {
        this.held.delete(key);
        await this.sendKey('keyup', key);
      },
      press: async (key, { delay = 0 } = {}) => {
        await this.keyboard.down(key);
        await sleep(delay);
        await this.keyboard.up(key);
      },
    };
    // The mouse is the X server's too: WebKitWebDriver's clicks are made inside WebKit and miss
    // some of what a real one does (a right click beside a focused element takes its focus).
    this.mouse = {
      click: async (x, y, { button = 'left' } = {}) => {
        await this.pointTo(x, y);
        const before = await this.browser.shownWindows(['--name', '.']);
        await xdotool(this.browser.display, ['click', String(kXButtons[button])]);
        if (button === 'right') {
          await this.closeMenu(before);
        }
      },
      move: (x, y) => this.pointTo(x, y),
    };
  }

  // A right click opens the browser's own menu, which takes the keys until it is closed; the
  // player closes it with Escape, which the page never sees. `before`: the windows shown before.
  // On a busy machine the menu can take seconds to show.
  async closeMenu(before) {
    const deadline = Date.now() + kMenuTimeoutMs;
    while (Date.now() < deadline) {
      const shown = await this.browser.shownWindows(['--name', '.']);
      if (shown.some((id) => !before.includes(id))) {
        await xdotool(this.browser.display, ['key', 'Escape']);
        return;
      }
      await sleep(50);
    }
  }

  // Puts the X pointer on the viewport's point (x, y). Where the viewport lies in the window
  // (below MiniBrowser's bar, if it shows one, and at the display's scale) is read from the page
  // each time: the pointer is put on a point of the window and the page says where it saw it.
  async pointTo(x, y) {
    const display = this.browser.display;
    await this.evaluate(() => {
      window.morbleckPointer = null;
      if (!window.morbleckPointerWatched) {
        window.morbleckPointerWatched = true;
        window.addEventListener('mousemove', (event) => {
          window.morbleckPointer = { x: event.clientX, y: event.clientY,
                                     ratio: window.devicePixelRatio };
        }, true);
      }
    });
    // Two moves, so that the second is a move even if the pointer was already there.
    for (const at of kPointerProbe) {
      await xdotool(display, ['mousemove', '--sync', '--window', this.xWindow, String(at),
                              String(at)]);
    }
    const seen = await (await this.waitForFunction(() => window.morbleckPointer,
                                                   { timeout: 3000, polling: 20 })).jsonValue();
    const probe = kPointerProbe[kPointerProbe.length - 1];
    const left = probe - seen.x * seen.ratio;
    const top = probe - seen.y * seen.ratio;
    await xdotool(display, ['mousemove', '--sync', '--window', this.xWindow,
                            String(Math.round(left + x * seen.ratio)),
                            String(Math.round(top + y * seen.ratio))]);
  }

  command(method, where, body) {
    return this.session.command(method, where, body, this.handle);
  }

  // The key goes to this page's window: the X focus is moved there first if it is elsewhere, as
  // Puppeteer's keys go to their page whichever has the focus.
  async sendKey(type, key) {
    const display = this.browser.display;
    const focused = (await xdotool(display, ['getwindowfocus']).catch(() => '')).trim();
    if (focused !== this.xWindow) {
      await xdotool(display, ['windowfocus', '--sync', this.xWindow]);
    }
    await xdotool(display, [type, keysym(key)]);
  }

  on(type, listener) {
    this.listeners.set(type, [...(this.listeners.get(type) || []), listener]);
    return this;
  }

  off(type, listener) {
    this.listeners.set(type, (this.listeners.get(type) || []).filter((l) => l !== listener));
    return this;
  }

  // Passes what the page recorded on its console and as errors to the listeners.
  async drainProblems() {
    const found = await this.command('POST', 'execute/sync', {
      script: 'const p = window.morbleckProblems || []; window.morbleckProblems = []; return p;',
      args: [],
    }).catch(() => []);
    for (const { type, text } of found || []) {
      if (type === 'pageerror') {
        (this.listeners.get('pageerror') || []).forEach((l) => l(new Error(text)));
      } else {
        (this.listeners.get('console') || []).forEach((l) => l({ type: () => type,
                                                                 text: () => text }));
      }
    }
  }

  // Runs `fn` (a function, or an expression's text) in the page with `args`; resolves to what
  // it returns, awaited.
  async evaluate(fn, ...args) {
    const code = typeof fn === 'function' ? `(${fn})` : `(() => (${fn}))`;
    const result = await this.command('POST', 'execute/async', {
      script: `const done = arguments[arguments.length - 1];
               Promise.resolve().then(() => ${code}(...arguments[0]))
                 .then((value) => done({ value }), (error) => done({ error: String(error) }));`,
      args: [args],
    });
    await this.drainProblems();
    if (result && result.error !== undefined) {
      throw new Error(`in the page: ${result.error}`);
    }
    return result ? result.value : undefined;
  }

  async evaluateOnNewDocument(fn, ...args) {
    this.preloads.push(`(${fn})(...${JSON.stringify(args)});`);
    if (this.proxy) {
      this.proxy.preloads = this.preloads;
    }
  }

  async waitForFunction(fn, { timeout = 30000, polling = 100 } = {}, ...args) {
    const deadline = Date.now() + timeout;
    for (;;) {
      const value = await this.evaluate(fn, ...args);
      if (value) {
        // As Puppeteer's, a handle whose jsonValue() is what the function returned.
        return { jsonValue: async () => value };
      }
      if (Date.now() >= deadline) {
        throw new Error(`waiting for ${String(fn).slice(0, 80)} failed: ${timeout} ms`);
      }
      await sleep(polling);
    }
  }

  async goto(url) {
    if (!this.proxy) {
      this.proxy = new PageProxy(url);
      this.proxy.preloads = this.preloads;
      await this.proxy.listen();
    }
    await this.command('POST', 'url', { url: this.proxy.proxied(url) });
  }

  async reload() {
    await this.command('POST', 'refresh', {});
  }

  // Resolves once the page has gone to another document and loaded it.
  async waitForNavigation({ timeout = 30000 } = {}) {
    await this.evaluate(() => { window.morbleckLeaving = true; });
    const deadline = Date.now() + timeout;
    while (!await this.evaluate(() => !window.morbleckLeaving &&
                                      document.readyState === 'complete').catch(() => false)) {
      if (Date.now() >= deadline) {
        throw new Error(`no new page within ${timeout} ms`);
      }
      await sleep(100);
    }
  }

  url() {
    return this.command('GET', 'url');
  }

  title() {
    return this.command('GET', 'title');
  }

  async setOfflineMode(offline) {
    this.proxy.offline = offline;
  }

  // The addresses that reached the network (the proxy) since the last call.
  takeNetworkRequests() {
    const requests = this.proxy.requests;
    this.proxy.requests = [];
    return requests;
  }

  async setViewport({ width, height }) {
    await this.command('POST', 'window/rect', { width, height });
  }

  // Pages are windows, and one in front of another hides nothing on a screen with no window
  // manager: the others are minimized, as a tab in front hides the tabs behind it.
  async bringToFront() {
    for (const other of this.browser.pages) {
      if (other !== this && !other.closed) {
        await other.command('POST', 'window/minimize', {}).catch(() => {});
      }
    }
    await this.command('POST', 'window/rect', {});
  }

  async $(selector) {
    const found = await this.evaluate((s) => document.querySelector(s) !== null, selector);
    return found ? new WebKitElement(this, selector) : null;
  }

  async $eval(selector, fn, ...args) {
    return this.evaluate(`(${fn})(document.querySelector(${JSON.stringify(selector)}), ` +
                         `...${JSON.stringify(args)})`);
  }

  async focus(selector) {
    await this.evaluate((s) => document.querySelector(s).focus(), selector);
  }

  async click(selector) {
    const box = await this.evaluate((s) => {
      const rect = document.querySelector(s).getBoundingClientRect();
      return { x: rect.x + rect.width / 2, y: rect.y + rect.height / 2 };
    }, selector);
    await this.mouse.click(box.x, box.y);
  }

  async screenshot() {
    return Buffer.from(await this.command('GET', 'screenshot'), 'base64');
  }

  async close() {
    if (this.closed) {
      return;
    }
    this.closed = true;
    await this.command('DELETE', 'window').catch(() => {});
    this.session.current = null;
    if (this.proxy) {
      await this.proxy.close();
    }
  }
}

class WebKitBrowser {
  constructor(session, blankWindow, display) {
    this.session = session;
    this.blankWindow = blankWindow;
    this.display = display;
    this.pages = [];
  }

  // The browser's windows that are on the screen, by their X ids; `which`: xdotool's search
  // terms, by default its windows (a menu has no class name).
  async shownWindows(which = ['--classname', 'MiniBrowser']) {
    const found = await xdotool(this.display, ['search', '--onlyvisible', ...which])
      .catch(() => '');
    return found.split('\n').filter(Boolean);
  }

  // Each page is a new window; the session's first stays open and blank, as the session ends
  // with its last window.
  async newPage() {
    // Windows, not tabs: WebKitWebDriver waits for ever for a screenshot of a tab behind another.
    const before = await this.shownWindows();
    const { handle } = await this.session.command('POST', 'window/new', { type: 'window' },
                                                  this.blankWindow);
    const page = new WebKitPage(this, handle);
    for (let i = 0; i < 100 && !page.xWindow; ++i) {
      page.xWindow = (await this.shownWindows()).find((id) => !before.includes(id));
      if (!page.xWindow) {
        await sleep(50);
      }
    }
    if (!page.xWindow) {
      throw new Error('the new window did not show within 5 s');
    }
    this.pages.push(page);
    return page;
  }

  async version() {
    return `MiniBrowser/${this.session.capabilities?.browserVersion || ''}`;
  }
}

// `displayScale`: GTK's scale for the whole browser (GDK_SCALE, a whole number), which the page
// reads as its devicePixelRatio; WebDriver has no way to set one for a page.
async function launchWebKit({ webgl = true, displayScale = 1 } = {}) {
  const stops = [];
  try {
    const display = await startXvfb(stops);
    const port = await freePort();
    // MiniBrowser inherits the driver's environment.
    const driver = spawnOwned(stops, kWebKitDriver, [`--port=${port}`], {
      env: { ...process.env, DISPLAY: display, GDK_SCALE: String(displayScale) },
    });
    // The driver's browser, should the driver end without ending it.
    stops.push(async () => {
      for (const pid of childProcesses(driver.pid)) {
        process.kill(pid);
      }
    });
    const base = `http://127.0.0.1:${port}/`;
    let session = null;
    for (let i = 0; i < 100 && !session; ++i) {
      try {
        session = await WebDriverSession.start(base, {
          'webkitgtk:browserOptions': {
            binary: kMiniBrowser,
            args: ['--automation', `--enable-webgl=${webgl}`,
                   // Safari's rule: sound and media only after a tap, a click or a key.
                   '--media-playback-requires-user-gesture=true'],
          },
        });
      } catch (error) {
        if (!/fetch failed|ECONNREFUSED/.test(String(error.cause || error))) {
          throw error;
        }
        await sleep(50);
      }
    }
    if (!session) {
      throw new Error('WebKitWebDriver did not answer within 5 s');
    }
    stops.push(() => WebDriverSession.request(base, 'DELETE', `session/${session.id}`));
    const browser = new WebKitBrowser(session, await session.command('GET', 'window'), display);
    stops.push(() => Promise.all(browser.pages.map((page) => page.close())));
    return { browser, close: () => runStops(stops) };
  } catch (error) {
    await runStops(stops);
    throw error;
  }
}

// Starts the engine that MORBLECK_ENGINE names, or `engine`; resolves to { browser, close }.
// `webgl: false` starts it with WebGL turned off. `displayScale` (WebKit only, a whole number)
// is the display scale of the browser's every page; Chromium and Firefox set one per page
// (setViewport's deviceScaleFactor).
export function launchBrowser({ webgl = true, engine: which = engine, displayScale = 1 } = {}) {
  switch (which) {
    case 'firefox':
      return launchFirefox({ webgl });
    case 'webkit':
      return launchWebKit({ webgl, displayScale });
    default:
      return launchChromium(webgl ? [] : ['--disable-webgl']);
  }
}
