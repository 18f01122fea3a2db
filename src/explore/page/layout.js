// The diagram's size on the screen: the frame stays 1200 × 800 cells and is
// scaled to the room the window leaves, so that the diagram, its axes, the
// strip under it and the readout are all in view; the orbit panel, when
// open, takes the right of the window.
import { elements } from "./elements.js";
import { COLUMNS, ROWS } from "./view.js";

const LEAST_WIDTH = 320;
const LEAST_HEIGHT = 160;
const STRIP_SHARE = 0.16; // the λ strip's height, of the diagram's

export function layOut() {
  const plot = elements.plot;
  const xAxisWidth = elements.xAxis.getBoundingClientRect().width;
  const main = plot.parentElement;
  const style = getComputedStyle(main);
  const inner = main.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
  // Room on the right for the last r label, half of which may stand out.
  const width = Math.max(LEAST_WIDTH, Math.min(COLUMNS, Math.floor(inner - xAxisWidth - 48)));
  const top = elements.canvasBox.getBoundingClientRect().top + window.scrollY;
  // Below the diagram: the strip's gap and the borders, the r axis, its
  // title and a margin.
  const below = 12 + elements.rAxis.offsetHeight + elements.rTitle.offsetHeight + 8;
  const room = window.innerHeight - top - below;
  const height = Math.max(LEAST_HEIGHT, Math.min(ROWS, Math.floor((width * ROWS) / COLUMNS),
    Math.floor((room - 2) / (1 + STRIP_SHARE))));
  for (const canvas of [elements.frame, elements.overlay]) {
    canvas.style.width = `${width}px`;
    canvas.style.height = `${height}px`;
  }
  elements.lambda.style.width = `${width}px`;
  elements.lambda.style.height = `${Math.floor(height * STRIP_SHARE)}px`;
}
