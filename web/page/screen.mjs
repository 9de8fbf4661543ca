// The game's screen: the canvas fitted at a whole scale to its box, and Alt+Enter's full screen.
import { canvas, gameScreen } from './elements.mjs';
import { presenter } from './frame-copy.mjs';
import { canvasScale } from './scale.mjs';

// Alt+Enter: the browser's full screen for the game's screen, and back. The game itself
// switches its mode too; in the page that mode keeps the canvas's size.
canvas.addEventListener('keydown', function (event) {
  if (!event.altKey || (event.code !== 'Enter' && event.code !== 'NumpadEnter') ||
      event.repeat) {
    return;
  }
  if (document.fullscreenElement) {
    document.exitFullscreen();
  } else if (gameScreen.requestFullscreen) {
    gameScreen.requestFullscreen().catch(function () {});
  }
});

// The box is the page's 640 x 480 on the desktop, the screen in full screen, and what the
// controls leave on a touch screen.
function fitCanvas() {
  const ratio = window.devicePixelRatio || 1;
  const scale = canvasScale(gameScreen.clientWidth, gameScreen.clientHeight, ratio,
                            canvas.width, canvas.height);
  gameScreen.style.setProperty('--scale', String(scale));
  const pixels = scale * ratio;
  presenter.fit(Math.round(canvas.width * pixels), Math.round(canvas.height * pixels));
}
// The screen's box changes size a moment after the full-screen change is announced.
new ResizeObserver(fitCanvas).observe(gameScreen);
// A new display scale, as when the window moves to another monitor, changes no box size.
function watchPixelRatio() {
  matchMedia('(resolution: ' + window.devicePixelRatio + 'dppx)').addEventListener(
    'change', function () {
      fitCanvas();
      watchPixelRatio();
    }, { once: true });
}
watchPixelRatio();
document.addEventListener('fullscreenchange', function () {
  fitCanvas();
  canvas.focus({ preventScroll: true });
});
