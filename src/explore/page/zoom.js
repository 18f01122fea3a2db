// New windows from the view's: a rectangle, a zoom about a point, a pan,
// the x window fitted to the points, each bound an exact decimal.
import { between, compareDecimals, decimalText, parseDecimal, subWindow } from "./decimal.js";
import { COLUMNS, MOST_R_DECIMALS, MOST_X_DECIMALS, ROWS, windowOf } from "./view.js";

// Zooming out stops at these: r where [0, 1] is the map's own interval,
// and that interval.
const R_RANGE = ["0", "4"].map(parseDecimal);
const X_RANGE = ["0", "1"].map(parseDecimal);
// A zoom factor is a fraction over this.
const FACTOR_DENOMINATOR = 1 << 16;

export const TOO_FINE = `no finer window: its bounds would take more than ${MOST_R_DECIMALS} ` +
  `decimals of r or ${MOST_X_DECIMALS} of x`;

function withWindow(shown, r, x) {
  return { ...shown, from: decimalText(r[0]), to: decimalText(r[1]),
    xFrom: decimalText(x[0]), xTo: decimalText(x[1]) };
}

// The rectangle of columns c0 to c1 and pixel rows y0 to y1 from the top.
export function rectangleView(view, c0, c1, y0, y1) {
  const window = windowOf(view);
  if (!window) return null;
  const { shown, bounds: [from, to, xFrom, xTo] } = window;
  // Columns are the grid's r values, from at column 0 and to at the last.
  const r = subWindow(from, to, c0, c1, COLUMNS - 1, MOST_R_DECIMALS);
  // Rows are cells: the top row of the rectangle is row ROWS - 1 - y0.
  const x = subWindow(xFrom, xTo, ROWS - 1 - y1, ROWS - y0, ROWS, MOST_X_DECIMALS);
  return r && x ? withWindow(shown, r, x) : TOO_FINE;
}

// A bound moved out past limit, when the window was within it, stops there.
function clamped(bounds, limits, old) {
  const low = compareDecimals(old[0], limits[0]) >= 0 && compareDecimals(bounds[0], limits[0]) < 0
    ? limits[0] : bounds[0];
  const high = compareDecimals(old[1], limits[1]) <= 0 && compareDecimals(bounds[1], limits[1]) > 0
    ? limits[1] : bounds[1];
  return [low, high];
}

// The window scaled by factor (below 1 zooms in) about column and pixel
// row y; null when nothing changes.
export function zoomedView(view, column, y, factor) {
  const window = windowOf(view);
  if (!window) return null;
  const { shown, bounds: [from, to, xFrom, xTo] } = window;
  const of = FACTOR_DENOMINATOR;
  const keep = Math.max(1, Math.round(factor * of));
  const last = COLUMNS - 1;
  let r = subWindow(from, to, column * of - column * keep, column * of + (last - column) * keep,
    last * of, MOST_R_DECIMALS);
  const row = ROWS - 1 - y;
  let x = subWindow(xFrom, xTo, row * of - row * keep, row * of + (ROWS - row) * keep, ROWS * of,
    MOST_X_DECIMALS);
  if (!r || !x) return factor < 1 ? TOO_FINE : null;
  if (factor > 1) {
    r = clamped(r, R_RANGE, [from, to]);
    x = clamped(x, X_RANGE, [xFrom, xTo]);
  }
  return unlessSame(withWindow(shown, r, x), shown);
}

// next, or null when its bounds are shown's.
function unlessSame(next, shown) {
  const same = ["from", "to", "xFrom", "xTo"].every(
    (key) => compareDecimals(parseDecimal(next[key]), parseDecimal(shown[key])) === 0);
  return same ? null : next;
}

// The window [a + (b-a) p0/d, a + (b-a) p1/d] exactly, d a divisor of
// 10^extra, or null when that takes more than most decimals: so that a
// step and its inverse give the bounds back to the digit.
function exactSubWindow(a, b, [p0, p1, d, extra], most) {
  const scale = Math.max(a.scale, b.scale) + extra;
  if (scale > most) return null;
  return [between(a, b, p0, d, scale), between(a, b, p1, d, scale)];
}

// Shifts by tenths, and the inverse pair of zooms about the middle: in by
// a tenth of the width at each side, out by an eighth of it, which is the
// same point's.
const shiftBy = (tenths) => [tenths, 10 + tenths, 10, 1];
const ZOOM_IN = [1, 9, 10, 1];
const ZOOM_OUT = [-1, 9, 8, 3];

// The window moved by tenths of itself: right and up are positive.
export function pannedView(view, tenthsRight, tenthsUp) {
  const window = windowOf(view);
  if (!window) return null;
  const { shown, bounds: [from, to, xFrom, xTo] } = window;
  const r = exactSubWindow(from, to, shiftBy(tenthsRight), MOST_R_DECIMALS);
  const x = exactSubWindow(xFrom, xTo, shiftBy(tenthsUp), MOST_X_DECIMALS);
  return r && x ? withWindow(shown, r, x) : TOO_FINE;
}

// The window zoomed about its middle, by four fifths (in) or five fourths,
// exactly: one step undoes the other.  Zooming out stops at the map's
// range as the wheel's zoom does.
export function middleZoomedView(view, zoomIn) {
  const window = windowOf(view);
  if (!window) return null;
  const { shown, bounds: [from, to, xFrom, xTo] } = window;
  const step = zoomIn ? ZOOM_IN : ZOOM_OUT;
  let r = exactSubWindow(from, to, step, MOST_R_DECIMALS);
  let x = exactSubWindow(xFrom, xTo, step, MOST_X_DECIMALS);
  if (!r || !x) return TOO_FINE;
  if (!zoomIn) {
    r = clamped(r, R_RANGE, [from, to]);
    x = clamped(x, X_RANGE, [xFrom, xTo]);
  }
  return unlessSame(withWindow(shown, r, x), shown);
}

// The x window of rows low to high (those that hold points) with a margin
// of a twentieth of their extent, at least a row, on either side, within
// the view's window.
export function fittedView(view, low, high) {
  const window = windowOf(view);
  if (!window) return null;
  const { shown, bounds: [, , xFrom, xTo] } = window;
  const margin = Math.max(1, Math.round((high + 1 - low) / 20));
  const x = subWindow(xFrom, xTo, Math.max(0, low - margin), Math.min(ROWS, high + 1 + margin),
    ROWS, MOST_X_DECIMALS);
  return x ? { ...shown, xFrom: decimalText(x[0]), xTo: decimalText(x[1]) } : TOO_FINE;
}

// The map's whole x interval, where every point of an r in [0, 4] is.
export function wholeXView(view) {
  return { ...view, xFrom: decimalText(X_RANGE[0]), xTo: decimalText(X_RANGE[1]) };
}
