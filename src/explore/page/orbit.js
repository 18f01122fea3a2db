// The orbit panel: one r's orbit from the server (GET /orbit), its
// measures, its time series and cobweb, its values and their table.
import { elements, showMessage } from "./elements.js";
import { drawPlotAxes } from "./plot_axes.js";

export const DEFAULT_ORBIT_POINTS = "1000";
// Rows in the panel's list; the table downloaded has them all.
const LISTED_VALUES = 5000;

let orbit = null; // the last /orbit answer shown
let request = null;
let asked = null; // {r, x0, skip}

export function currentOrbit() {
  return orbit;
}

// Opens the panel on the orbit of rText from the view's x0 and skip, with
// the panel's number of points; opened() once it is laid out.
export async function showOrbit(rText, view, opened) {
  if (!rText) return;
  asked = { r: rText, x0: view.x0, skip: view.skip };
  elements.orbitRText.value = rText;
  if (request) request.abort();
  const controller = new AbortController();
  request = controller;
  const points = elements.orbitPoints.value.trim() || DEFAULT_ORBIT_POINTS;
  const query = new URLSearchParams({ ...asked, points });
  try {
    const reply = await fetch(`/orbit?${query}`, { signal: controller.signal });
    const body = await reply.text();
    if (request !== controller) return;
    if (!reply.ok) {
      showMessage(body.trim());
      return;
    }
    showMessage("");
    orbit = JSON.parse(body);
    fillPanel(orbit);
    opened();
  } catch (error) {
    if (error.name !== "AbortError" && request === controller) {
      showMessage(`the server did not answer: ${error.message}`);
    }
  }
}

// The r typed in the panel (the last one's by default), with the number of
// points now there.
export function showAgain(opened) {
  if (asked) showOrbit(elements.orbitRText.value.trim() || asked.r, asked, opened);
}

export function closeOrbit() {
  if (request) request.abort();
  elements.orbit.hidden = true;
  document.body.classList.remove("orbit-open");
}

function measureText(count) {
  return count === 0 ? "none found" : String(count);
}

function fillPanel(shown) {
  elements.orbit.hidden = false;
  document.body.classList.add("orbit-open");
  elements.orbitR.textContent = shown.r;
  elements.orbitPeriod.textContent = measureText(shown.period);
  elements.orbitCycle.textContent = measureText(shown.cycle);
  elements.orbitLyapunov.textContent = shown.lyapunov;
  // The multiplier of the cycle, where the server measures it.
  const hasMultiplier = shown.multiplier !== undefined && shown.multiplier !== null;
  elements.orbitMultiplierItem.hidden = !hasMultiplier;
  elements.orbitMultiplier.textContent = hasMultiplier ? String(shown.multiplier) : "";
  fillValues(shown);
  const values = shown.values.map(Number);
  const range = valueRange(values);
  drawSeries(shown.skip, values, range);
  drawCobweb(Number(shown.r), values, range);
  elements.orbit.scrollTop = 0;
}

function fillValues(shown) {
  const rows = shown.values.slice(0, LISTED_VALUES).map((text, k) => {
    const row = document.createElement("tr");
    const n = document.createElement("td");
    n.textContent = String(shown.skip + k);
    const x = document.createElement("td");
    x.textContent = text;
    row.append(n, x);
    return row;
  });
  elements.orbitValues.tBodies[0].replaceChildren(...rows);
  elements.orbitNote.textContent = shown.values.length > LISTED_VALUES
    ? `the first ${LISTED_VALUES} of ${shown.values.length} values; the table has them all`
    : `${shown.values.length} values`;
}

// [0, 1], the map's interval for r in [0, 4], or wider to hold every value,
// to a tenth; as decimal texts.
function valueRange(values) {
  const finite = values.filter(Number.isFinite);
  const low = Math.min(0, Math.floor(Math.min(...finite) * 10));
  const high = Math.max(10, Math.ceil(Math.max(...finite) * 10));
  return [(low / 10).toFixed(1), (high / 10).toFixed(1)];
}

function drawSeries(skip, values, range) {
  const canvas = elements.orbitSeries;
  const last = skip + Math.max(1, values.length - 1);
  const { px, py } = drawPlotAxes(canvas, [String(skip), String(last)], range, ["n", "x(n)"]);
  const context = canvas.getContext("2d");
  context.fillStyle = "#2a5d9f";
  context.strokeStyle = "rgba(42, 93, 159, 0.5)";
  // Lines between few points; many are a band of dots.
  if (values.length <= 400) {
    context.beginPath();
    values.forEach((x, k) => (k === 0 ? context.moveTo : context.lineTo).call(context, px(skip + k), py(x)));
    context.stroke();
  }
  const size = values.length <= 400 ? 3 : 1;
  values.forEach((x, k) => context.fillRect(px(skip + k) - size / 2, py(x) - size / 2, size, size));
}

function drawCobweb(r, values, range) {
  const canvas = elements.orbitCobweb;
  const { px, py } = drawPlotAxes(canvas, range, range, ["x(n)", "x(n+1)"]);
  const context = canvas.getContext("2d");
  const [low, high] = range.map(Number);
  context.strokeStyle = "#999";
  context.beginPath();
  context.moveTo(px(low), py(low));
  context.lineTo(px(high), py(high));
  context.stroke();
  context.strokeStyle = "#333";
  context.beginPath();
  for (let k = 0; k <= 200; ++k) {
    const x = low + ((high - low) * k) / 200;
    (k === 0 ? context.moveTo : context.lineTo).call(context, px(x), py(r * x * (1 - x)));
  }
  context.stroke();
  context.strokeStyle = "rgba(200, 30, 30, 0.6)";
  context.beginPath();
  const path = values.slice(0, 400);
  path.forEach((x, k) => {
    if (k + 1 === path.length) return;
    const next = path[k + 1];
    if (k === 0) context.moveTo(px(x), py(x));
    context.lineTo(px(x), py(next));
    context.lineTo(px(next), py(next));
  });
  context.stroke();
}

// The orbit as logistic-map-sweep --r R --x0 X --skip S --points P
// --digits 21 writes it: the values are the server's, to 21 digits.
export function orbitTable() {
  const rows = orbit.values.map((x, k) => `${orbit.r}\t${orbit.x0}\t${orbit.skip + k}\t${x}\n`);
  return ["# r\tx0\tn\tx(n)\n", ...rows].join("");
}
