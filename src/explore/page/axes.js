// The diagram's axes: round ticks, the coarsest needed for their labels
// not to touch, and the titles, with the shared base of deep windows.
import { fractionOf, parseDecimal } from "./decimal.js";
import { elements } from "./elements.js";
import { tickSets } from "./ticks.js";
import { COLUMNS } from "./view.js";

const MOST_TICKS = 12;
const GAP = 8; // pixels between two labels at least

function overlaps(spans, horizontal) {
  const boxes = spans.map((span) => span.getBoundingClientRect());
  for (let k = 1; k < boxes.length; ++k) {
    const [a, b] = [boxes[k - 1], boxes[k]];
    if (horizontal ? a.right + GAP > b.left : b.bottom + GAP > a.top) return true;
  }
  return false;
}

// The ticks of [lowText, highText] on axis, each placed at place(fraction)
// (a CSS property and its value); the title names the base when there is
// one.  Returns the set shown.
function drawAxis(axis, title, name, lowText, highText, place, horizontal) {
  const low = parseDecimal(lowText);
  const high = parseDecimal(highText);
  axis.replaceChildren();
  title.textContent = name;
  if (!low || !high) return null;
  let shown = null;
  for (const set of tickSets(low, high, MOST_TICKS)) {
    const spans = set.values.map((value, k) => {
      const tick = document.createElement("span");
      tick.className = "tick";
      tick.textContent = set.labels[k];
      const [property, position] = place(fractionOf(value, low, high));
      tick.style[property] = position;
      return tick;
    });
    axis.replaceChildren(...spans);
    shown = set;
    if (!overlaps(spans, horizontal)) break;
  }
  title.textContent = shown && shown.base ? `${name} − ${shown.base}` : name;
  return shown;
}

// Labels at the ends of a vertical axis hang inside its height, clear of
// the title above it and of the strip under the diagram.
export function keepWithinHeight(axis) {
  const box = axis.getBoundingClientRect();
  for (const tick of axis.querySelectorAll(".tick")) {
    const label = tick.getBoundingClientRect();
    if (label.top < box.top) tick.style.transform = "none";
    else if (label.bottom > box.bottom) tick.style.transform = "translateY(-100%)";
  }
}

export function drawAxes(view) {
  // Column c is the grid's r value c, at the middle of its pixel column.
  drawAxis(elements.rAxis, elements.rTitle, "r", view.from, view.to,
    (f) => ["left", `${(100 * (0.5 + f * (COLUMNS - 1))) / COLUMNS}%`], true);
  // Rows are cells from x-from at the bottom to x-to at the top.
  drawAxis(elements.xAxis, elements.xTitle, "x(n)", view.xFrom, view.xTo,
    (f) => ["top", `${100 * (1 - f)}%`], false);
  keepWithinHeight(elements.xAxis);
}
