// The parts of the page that need no browser, run in Node: the canvas's scale, the touches that
// hold a key, and the bundler that makes the page's modules one script.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import vm from 'node:vm';

import { KeyHolds } from '../../web/page/key-holds.mjs';
import { canvasScale } from '../../web/page/scale.mjs';

const bundler = new URL('../../web/bundle-page.mjs', import.meta.url).pathname;

test('the canvas is shown at the largest whole number of display pixels a unit that fits', () => {
  // Box (CSS pixels), devicePixelRatio, and the scale of the 640 x 480 canvas.
  const cases = [
    { box: [640, 480], ratio: 1, scale: 1 },
    { box: [640, 480], ratio: 1.25, scale: 0.8 },  // 2 display pixels a unit, not 2.5
    { box: [640, 480], ratio: 1.5, scale: 1 },     // 3 a unit
    { box: [640, 480], ratio: 2, scale: 1 },
    { box: [1920, 1080], ratio: 1, scale: 2 },     // full screen: the height limits it to 4
    { box: [1366, 768], ratio: 1, scale: 1.5 },    // 3 a unit fits, not 4
    { box: [1280, 800], ratio: 2, scale: 1.5 },    // 2560 x 1600 display pixels: 6 a unit
    { box: [300, 400], ratio: 1, scale: 0.46875 }, // under one pixel a unit: as large as fits
    { box: [800, 120], ratio: 1, scale: 0.25 },
  ];
  for (const { box, ratio, scale } of cases) {
    assert.equal(canvasScale(box[0], box[1], ratio, 640, 480), scale,
                 `${box.join(' x ')} at ${ratio}`);
  }
});

test('every unit is a square of whole display pixels wherever one pixel a unit fits', () => {
  for (const ratio of [1, 1.1, 1.25, 1.5, 1.75, 2, 2.625, 3]) {
    for (let width = 100; width <= 2600; width += 37) {
      for (let height = 80; height <= 1700; height += 41) {
        const scale = canvasScale(width, height, ratio, 640, 480);
        const where = `${width} x ${height} at ${ratio}`;
        assert.ok(640 * scale <= width + 1e-9 && 480 * scale <= height + 1e-9,
                  `${where} overflows`);
        const pixelsPerUnit = (scale * 640 * ratio) / 320;
        if (width * ratio >= 320 && height * ratio >= 240) {
          assert.ok(Math.abs(pixelsPerUnit - Math.round(pixelsPerUnit)) < 1e-9,
                    `${where}: ${pixelsPerUnit} pixels a unit`);
          // The next whole number would not fit.
          const larger = (Math.round(pixelsPerUnit) + 1) / ratio;
          assert.ok(320 * larger > width || 240 * larger > height, `${where}: not the largest`);
        }
      }
    }
  }
});

test('a key is held from the first touch on it to the last one\'s end', () => {
  // Each row: a touch starting (true) or ending (false) on a control's key, and whether the key
  // goes down or up with it.
  const steps = [
    ['Space', true, true],
    ['Space', true, false],      // a second finger on fire
    ['ArrowLeft', true, true],   // another key is its own
    ['Space', false, false],     // one finger lifts: the other still holds it
    ['ArrowLeft', false, true],
    ['Space', false, true],
    ['Space', false, false],     // an end with no touch left changes nothing
    ['Space', true, true],       // and the next touch holds it again
  ];
  const holds = new KeyHolds();
  steps.forEach(([code, down, changes], i) => {
    assert.equal(holds.change(code, down), changes, `step ${i}: ${code} ${down ? 'down' : 'up'}`);
  });
});

// Writes `files` (name: text) into a new folder with a shell page whose module is main.mjs, runs
// the bundler with `embeds` (PLACEHOLDER=file arguments), and returns its result and the page.
function bundle(files, embeds = []) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'morbleck-bundle-'));
  try {
    fs.writeFileSync(path.join(dir, 'shell.html'),
                     '<link rel="stylesheet" href="look.css">\n' +
                     '<script type="module" src="main.mjs"></script>\n');
    fs.writeFileSync(path.join(dir, 'look.css'), 'p { color: $1; }\n');
    for (const [name, text] of Object.entries({ ...files })) {
      fs.writeFileSync(path.join(dir, name), text);
    }
    const out = path.join(dir, 'out', 'page.html');
    const run = spawnSync(process.execPath,
                          [bundler, path.join(dir, 'shell.html'), out,
                           ...embeds.map(([name, file]) => `${name}=${path.join(dir, file)}`)],
                          { encoding: 'utf8' });
    const page = fs.existsSync(out) ? fs.readFileSync(out, 'utf8') : '';
    return { status: run.status, errors: run.stderr, page };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

// Runs the page's script from `page`; returns what it logged.
function runScript(page) {
  const script = page.match(/<script>\n([\s\S]*)<\/script>/);
  assert.ok(script, `no inline script in ${page}`);
  const logged = [];
  vm.runInNewContext(script[1], { log: (text) => logged.push(text) });
  return logged;
}

test('the bundle runs each module once, after the modules it imports', () => {
  const { status, errors, page } = bundle({
    'main.mjs': "import './b.mjs';\nimport { a } from './a.mjs';\nlog('main ' + a());\n",
    'a.mjs': "import { base } from './base.mjs';\nlog('a');\n" +
             'export function a() { return base + 1; }\n',
    'b.mjs': "import { base } from './base.mjs';\nimport { a } from './a.mjs';\n" +
             "log('b ' + (a() + base));\n",
    'base.mjs': "log('base');\nexport const base = 40;\n",
  });
  assert.equal(status, 0, errors);
  assert.deepEqual(runScript(page), ['base', 'a', 'b 81', 'main 41']);
  assert.match(page, /<style>\np \{ color: \$1; \}\n<\/style>/);
});

test('the bundle keeps each module\'s own names to it', () => {
  const { status, errors, page } = bundle({
    'main.mjs': "import { shown } from './a.mjs';\nconst hidden = 'main';\n" +
                "log(shown + ' ' + hidden);\n",
    'a.mjs': "const hidden = 'a';\nexport const shown = hidden;\n",
  });
  assert.equal(status, 0, errors);
  assert.deepEqual(runScript(page), ['a main']);
});

test('two modules that export one name make a script that does not compile', () => {
  const { status, errors, page } = bundle({
    'main.mjs': "import './a.mjs';\nimport './b.mjs';\n",
    'a.mjs': 'export function fit() {}\n',
    'b.mjs': 'export const fit = 1;\n',
  });
  assert.equal(status, 0, errors);
  assert.throws(() => runScript(page), { name: 'SyntaxError' });
});

test('the bundler refuses what it does not read, naming the module', () => {
  const cases = [
    { 'main.mjs': "import { a as b } from './a.mjs';\n", 'a.mjs': 'export const a = 1;\n' },
    { 'main.mjs': "import * as a from './a.mjs';\n", 'a.mjs': 'export const a = 1;\n' },
    { 'main.mjs': "import './a.mjs';\n", 'a.mjs': 'const a = 1;\nexport { a };\n' },
    { 'main.mjs': "import './a.mjs';\n", 'a.mjs': 'export default 1;\n' },
    { 'main.mjs': "import './a.mjs';\n", 'a.mjs': "import './main.mjs';\n" },
    { 'main.mjs': "import { x } from 'x';\n" },
  ];
  for (const files of cases) {
    const { status, errors } = bundle(files);
    assert.notEqual(status, 0, JSON.stringify(files));
    assert.match(errors, /(main|a)\.mjs/, JSON.stringify(files));
  }
});

test('a placeholder becomes the bytes of its file in base64, and one never used stops it', () => {
  const bytes = Buffer.from([0, 97, 115, 109, 1, 0, 0, 0, 255]);
  const files = { 'main.mjs': "const bytes = '@BYTES@';\nlog(bytes);\n", 'bytes.bin': bytes };
  const { status, errors, page } = bundle(files, [['@BYTES@', 'bytes.bin']]);
  assert.equal(status, 0, errors);
  assert.deepEqual(runScript(page), [bytes.toString('base64')]);
  const unused = bundle(files, [['@OTHER@', 'bytes.bin']]);
  assert.notEqual(unused.status, 0);
  assert.match(unused.errors, /@OTHER@/);
});
