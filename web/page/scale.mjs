// The scale at which the game's screen is shown: its 320 x 240 units at the largest whole
// number of the display's own pixels that fits.
export const kUnitsWide = 320;
export const kUnitsHigh = 240;

// The canvas's scale (its CSS size over its own, canvasWidth x canvasHeight) in a box of
// width x height CSS pixels, on a display with `ratio` of its pixels to a CSS pixel
// (devicePixelRatio), so that every unit is a square of equal pixels at any display scale; below
// one pixel a unit, the largest size that fits.
export function canvasScale(width, height, ratio, canvasWidth, canvasHeight) {
  const pixelsPerUnit = Math.floor(Math.min(width * ratio / kUnitsWide,
                                            height * ratio / kUnitsHigh));
  if (pixelsPerUnit >= 1) {
    return pixelsPerUnit * kUnitsWide / ratio / canvasWidth;
  }
  return Math.min(width / canvasWidth, height / canvasHeight);
}
