// Emscripten's Module: how the game's script finds the page (its canvas, its messages, its
// loading bar) and tells it of each frame drawn and of the game's end.
import { canvas, loading } from './elements.mjs';
import { presenter } from './frame-copy.mjs';
import { gameAborted, gameExited, gameRunning, noteError } from './messages.mjs';
import { fetchMusic, musicAfterFrame, pageMusic } from './music.mjs';

const statusText = document.getElementById('status');
const progress = document.getElementById('progress');

// Each frame the game has drawn: the copy for the display where there is one; the first frame
// takes the loading bar away and gives the game the keys. The second, which waits for the
// display's frame after the first, fetches the music: only once the game is on the screen, and
// the first game does not wait for it.
let framesDrawn = 0;
function showGame() {
  if (!gameRunning()) {
    return;
  }
  presenter.frameDrawn();
  musicAfterFrame();
  framesDrawn += 1;
  if (!loading.hidden) {
    loading.hidden = true;
    canvas.focus({ preventScroll: true });
  } else if (framesDrawn === 2) {
    fetchMusic();
  }
}

window.Module = {
  canvas: canvas,
  // Keys go to the game only while its canvas has the focus, so the rest of the page, and the
  // page after the game, keep their keys.
  keyboardListeningElement: canvas,
  // The sounds are decoded by the audio context when the game loads them, so that they play
  // through it, and obey its state, instead of through audio elements of their own.
  noAudioDecoding: true,
  print: function (text) {
    console.log(text);
  },
  // Standard error: the game's messages, and Emscripten's notes about itself.
  printErr: function (text) {
    console.warn(text);
    noteError(text);
  },
  setStatus: function (text) {
    // "Downloading data... (loaded/total)" while the data comes. Its "" once the game runs
    // can come a display frame before the game has drawn anything (Firefox, WebKit): the
    // loading screen waits for the first drawn frame instead of showing a blank canvas.
    const counts = text.match(/\((\d+)\/(\d+)\)/);
    if (counts) {
      progress.value = Number(counts[1]) / Number(counts[2]);
      statusText.textContent = 'Loading...';
    }
  },
  // Each frame the game has drawn; the first takes the loading screen away.
  onFrameDrawn: showGame,
  // The game's music (Music.cpp) plays through the page.
  music: pageMusic,
  onExit: gameExited,
  onAbort: gameAborted,
};
