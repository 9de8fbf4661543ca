// The page's script: each concern in a module of its own, run in this order before the game's.
import './keys.mjs';
import './screen.mjs';
import './audio.mjs';
import './touch.mjs';
import './messages.mjs';
import './offline.mjs';
import './settings.mjs';
