// Where the game's pictures sit on its screen, and the checks the page test makes on a
// screenshot of the canvas. The same layout and thresholds as the desktop end-to-end tests
// (tests/e2e/ScreenLayout.h and GameFixture.cpp), here for PNG screenshots read with pngjs.
import fs from 'node:fs';
import { PNG } from 'pngjs';

// The 640 x 480 canvas shows the logical 320 x 240 screen at 2 pixels per unit.
export const kScale = 2;
export const kCanvasWidth = 640;
export const kCanvasHeight = 480;

// Rectangles of the logical screen, in units from its top-left corner.
export const kTitlePicture = { x: 96, y: 56, width: 128, height: 128 };
export const kHealthBarMiddle = { x: 12, y: 7, width: 294, height: 2 };
export const kScore = { x: 20, y: 16, width: 50, height: 8 };
// The cannon, less the bottom unit that the border covers.
export const kCannon = { x: 152, y: 232, width: 16, height: 7 };
export const kBunkers = [
  { x: 30, y: 198, width: 32, height: 26 },
  { x: 102, y: 198, width: 32, height: 26 },
  { x: 174, y: 198, width: 32, height: 26 },
  { x: 246, y: 198, width: 32, height: 26 },
];
// The column in which a shot fired from the cannon's start rises: x 159.5 to 160.5.
const kShotLogicalX = 160;

// Shares of a region's pixels: "something is drawn here", "nothing is drawn here".
const kPictureMinShare = 0.02;
const kLabelMinPixels = 12;
const kBarMinShare = 0.9;
const kGoneMaxShare = 0.01;
// A shot is 6 units (12 pixels) tall; a pixel of rounding at either end is allowed.
const kShotMinRun = 10;
const kShotMaxRun = 14;

// An RGB picture: width, height and 4 bytes (RGBA) per pixel, as pngjs reads them.
export class Picture {
  constructor(png) {
    this.width = png.width;
    this.height = png.height;
    this.data = png.data;
  }

  static fromPng(buffer) {
    return new Picture(PNG.sync.read(buffer));
  }

  static fromFile(path) {
    return Picture.fromPng(fs.readFileSync(path));
  }

  at(x, y) {
    const i = (y * this.width + x) * 4;
    return [this.data[i], this.data[i + 1], this.data[i + 2]];
  }

  // Pixels of `rect` (in pixels, clipped to the picture) for which `test` holds, and how many
  // were looked at.
  count(rect, test) {
    let matching = 0;
    let total = 0;
    const x0 = Math.max(0, rect.x);
    const y0 = Math.max(0, rect.y);
    const x1 = Math.min(this.width, rect.x + rect.width);
    const y1 = Math.min(this.height, rect.y + rect.height);
    for (let y = y0; y < y1; ++y) {
      for (let x = x0; x < x1; ++x) {
        ++total;
        if (test(this.at(x, y))) {
          ++matching;
        }
      }
    }
    return { matching, total };
  }

  countNonBlack(rect) {
    return this.count(rect, (c) => !isBlack(c)).matching;
  }

  nonBlackFraction(rect) {
    const { matching, total } = this.count(rect, (c) => !isBlack(c));
    return total === 0 ? 0 : matching / total;
  }

  // Pixels whose colour differs from `other`'s at the same place by more than `tolerance` in a
  // channel; pictures of different sizes differ everywhere.
  countDifferent(other, tolerance = 0) {
    if (other.width !== this.width || other.height !== this.height) {
      return Math.max(this.width * this.height, other.width * other.height);
    }
    let different = 0;
    for (let i = 0; i < this.data.length; i += 4) {
      if (Math.abs(this.data[i] - other.data[i]) > tolerance ||
          Math.abs(this.data[i + 1] - other.data[i + 1]) > tolerance ||
          Math.abs(this.data[i + 2] - other.data[i + 2]) > tolerance) {
        ++different;
      }
    }
    return different;
  }

  // The picture at another size, each pixel taken from the nearest one: a canvas shown at
  // another scale, brought back to the canvas's own 640 x 480.
  scaledTo(width, height) {
    if (width === this.width && height === this.height) {
      return this;
    }
    const data = Buffer.alloc(width * height * 4);
    for (let y = 0; y < height; ++y) {
      const fromY = Math.min(this.height - 1, Math.floor((y + 0.5) * this.height / height));
      for (let x = 0; x < width; ++x) {
        const fromX = Math.min(this.width - 1, Math.floor((x + 0.5) * this.width / width));
        this.data.copy(data, (y * width + x) * 4, (fromY * this.width + fromX) * 4,
                       (fromY * this.width + fromX) * 4 + 4);
      }
    }
    return new Picture({ width, height, data });
  }

  savePng(path) {
    const png = new PNG({ width: this.width, height: this.height });
    this.data.copy(png.data);
    fs.writeFileSync(path, PNG.sync.write(png));
  }
}

// What the page's canvas shows now, brought back to the canvas's own 640 x 480 when the page
// shows it at another size.
export async function canvasPicture(page) {
  const canvas = await page.$('#canvas');
  const picture = Picture.fromPng(Buffer.from(await canvas.screenshot()));
  return picture.scaledTo(kCanvasWidth, kCanvasHeight);
}

export function isBlack([r, g, b]) {
  return r === 0 && g === 0 && b === 0;
}

export function isWhite([r, g, b]) {
  return r >= 250 && g >= 250 && b >= 250;
}

// A logical rectangle in canvas pixels.
export function toPixels(rect, scale = kScale) {
  return {
    x: rect.x * scale,
    y: rect.y * scale,
    width: rect.width * scale,
    height: rect.height * scale,
  };
}

export function titlePictureShown(picture) {
  return picture.nonBlackFraction(toPixels(kTitlePicture)) >= kPictureMinShare;
}

// What is missing from the play field (four bunkers, the cannon, the health bar, the score),
// or an empty list when all of it is shown and the title is gone.
export function missingFromPlayField(picture) {
  const missing = [];
  kBunkers.forEach((bunker, i) => {
    if (picture.nonBlackFraction(toPixels(bunker)) < kPictureMinShare) {
      missing.push(`bunker ${i + 1}`);
    }
  });
  if (picture.nonBlackFraction(toPixels(kCannon)) < kPictureMinShare) {
    missing.push('cannon');
  }
  if (picture.nonBlackFraction(toPixels(kHealthBarMiddle)) < kBarMinShare) {
    missing.push('health bar');
  }
  if (picture.countNonBlack(toPixels(kScore)) < kLabelMinPixels) {
    missing.push('score');
  }
  if (picture.nonBlackFraction(toPixels(kTitlePicture)) > kGoneMaxShare) {
    missing.push('(the title picture is still there)');
  }
  return missing;
}

// Runs of white in the cannon's starting column of a shot's length or longer (shots close
// together run into one), from below the score label down to just above the cannon, each as
// its canvas y and length.
function shotColumnRuns(picture) {
  const left = kShotLogicalX * kScale - 1;
  const top = 26 * kScale;
  const bottom = 232 * kScale;
  const runs = [];
  let runStart = -1;
  for (let y = top; y <= bottom; ++y) {
    const white = y < bottom && isWhite(picture.at(left, y)) && isWhite(picture.at(left + 1, y));
    if (white && runStart < 0) {
      runStart = y;
    }
    if (!white && runStart >= 0) {
      if (y - runStart >= kShotMinRun) {
        runs.push({ y: runStart, length: y - runStart });
      }
      runStart = -1;
    }
  }
  return runs;
}

// Canvas y of the middle of a white shot in the cannon's column, or null if none is in flight.
export function shotCentreY(picture) {
  const shot = shotColumnRuns(picture).find((run) => run.length <= kShotMaxRun);
  return shot ? shot.y + shot.length / 2 : null;
}

// Shots in flight in the cannon's starting column.
export function shotsInFlight(picture) {
  const kShotRun = (kShotMinRun + kShotMaxRun) / 2;
  return shotColumnRuns(picture).reduce(
    (shots, run) => shots + Math.max(1, Math.round(run.length / kShotRun)), 0);
}

// Canvas x of the middle of what is drawn on the cannon's row within 70 units of its start, or
// null if nothing is.
export function cannonCentreX(picture) {
  // Around the cannon's start only: bombs and explosion debris land on this row further out.
  const row = toPixels({ x: 90, y: kCannon.y, width: 140, height: kCannon.height });
  let sum = 0;
  let count = 0;
  for (let y = row.y; y < row.y + row.height; ++y) {
    for (let x = row.x; x < row.x + row.width; ++x) {
      if (!isBlack(picture.at(x, y))) {
        sum += x;
        ++count;
      }
    }
  }
  return count === 0 ? null : sum / count;
}

// The pause screen's two lines ("PAUSED" and how to go on), with a unit to spare, and the
// logical screen inside its white border.
const kPauseLines = { x: 2, y: 98, width: 316, height: 42 };
const kField = { x: 2, y: 2, width: 316, height: 236 };
// Under the pause screen's shade the game's brightest white shows at well under half its value.
const kDimmedMax = 110;
const kPauseLineMinPixels = 200;

// The paused game: dimmed everywhere but on the two lines, which are drawn at full strength.
export function pauseShown(picture) {
  const field = toPixels(kField);
  const lines = toPixels(kPauseLines);
  const outside = [
    { x: field.x, y: field.y, width: field.width, height: lines.y - field.y },
    { x: field.x, y: lines.y + lines.height, width: field.width,
      height: field.y + field.height - lines.y - lines.height },
  ];
  const bright = ([r, g, b]) => r > kDimmedMax || g > kDimmedMax || b > kDimmedMax;
  if (outside.some((rect) => picture.count(rect, bright).matching > 0)) {
    return false;
  }
  return picture.count(lines, ([r, , b]) => r >= 200 && b >= 200).matching >= kPauseLineMinPixels;
}

// Pixels of the logical screen, inside its border, that differ between two pictures of the
// canvas.
export function fieldDifference(picture, other) {
  const field = toPixels(kField);
  let different = 0;
  for (let y = field.y; y < field.y + field.height; ++y) {
    for (let x = field.x; x < field.x + field.width; ++x) {
      const [r, g, b] = picture.at(x, y);
      const [r2, g2, b2] = other.at(x, y);
      if (r !== r2 || g !== g2 || b !== b2) {
        ++different;
      }
    }
  }
  return different;
}
