// The density frame of the view: fetched from /counts, decoded, drawn.
import { between, decimalText, parseDecimal } from "./decimal.js";
import { elements } from "./elements.js";
import { COLUMNS, ROWS } from "./view.js";

let frame = null; // {view, rTexts, counts}

export function currentFrame() {
  return frame;
}

export function setFrame(newFrame) {
  frame = newFrame;
}

// /counts's body: the r text of each column, then the counts row by row
// from x near 0.
export function parseCounts(buffer) {
  const data = new DataView(buffer);
  const textLength = data.getUint32(0, true);
  const texts = new TextDecoder().decode(new Uint8Array(buffer, 4, textLength)).split("\n");
  const counts = new Uint32Array(COLUMNS * ROWS);
  const offset = 4 + textLength;
  for (let k = 0; k < counts.length; ++k) counts[k] = data.getUint32(offset + 4 * k, true);
  return { rTexts: texts.slice(0, COLUMNS), counts };
}

// The shade of a cell of count c: 1 - exp(-e c / m), e the exposure (2 to
// the slider's power) and m eight times the mean count of a column's cells;
// white for no point, never white for one.
export function drawFrame(exposureSetting) {
  if (!frame) return;
  const context = elements.frame.getContext("2d");
  const image = context.createImageData(COLUMNS, ROWS);
  const points = Number(frame.view.points) || 1;
  const exposure = 2 ** Number(exposureSetting || 0);
  const scale = (exposure * ROWS) / (points * 8);
  const pixels = image.data;
  for (let row = 0; row < ROWS; ++row) {
    const y = ROWS - 1 - row;
    for (let column = 0; column < COLUMNS; ++column) {
      const count = frame.counts[row * COLUMNS + column];
      const shade = count === 0 ? 0 : Math.max(1, Math.ceil(255 * (1 - Math.exp(-scale * count))));
      const at = 4 * (y * COLUMNS + column);
      pixels[at] = 255 - shade;
      pixels[at + 1] = 255 - shade;
      pixels[at + 2] = 255 - Math.round(shade * 0.6);
      pixels[at + 3] = 255;
    }
  }
  context.putImageData(image, 0, 0);
}

// The lower edge of row (ROWS: the upper edge of the last) in the view's x
// window, exact, four decimals finer than its bounds.
export function xAt(row, view) {
  const low = parseDecimal(view.xFrom);
  const high = parseDecimal(view.xTo);
  if (!low || !high) return "?";
  const scale = Math.max(low.scale, high.scale) + 4;
  return decimalText(between(low, high, row, ROWS, scale));
}

// The lowest and highest rows that hold a point, or null for none.
export function occupiedRows() {
  if (!frame) return null;
  let low = ROWS;
  let high = -1;
  for (let row = 0; row < ROWS; ++row) {
    const counts = frame.counts.subarray(row * COLUMNS, (row + 1) * COLUMNS);
    if (counts.some((count) => count !== 0)) {
      low = Math.min(low, row);
      high = row;
    }
  }
  return high < 0 ? null : { low, high };
}
