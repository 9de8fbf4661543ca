// WebKit's copy of each frame the game draws, onto a 2-D canvas that it scales as its CSS says.
//
// WebKit shows a scaled WebGL canvas smoothed, whatever its image-rendering says, which blurs
// every edge of the game's units; it shows a scaled 2-D canvas as that says. There, wherever the
// canvas is shown at another size than it is drawn, each frame that the game draws is copied
// as it is onto a 2-D canvas of the same size that lies over the game's and is shown as the
// game's is, so that the game's units are squares of whole pixels. The game's canvas keeps the
// focus, the keys and the taps. Whether there is a copy changes with the next drawn frame, so
// that the copy never shows empty.
// The page cannot read what the display shows, so it cannot find out whether the engine smooths:
// it goes by the engine's name. Chromium and Firefox scale the WebGL canvas as its CSS says, and
// exactly as the copy would only at whole scales (at 150 % they round half units and the box's
// edges otherwise), and the copy costs them a read of the frame each time: they get none. Every
// browser on an iPhone or an iPad is WebKit, whatever it calls itself; Chromium's kin name
// AppleWebKit too, and Chrome, Edge or Opera besides.
import { canvas, shown } from './elements.mjs';

const smoothsScaledWebGL = /AppleWebKit\//.test(navigator.userAgent) &&
                           !/(Chrome|Chromium|Edg|OPR)\//.test(navigator.userAgent);

export const presenter = {
  wanted: false,
  context: null,
  // The canvas's shown size in the display's pixels.
  fit: function (width, height) {
    this.wanted = smoothsScaledWebGL && (width !== canvas.width || height !== canvas.height);
  },
  // In the task in which the game drew, while its frame is still in the WebGL canvas.
  frameDrawn: function () {
    if (!this.wanted) {
      if (!shown.hidden) {
        shown.hidden = true;
      }
      return;
    }
    if (shown.width !== canvas.width || shown.height !== canvas.height || !this.context) {
      shown.width = canvas.width;
      shown.height = canvas.height;
      this.context = shown.getContext('2d', { alpha: false });
    }
    this.context.drawImage(canvas, 0, 0);
    if (shown.hidden) {
      shown.hidden = false;
    }
  },
};
