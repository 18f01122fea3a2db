// The density frame of the view: fetched from /counts, decoded, drawn.
import { between, decimalText, parseDecimal } from "./decimal.js";
import { elements } from "./elements.js";
import { ROWS } from "./view.js";

let frame = null; // {view, columns, rows, rTexts, counts}

export function currentFrame() {
  return frame;
}

export function setFrame(newFrame) {
  frame = newFrame;
}

// /counts's body for a frame of columns × rows: the r text of each column,
// then the counts row by row from x near 0.
export function parseCounts(buffer, columns, rows) {
  const data = new DataView(buffer);
  const textLength = data.getUint32(0, true);
  const texts = new TextDecoder().decode(new Uint8Array(buffer, 4, textLength)).split("\n");
  const counts = new Uint32Array(columns * rows);
  const offset = 4 + textLength;
  for (let k = 0; k < counts.length; ++k) counts[k] = data.getUint32(offset + 4 * k, true);
  return { columns, rows, rTexts: texts.slice(0, columns), counts };
}

// The shade of a cell of count c: 1 - exp(-e c / m), e the exposure (2 to
// the slider's power) and m eight times the mean count of a column's cells;
// white for no point, never white for one.  A frame of another size than
// the canvas's, until the one for the new size comes, is drawn from the
// top left, pixel for cell as ever.
export function drawFrame(exposureSetting) {
  if (!frame) return;
  const { columns, rows } = frame;
  const context = elements.frame.getContext("2d");
  context.fillStyle = "#fff";
  context.fillRect(0, 0, elements.frame.width, elements.frame.height);
  const image = context.createImageData(columns, rows);
  const points = Number(frame.view.points) || 1;
  const exposure = 2 ** Number(exposureSetting || 0);
  const scale = (exposure * rows) / (points * 8);
  const pixels = image.data;
  for (let row = 0; row < rows; ++row) {
    const y = rows - 1 - row;
    for (let column = 0; column < columns; ++column) {
      const count = frame.counts[row * columns + column];
      const shade = count === 0 ? 0 : Math.max(1, Math.ceil(255 * (1 - Math.exp(-scale * count))));
      const at = 4 * (y * columns + column);
      pixels[at] = 255 - shade;
      pixels[at + 1] = 255 - shade;
      pixels[at + 2] = 255 - Math.round(shade * 0.6);
      pixels[at + 3] = 255;
    }
  }
  context.putImageData(image, 0, 0);
}

// The lower edge of row (rows: the upper edge of the last) in the view's
// x window of the frame's rows, exact, four decimals finer than its bounds.
export function xAt(row, view, rows = frame ? frame.rows : ROWS) {
  const low = parseDecimal(view.xFrom);
  const high = parseDecimal(view.xTo);
  if (!low || !high) return "?";
  const scale = Math.max(low.scale, high.scale) + 4;
  return decimalText(between(low, high, row, rows, scale));
}

// The lowest and highest rows that hold a point, or null for none.
export function occupiedRows() {
  if (!frame) return null;
  const { columns, rows } = frame;
  let low = rows;
  let high = -1;
  for (let row = 0; row < rows; ++row) {
    const counts = frame.counts.subarray(row * columns, (row + 1) * columns);
    if (counts.some((count) => count !== 0)) {
      low = Math.min(low, row);
      high = row;
    }
  }
  return high < 0 ? null : { low, high };
}
