// The plot's input: drag a rectangle, click for an orbit, the wheel, and
// the keys of the focused plot (arrows pan, + and - zoom, Enter the orbit).
import { elements } from "./elements.js";
import { COLUMNS, ROWS } from "./view.js";

// A wheel's notch (100 pixels in Chromium and Firefox) zooms by four fifths.
const NOTCH_FACTOR = 0.8;
const NOTCH_PIXELS = 100;
const LINE_PIXELS = 40;
const PAGE_PIXELS = 800;

let drag = null;
let cursor = null; // the cell under the pointer last

// The cell under a pointer event: a column and a pixel row from the top.
function cellOf(event) {
  const box = elements.overlay.getBoundingClientRect();
  const column = Math.floor(((event.clientX - box.left) / box.width) * COLUMNS);
  const y = Math.floor(((event.clientY - box.top) / box.height) * ROWS);
  return {
    column: Math.min(COLUMNS - 1, Math.max(0, column)),
    y: Math.min(ROWS - 1, Math.max(0, y)),
  };
}

function clearOverlay() {
  elements.overlay.getContext("2d").clearRect(0, 0, COLUMNS, ROWS);
}

export function cancelDrag() {
  drag = null;
  clearOverlay();
}

// The wheel's zoom factor: by the event's delta, none for a delta of 0.
export function wheelFactor(event) {
  const unit = event.deltaMode === 1 ? LINE_PIXELS : event.deltaMode === 2 ? PAGE_PIXELS : 1;
  const pixels = event.deltaY * unit;
  if (pixels === 0 || !Number.isFinite(pixels)) return null;
  // Up (a negative delta) zooms in.
  return NOTCH_FACTOR ** Math.max(-5, Math.min(5, -pixels / NOTCH_PIXELS));
}

// actions: rectangle(c0, c1, y0, y1), click(cell), zoom(cell, factor,
// fromWheel), pan(right, up), readout(cell).
export function listen(actions) {
  const overlay = elements.overlay;
  overlay.addEventListener("pointerdown", (event) => {
    if (event.button !== 0) return;
    overlay.focus({ preventScroll: true });
    drag = { start: cellOf(event), end: cellOf(event) };
    overlay.setPointerCapture(event.pointerId);
  });
  // Enter with the pointer off the diagram opens the middle column's orbit.
  overlay.addEventListener("pointerleave", () => {
    if (!drag) cursor = null;
  });
  overlay.addEventListener("pointermove", (event) => {
    cursor = cellOf(event);
    actions.readout(cursor);
    if (!drag) return;
    drag.end = cursor;
    const context = overlay.getContext("2d");
    clearOverlay();
    context.strokeStyle = "#c00";
    context.lineWidth = 2;
    const { start, end } = drag;
    context.strokeRect(Math.min(start.column, end.column), Math.min(start.y, end.y),
      Math.abs(end.column - start.column), Math.abs(end.y - start.y));
  });
  overlay.addEventListener("pointerup", (event) => {
    if (!drag) return;
    const { start } = drag;
    const end = cellOf(event);
    cancelDrag();
    const width = Math.abs(end.column - start.column);
    const height = Math.abs(end.y - start.y);
    if (width < 4 && height < 4) {
      actions.click(start);
      return;
    }
    const c0 = Math.min(start.column, end.column);
    const c1 = Math.max(start.column, end.column);
    // A flat rectangle keeps the x window.
    const [y0, y1] = height < 4 ? [0, ROWS - 1]
      : [Math.min(start.y, end.y), Math.max(start.y, end.y)];
    actions.rectangle(c0, Math.max(c1, c0 + 1), y0, y1);
  });
  overlay.addEventListener("wheel", (event) => {
    event.preventDefault();
    const factor = wheelFactor(event);
    if (factor !== null) actions.zoom(cellOf(event), factor, true);
  }, { passive: false });
  overlay.addEventListener("keydown", (event) => {
    const middle = { column: Math.floor(COLUMNS / 2), y: Math.floor(ROWS / 2) };
    const keys = {
      ArrowLeft: () => actions.pan(-1, 0),
      ArrowRight: () => actions.pan(1, 0),
      ArrowUp: () => actions.pan(0, 1),
      ArrowDown: () => actions.pan(0, -1),
      "+": () => actions.zoomMiddle(true),
      "=": () => actions.zoomMiddle(true),
      "-": () => actions.zoomMiddle(false),
      Enter: () => actions.click(cursor || middle),
    };
    const action = keys[event.key];
    if (!action || event.altKey || event.ctrlKey || event.metaKey) return;
    event.preventDefault();
    action();
  });
}
