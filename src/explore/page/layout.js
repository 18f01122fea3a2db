// The diagram's size on the screen: the room the window leaves, so that
// the diagram, its axes, the strip under it and the readout are all in
// view; the orbit panel, when open, takes the right of the window.  The
// frame has a cell for each device pixel of it, and the canvases as many
// pixels as the screen shows: nothing is scaled, no row or column dropped.
import { elements } from "./elements.js";
import { COLUMNS, ROWS, setFrameSize } from "./view.js";

const LEAST_WIDTH = 320;
const LEAST_HEIGHT = 160;
const STRIP_SHARE = 0.16; // the λ strip's height, of the diagram's
const MOST_CELLS = 4000000; // the server's cap on a frame

// Device pixels for a length in CSS pixels, and the CSS length that holds
// them exactly.
function devicePixels(length, ratio) {
  return Math.max(1, Math.round(length * ratio));
}

function sizeCanvas(canvas, width, height, ratio) {
  if (canvas.width !== width) canvas.width = width;
  if (canvas.height !== height) canvas.height = height;
  canvas.style.width = `${width / ratio}px`;
  canvas.style.height = `${height / ratio}px`;
}

// The diagram's size in CSS pixels for the room the window leaves it.
function roomForDiagram() {
  const xAxisWidth = elements.xAxis.getBoundingClientRect().width;
  const main = elements.plot.parentElement;
  const style = getComputedStyle(main);
  const inner = main.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  // Room on the right for the last r label, half of which may stand out.
  const width = Math.max(LEAST_WIDTH, Math.floor(inner - xAxisWidth - 48));
  const top = elements.canvasBox.getBoundingClientRect().top + window.scrollY;
  // Below the diagram: the strip's gap and the borders, the r axis, its
  // title and a margin.
  const below = 12 + elements.rAxis.offsetHeight + elements.rTitle.offsetHeight + 8;
  const room = window.innerHeight - top - below;
  const height = Math.max(LEAST_HEIGHT, Math.min(Math.floor((width * 2) / 3),
    Math.floor((room - 2) / (1 + STRIP_SHARE))));
  return { width, height };
}

function applySize(width, height, ratio) {
  const columns = devicePixels(width, ratio);
  const rows = devicePixels(height, ratio);
  setFrameSize(columns, rows);
  for (const canvas of [elements.frame, elements.overlay]) sizeCanvas(canvas, columns, rows, ratio);
  sizeCanvas(elements.lambda, columns, devicePixels(Math.floor(height * STRIP_SHARE), ratio), ratio);
}

// Sets the diagram's size for the room it has; true when its size in
// device pixels, the frame's, has changed.
export function layOut() {
  const before = [COLUMNS, ROWS];
  let { width, height } = roomForDiagram();
  const ratio = window.devicePixelRatio || 1;
  // A screen of many device pixels gets a diagram of fewer CSS pixels.
  const excess = (width * ratio * height * ratio) / MOST_CELLS;
  if (excess > 1) {
    width = Math.floor(width / Math.sqrt(excess));
    height = Math.floor(height / Math.sqrt(excess));
  }
  applySize(width, height, ratio);
  // What the page holds below the diagram (the command, a wrapped line) is
  // known once laid out: the diagram gives up what would scroll.
  const overflow = Math.ceil(document.documentElement.scrollHeight - window.innerHeight);
  if (overflow > 0 && height > LEAST_HEIGHT) {
    height = Math.max(LEAST_HEIGHT, height - Math.ceil(overflow / (1 + STRIP_SHARE)));
    applySize(width, height, ratio);
  }
  return COLUMNS !== before[0] || ROWS !== before[1];
}
