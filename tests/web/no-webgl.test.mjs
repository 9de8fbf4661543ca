// The page in a browser with WebGL turned off (engines.mjs: Chromium's --disable-webgl,
// Firefox's webgl.disabled, MiniBrowser's --enable-webgl=false): it says in the page that WebGL
// is missing and what to try, in place of a black canvas.
// Environment: as page.test.mjs, and MORBLECK_ENGINE.
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';

import { requiredDirectory, serve, waitFor } from './browser.mjs';
import { launchBrowser } from './engines.mjs';

const pageDir = requiredDirectory('MORBLECK_WEB_PAGE_DIR');

let server;
let closeBrowser;
let browser;
let base;

before(async () => {
  ({ child: server, base } = await serve(pageDir));
  ({ browser, close: closeBrowser } = await launchBrowser({ webgl: false }));
});

after(async () => {
  if (closeBrowser) {
    await closeBrowser();
  }
  if (server) {
    server.kill();
  }
});

test('without WebGL the page says so and what to try; no canvas, no loading bar', async () => {
  const page = await browser.newPage();
  try {
    await page.goto(`${base}morbleck.html`);
    const shown = await waitFor(() => page.evaluate(() => {
      const ended = document.getElementById('ended');
      return ended.hidden ? null : {
        text: ended.innerText,
        canvasShown: !document.getElementById('canvas').hidden,
        loadingShown: !document.getElementById('loading').hidden,
      };
    }), 20000);
    assert.ok(shown, 'the page said nothing');
    assert.match(shown.text, /no WebGL/);
    assert.match(shown.text, /Turn on WebGL/);
    assert.ok(!shown.canvasShown, 'the black canvas is still shown');
    assert.ok(!shown.loadingShown, 'the loading bar is still shown');
  } finally {
    await page.close();
  }
});
