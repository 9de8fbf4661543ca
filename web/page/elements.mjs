// The parts of the page that more than one of its scripts reaches.
export const gameScreen = document.getElementById('screen');
export const canvas = document.getElementById('canvas');
// The copy of the game's frames where the engine needs one (frame-copy.mjs).
export const shown = document.getElementById('shown');
// The loading screen over the canvas, hidden once the game has drawn its first frame.
export const loading = document.getElementById('loading');
