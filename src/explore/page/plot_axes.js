// Axes drawn on a canvas of the orbit panel: round ticks of exact decimal
// bounds, labels that do not touch, and the axis titles.
import { fractionOf, parseDecimal } from "./decimal.js";
import { tickSets } from "./ticks.js";

export const MARGIN = { left: 46, right: 8, top: 8, bottom: 30 };
const FONT = "11px ui-monospace, monospace";

// The first tick set whose labels, each width(label) wide, are gap apart
// along length pixels.
function fittingSet(low, high, length, width, gap) {
  let last = null;
  for (const set of tickSets(low, high, 8)) {
    last = set;
    const room = length / Math.max(1, set.values.length - 1);
    if (Math.max(...set.labels.map(width)) + gap <= room) return set;
  }
  return last;
}

// The plot's area and its two axes: xRange and yRange are decimal texts
// [low, high]; returns the maps from a value to the canvas's pixels.
export function drawPlotAxes(canvas, xRange, yRange, titles) {
  const context = canvas.getContext("2d");
  const area = {
    left: MARGIN.left, top: MARGIN.top,
    width: canvas.width - MARGIN.left - MARGIN.right,
    height: canvas.height - MARGIN.top - MARGIN.bottom,
  };
  const [xLow, xHigh] = xRange.map(parseDecimal);
  const [yLow, yHigh] = yRange.map(parseDecimal);
  const spanX = Number(xRange[1]) - Number(xRange[0]);
  const spanY = Number(yRange[1]) - Number(yRange[0]);
  const px = (v) => area.left + ((v - Number(xRange[0])) / spanX) * area.width;
  const py = (v) => area.top + area.height - ((v - Number(yRange[0])) / spanY) * area.height;

  context.clearRect(0, 0, canvas.width, canvas.height);
  context.font = FONT;
  context.strokeStyle = "#555";
  context.fillStyle = "#333";
  context.strokeRect(area.left + 0.5, area.top + 0.5, area.width, area.height);
  const width = (label) => context.measureText(label).width;
  const xSet = fittingSet(xLow, xHigh, area.width, width, 10);
  context.textAlign = "center";
  context.textBaseline = "top";
  xSet.values.forEach((value, k) => {
    const x = area.left + fractionOf(value, xLow, xHigh) * area.width;
    context.fillRect(Math.round(x), area.top + area.height, 1, 4);
    context.fillText(xSet.labels[k], x, area.top + area.height + 5);
  });
  const ySet = fittingSet(yLow, yHigh, area.height, () => 14, 6);
  context.textAlign = "right";
  context.textBaseline = "middle";
  ySet.values.forEach((value, k) => {
    const y = area.top + area.height - fractionOf(value, yLow, yHigh) * area.height;
    context.fillRect(area.left - 4, Math.round(y), 4, 1);
    context.fillText(ySet.labels[k], area.left - 6, y);
  });
  context.textAlign = "right";
  context.textBaseline = "bottom";
  context.fillText(titles[0], area.left + area.width, canvas.height - 1);
  context.save();
  context.translate(11, area.top);
  context.rotate(-Math.PI / 2);
  context.textAlign = "right";
  context.fillText(titles[1], 0, 0);
  context.restore();
  return { px, py, area };
}
