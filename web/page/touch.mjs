// Touch screens: the page laid out around the game's screen with on-screen controls, each of
// which holds the keys it stands for while a finger is on it.
import { canvas, gameScreen } from './elements.mjs';
import { KeyHolds } from './key-holds.mjs';
import { gameRunning } from './messages.mjs';

// Touch screens get the on-screen controls and a page laid out around them.
function setUpTouchLayout() {
  const touch = navigator.maxTouchPoints > 0 || matchMedia('(pointer: coarse)').matches;
  document.documentElement.classList.toggle('touch', touch);
  if (!touch) {
    return;
  }
  const orient = function () {
    document.documentElement.classList.toggle('portrait',
                                              window.innerHeight > window.innerWidth);
  };
  orient();
  window.addEventListener('resize', orient);
  // No gesture of the page's own (double tap zoom, long press menu) on top of the game's.
  document.addEventListener('dblclick', function (event) { event.preventDefault(); });
  document.addEventListener('contextmenu', function (event) { event.preventDefault(); });
}
setUpTouchLayout();

// The keys the controls send: the codes the game's SDL reads them by.
const keyCodes = { ArrowLeft: 37, ArrowRight: 39, ShiftLeft: 16, Space: 32, Enter: 13,
                   Pause: 19, KeyM: 77 };
const keyNames = { ArrowLeft: 'ArrowLeft', ArrowRight: 'ArrowRight', ShiftLeft: 'Shift',
                   Space: ' ', Enter: 'Enter', Pause: 'Pause', KeyM: 'm' };
const keyHolds = new KeyHolds();
function sendKey(code, down) {
  const event = new KeyboardEvent(down ? 'keydown' : 'keyup', {
    code: code, key: keyNames[code], location: code === 'ShiftLeft' ? 1 : 0,
    bubbles: true, cancelable: true,
  });
  // The game's SDL reads the legacy key code, which the constructor cannot set.
  Object.defineProperty(event, 'keyCode', { value: keyCodes[code] });
  Object.defineProperty(event, 'which', { value: keyCodes[code] });
  canvas.dispatchEvent(event);
}
function holdKeys(codes, down) {
  codes.forEach(function (code) {
    if (keyHolds.change(code, down)) {
      sendKey(code, down);
    }
  });
}

// A control holds its keys from a touch's start to its end; each touch is its own pointer,
// so several controls are held at once.
function holdWhileTouched(element, codes, onHold) {
  const pointers = new Set();
  element.addEventListener('pointerdown', function (event) {
    event.preventDefault();
    if (!gameRunning() || pointers.has(event.pointerId)) {
      return;
    }
    pointers.add(event.pointerId);
    onHold(true);
    holdKeys(codes, true);
  });
  const letGo = function (event) {
    if (!pointers.delete(event.pointerId)) {
      return;
    }
    onHold(pointers.size > 0);
    holdKeys(codes, false);
  };
  ['pointerup', 'pointercancel', 'lostpointercapture'].forEach(function (type) {
    element.addEventListener(type, letGo);
  });
}

// The buttons beside the game, and on a touch screen the game's screen itself, which stands
// for Return: a tap starts a game and leaves the game-over screen. Fire holds Space alone, so
// a finger still on it as a game ends does not skip the score.
function setUpTouchControls() {
  document.querySelectorAll('.touch-pad button').forEach(function (button) {
    holdWhileTouched(button, button.dataset.keys.split(' '), function (held) {
      button.classList.toggle('held', held);
    });
  });
  if (document.documentElement.classList.contains('touch')) {
    holdWhileTouched(gameScreen, ['Enter'], function () {});
  }
}
setUpTouchControls();
