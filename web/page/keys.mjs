// The keys and the focus: the game hears the keys while its canvas has the focus, which the
// first click or key on the page gives it.
import { canvas } from './elements.mjs';
import { gameRunning } from './messages.mjs';

// The game's keys must not scroll the page while it plays.
const gameKeys = ['Space', 'Enter', 'NumpadEnter', 'ArrowLeft', 'ArrowRight', 'ArrowUp',
                  'ArrowDown'];

// Keys count only while the canvas has the focus; the first click or key on the page gives
// it the focus, so the game hears the keys from then on.
function focusGame(event) {
  if (!gameRunning() || document.activeElement === canvas ||
      event.target instanceof HTMLButtonElement) {
    return;
  }
  canvas.focus({ preventScroll: true });
  if (event.type === 'keydown') {
    // The touch controls' keys come to the canvas itself, which the game hears them on.
    if (event.target !== canvas) {
      passKeyToGame(event);
    }
    // Nor may the key that brings the focus scroll the page.
    if (gameKeys.indexOf(event.code) >= 0) {
      event.preventDefault();
    }
  }
}

// The key that brings the focus went to the page, before the focus moved: the game hears it
// as well, so that it counts (P after a click elsewhere goes on at once), and the page keeps
// from it what the game keeps from its keys. The copy stays on the canvas: the rest of the
// page has had the key once.
function passKeyToGame(event) {
  const copy = new KeyboardEvent('keydown', {
    code: event.code, key: event.key, location: event.location, repeat: event.repeat,
    altKey: event.altKey, ctrlKey: event.ctrlKey, shiftKey: event.shiftKey,
    metaKey: event.metaKey, cancelable: true,
  });
  // The game's SDL reads the legacy key code, which the constructor cannot set.
  Object.defineProperty(copy, 'keyCode', { value: event.keyCode });
  Object.defineProperty(copy, 'which', { value: event.which });
  canvas.dispatchEvent(copy);
  if (copy.defaultPrevented) {
    event.preventDefault();
  }
}
// After the click, whose own default would take the focus to the page.
document.addEventListener('click', focusGame);
document.addEventListener('keydown', focusGame);

canvas.addEventListener('keydown', function (event) {
  if (gameKeys.indexOf(event.code) >= 0) {
    event.preventDefault();
  }
});

// The game hears of a lost focus only from the window, but its keys also go when the canvas
// loses the focus within the page: the page tells it so as the window's blur, and it pauses.
canvas.addEventListener('blur', function () {
  if (gameRunning()) {
    window.dispatchEvent(new FocusEvent('blur'));
  }
});
