// What the page says in place of the game: that it has ended, that the browser has no WebGL, or
// that a file could not be loaded.
import { canvas, loading, shown } from './elements.mjs';

const ended = document.getElementById('ended');
const endedText = document.getElementById('ended-text');
const playAgain = document.getElementById('play-again');
let running = true;
let lastError = '';

// Until the game ends, or the page has said that it cannot start.
export function gameRunning() {
  return running;
}

// Escape, or a fatal error, ends the program: the page says so instead of showing the last
// frame, and a reload plays again.
export function showEnd(message) {
  if (!running) {
    return;
  }
  running = false;
  if (document.fullscreenElement) {
    document.exitFullscreen();
  }
  loading.hidden = true;
  canvas.hidden = true;
  shown.hidden = true;
  endedText.textContent = message;
  ended.hidden = false;
  playAgain.focus();
}
playAgain.addEventListener('click', function () {
  location.reload();
});

// The game draws with WebGL. A browser that has it turned off, or cannot make it work here,
// gives the game no context, and the game would stop on a black canvas: the page says what is
// missing instead.
const canvasContext = canvas.getContext;
canvas.getContext = function (type) {
  const context = canvasContext.apply(canvas, arguments);
  if (!context && /webgl/.test(type)) {
    showEnd('The game cannot start: this browser has no WebGL, which the game draws with. ' +
            'Turn on WebGL (or hardware acceleration) in its settings, or try another browser.');
  }
  return context;
};

// The game never starts when morbleck.data or morbleck.wasm cannot be downloaded, or when the
// browser cannot decode a picture in the data; Emscripten only says so on the console, which
// would leave "Loading..." up for ever. The page names what failed instead.
// Each: what the loader says, and what the page says then.
const loadFailures = [
  [/Preloading file (\S+) failed/, 'the browser cannot decode $1'],
  [/([\w.-]+\.data)\b/, 'could not download $1'],
  [/fetching of the wasm failed/, 'could not download morbleck.wasm'],
];
// Returns whether `text`, a message from the loader, told of such a failure.
function reportLoadFailure(text) {
  if (loading.hidden) {
    return false;
  }
  for (let i = 0; i < loadFailures.length; ++i) {
    const found = String(text).match(loadFailures[i][0]);
    if (found) {
      showEnd('The game cannot start: ' + found[0].replace(loadFailures[i][0], loadFailures[i][1]) +
              '.');
      return true;
    }
  }
  return false;
}
// A failed download of the data throws from the loader's own request handler.
window.addEventListener('error', function (event) {
  reportLoadFailure(event.message);
});

// A line of the game's standard error: the game's messages, and Emscripten's notes about itself.
// The game's last words before a failure go on the page too.
export function noteError(text) {
  lastError = text;
  reportLoadFailure(text);
}

// The program's end: Escape (status 0), or a failure.
export function gameExited(status) {
  showEnd(status === 0 ? 'The game has ended.' : 'The game stopped: ' + lastError);
}

export function gameAborted(what) {
  if (!reportLoadFailure(lastError + ' ' + what)) {
    showEnd('The game stopped with an error: ' + what);
  }
}
