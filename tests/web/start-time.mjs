// Start-time benchmark: how long the game's page takes from navigation to a running game (the
// loading overlay gone), cold, against a bare SDL 1.2 OpenGL program built with the same
// Emscripten and GL emulation (bench/web), each run in a new Chromium with a new profile, the two
// taking turns. Prints the medians, their ratio, and the bytes each page downloads for its start,
// plain and gzip-compressed, and those that it fetches after it (the game's music); then the
// game's cold start in each browser engine (engines.mjs), Chromium's beside Firefox's and
// WebKitGTK's. Figures only: nothing here passes or fails on a time.
//
// Usage: node start-time.mjs PAGE_DIR WORK_DIR [RUNS]   (7 runs by default)
//   PAGE_DIR  the built game page (build/web); WORK_DIR  where the bare program is built
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import zlib from 'node:zlib';

import { serve, sleep } from './browser.mjs';
import { kEngines, launchBrowser } from './engines.mjs';

const [pageDir, workDir, runsText] = process.argv.slice(2);
if (!pageDir || !workDir) {
  console.error('usage: node start-time.mjs PAGE_DIR WORK_DIR [RUNS]');
  process.exit(2);
}
const runs = Number(runsText || 7);
const benchDir = fileURLToPath(new URL('../../bench/web', import.meta.url));
const kTimeoutMs = 30000;
const kSettleMs = 2000;

// The bare program, linked as the game's page was before any tuning: -O2, GL emulation.
function buildBare(dir) {
  fs.mkdirSync(dir, { recursive: true });
  execFileSync('em++', ['-O2', '-g0', '-sLEGACY_GL_EMULATION=1', '-sMINIFY_HTML=0',
                        '--shell-file', path.join(benchDir, 'bare.html'),
                        path.join(benchDir, 'BareGl.cpp'), '-o', path.join(dir, 'index.html')],
               { stdio: 'inherit', env: { ...process.env,
                 NODE_PATH: [process.env.NODE_PATH, '/usr/share/nodejs'].filter(Boolean).join(':') } });
}

// Records in window.startedAt the page's time (from navigation) at which it runs: the game's
// loading overlay hidden, or the bare program's first frame.
function watchStart() {
  const record = () => {
    if (window.startedAt === undefined) {
      window.startedAt = performance.now();
    }
  };
  Object.defineProperty(window, 'bareRunning', { set: record, configurable: true });
  // What the page fetches once it runs (the game's music) does not hold its start.
  window.fetchedAfterStart = [];
  const pageFetch = window.fetch.bind(window);
  window.fetch = (resource, ...options) => {
    if (window.startedAt !== undefined) {
      const url = resource instanceof Request ? resource.url : String(resource);
      window.fetchedAfterStart.push(new URL(url, location.href).pathname);
    }
    return pageFetch(resource, ...options);
  };
  document.addEventListener('DOMContentLoaded', () => {
    const loading = document.getElementById('loading');
    if (loading) {
      new MutationObserver(() => loading.hidden && record())
        .observe(loading, { attributes: true });
    }
  });
}

// One cold start of `url`: a new browser of the engine named (Chromium by default) and a new
// profile. Resolves to the milliseconds from navigation to running, the files that came over
// the network for the start (Puppeteer's engines only), and those that the page asked for after it.
async function coldStart(url, engine = 'chromium') {
  const { browser, close } = await launchBrowser({ engine });
  try {
    const page = await browser.newPage();
    const files = new Map();
    page.on('response', (response) => {
      if (response.url().startsWith('http') && !response.fromServiceWorker()) {
        files.set(new URL(response.url()).pathname, true);
      }
    });
    await page.evaluateOnNewDocument(watchStart);
    // A player's browser is running before the game's page opens: the browser's own start (its
    // built-in pages and services) is left to settle, not counted against either page.
    await sleep(kSettleMs);
    await page.goto(url, { waitUntil: 'domcontentloaded' });
    await page.waitForFunction(() => window.startedAt !== undefined,
                               { timeout: kTimeoutMs, polling: 20 });
    const later = await page.evaluate(() => window.fetchedAfterStart);
    return { ms: await page.evaluate(() => window.startedAt),
             files: [...files.keys()].filter((file) => !later.includes(file)),
             later: [...new Set(later)] };
  } finally {
    await close();
  }
}

const median = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
};

// The bytes of the files a start downloaded, as they lie in `siteDir`, plain and gzip -9.
function bytesSent(siteDir, files) {
  let plain = 0;
  let gzip = 0;
  for (const file of files) {
    const local = path.join(siteDir, decodeURIComponent(file));
    const bytes = fs.readFileSync(fs.statSync(local).isDirectory() ? path.join(local, 'index.html')
                                                                     : local);
    plain += bytes.length;
    gzip += zlib.gzipSync(bytes, { level: 9 }).length;
  }
  return { plain, gzip };
}

const siteDir = path.join(workDir, 'site');
fs.rmSync(siteDir, { recursive: true, force: true });
buildBare(path.join(siteDir, 'bare'));
fs.mkdirSync(path.join(siteDir, 'game'));
for (const name of fs.readdirSync(pageDir)) {
  if (/^(index\.html|morbleck\.|manifest\.|service-worker\.js$|icons$|music$)/.test(name)) {
    fs.cpSync(path.join(pageDir, name), path.join(siteDir, 'game', name), { recursive: true });
  }
}
const { child: server, base } = await serve(siteDir);
const pages = [
  { name: 'the game', url: `${base}game/morbleck.html`, times: [], files: [], later: [] },
  { name: 'the bare program', url: `${base}bare/`, times: [], files: [], later: [] },
];
// The game in the other engines; Chromium's figure is the game's own above.
const engineTimes = new Map(kEngines.filter((name) => name !== 'chromium').map((name) => [name, []]));
try {
  for (let run = 0; run < runs; ++run) {
    for (const page of pages) {
      const { ms, files, later } = await coldStart(page.url);
      page.times.push(ms);
      page.files = files;
      page.later = later;
    }
    for (const [name, times] of engineTimes) {
      times.push((await coldStart(pages[0].url, name)).ms);
    }
  }
} finally {
  server.kill();
}

const lines = [`cold start, navigation to running, median of ${runs} (new Chromium each run):`];
for (const page of pages) {
  const { plain, gzip } = bytesSent(siteDir, page.files);
  lines.push(`  ${page.name}: ${median(page.times).toFixed(0)} ms ` +
             `(runs: ${page.times.map((ms) => ms.toFixed(0)).join(' ')}); ` +
             `${(plain / 1024).toFixed(0)} KB sent, ${(gzip / 1024).toFixed(0)} KB gzip-compressed ` +
             `(${page.files.join(' ')})`);
  if (page.later.length > 0) {
    const { plain: laterPlain } = bytesSent(siteDir, page.later);
    lines.push(`    then ${(laterPlain / 1024).toFixed(0)} KB that the page asked for after its ` +
               `start, which did not hold it (${page.later.join(' ')})`);
  }
}
lines.push(`  ratio: ${(median(pages[0].times) / median(pages[1].times)).toFixed(2)}`);
lines.push(`the game's cold start in each engine, median of ${runs} (new browser each run):`);
for (const [name, times] of [['chromium', pages[0].times], ...engineTimes]) {
  lines.push(`  ${name}: ${median(times).toFixed(0)} ms ` +
             `(runs: ${times.map((ms) => ms.toFixed(0)).join(' ')})`);
}
console.log(lines.join('\n'));
