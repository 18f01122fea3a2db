// The strip of Lyapunov exponents under the diagram: the sweep's measures
// of the frame's r values (GET /measure), a column each on the same r axis,
// coloured by period, with the zero line.
import { keepWithinHeight } from "./axes.js";
import { elements } from "./elements.js";
import { COLUMNS, gridOptions } from "./view.js";

// An orbit's points are held whole for its period: the server's cap.
export const MOST_MEASURE_POINTS = 100000;

let measures = null; // {view, rows: [{r, period, lyapunov, multiplier}], zeroY, low, high}
let pending = null;

export function currentMeasures() {
  return measures;
}

export function measureQuery(view) {
  const options = gridOptions(view).map(([name, value]) =>
    [name, name === "points" ? String(Math.min(Number(value) || 0, MOST_MEASURE_POINTS)) : value]);
  return new URLSearchParams(options);
}

// The rows of the sweep's --measure text, by the names of its header.
export function parseMeasures(text) {
  const lines = text.split("\n").filter((line) => line !== "");
  const names = lines[0].replace(/^# /, "").split("\t");
  return lines.slice(1).map((line) => {
    const fields = line.split("\t");
    const row = Object.fromEntries(names.map((name, k) => [name, fields[k]]));
    return { ...row, period: Number(row.period), value: exponentValue(row.lyapunov) };
  });
}

function exponentValue(text) {
  if (text === "-inf") return -Infinity;
  if (text === "inf") return Infinity;
  return Number(text);
}

// Periods 1, 2, 4, 8 ... in blues from dark to light, the others in hues of
// their own; no period found: orange when chaotic, grey when not.
export function periodColour(period, value) {
  if (period === 0) return value > 0 ? "#d9731a" : "#8a8a8a";
  const doubling = Math.log2(period);
  if (Number.isInteger(doubling)) return `hsl(215, 70%, ${Math.min(75, 25 + 9 * doubling)}%)`;
  return `hsl(${(period * 47) % 360}, 60%, 42%)`;
}

// The strip's range: the exponents' own with 0 in it, out to a round
// multiple of a tenth of its power of ten, so that a window where they are
// all near 0 (near the end of the cascade) shows them; down to -3 at most
// (a superstable r has -inf), [-1, 1] when none is finite.
function rangeOf(rows) {
  const finite = rows.map((row) => row.value).filter(Number.isFinite);
  if (finite.length === 0) return { low: -1, high: 1 };
  const low = Math.max(-3, Math.min(0, ...finite));
  const high = Math.max(0, ...finite);
  const span = high - low || 1;
  const unit = 10 ** Math.floor(Math.log10(span)) / 10;
  const round = (value) => Number(value.toPrecision(12));
  const ends = { low: round(Math.floor(low / unit) * unit), high: round(Math.ceil(high / unit) * unit) };
  return ends.low < ends.high ? ends : { low: -1, high: 1 };
}

export function drawMeasures() {
  const canvas = elements.lambda;
  const context = canvas.getContext("2d");
  context.fillStyle = "#fff";
  context.fillRect(0, 0, canvas.width, canvas.height);
  if (!measures) return;
  const { rows, low, high } = measures;
  const yOf = (value) =>
    Math.round(((high - Math.min(high, Math.max(low, value))) / (high - low)) * (canvas.height - 1));
  const zeroY = yOf(0);
  rows.forEach((row, column) => {
    if (Number.isNaN(row.value) || row.value === 0) return;
    const y = yOf(row.value);
    context.fillStyle = periodColour(row.period, row.value);
    context.fillRect(column, Math.min(y, zeroY), 1, Math.max(1, Math.abs(y - zeroY)));
  });
  context.fillStyle = "#000";
  context.fillRect(0, zeroY, COLUMNS, 1);
  measures.zeroY = zeroY;
  drawLambdaAxis(low, high, yOf);
}

// The zero line's label, and the range's ends where they leave it room.
function drawLambdaAxis(low, high, yOf) {
  const height = elements.lambda.height - 1;
  const ticks = [[high, "tick top"], [0, "tick"], [low, "tick bottom"]].map(([value, kind]) => {
    const tick = document.createElement("span");
    tick.className = kind;
    tick.textContent = value === 0 ? "λ = 0" : String(value);
    tick.style.top = `${(100 * yOf(value)) / height}%`;
    return tick;
  });
  elements.lambdaAxis.replaceChildren(...ticks);
  keepWithinHeight(elements.lambdaAxis);
  const [top, zero, bottom] = ticks.map((tick) => tick.getBoundingClientRect());
  if (top.bottom > zero.top) ticks[0].remove();
  if (bottom.top < zero.bottom) ticks[2].remove();
}

// The measures of the view's columns; done() once they are drawn or
// refused (the frame's own request says why).
export async function requestMeasures(view, done) {
  if (pending) pending.abort();
  const controller = new AbortController();
  pending = controller;
  try {
    const reply = await fetch(`/measure?${measureQuery(view)}`, { signal: controller.signal });
    const text = await reply.text();
    if (pending !== controller) return;
    const rows = reply.ok ? parseMeasures(text) : [];
    measures = rows.length === COLUMNS ? { view, rows, ...rangeOf(rows) } : null;
    drawMeasures();
    done(view);
  } catch (error) {
    if (error.name !== "AbortError" && pending === controller) {
      measures = null;
      drawMeasures();
      done(view);
    }
  } finally {
    if (pending === controller) pending = null;
  }
}
