// The view: the window of r and x, the orbit's parameters and the
// exposure, as the address names it, and the sweep's options of its frame.
import { atScale, parseDecimal } from "./decimal.js";

// The frame's size in cells: the diagram's on the screen in device pixels,
// one cell a pixel, as the layout last set it.
export let COLUMNS = 1200;
export let ROWS = 800;

export function setFrameSize(columns, rows) {
  COLUMNS = columns;
  ROWS = rows;
}
export const DEFAULT_VIEW = {
  from: "2.8", to: "4", skip: "1000", points: "2000", x0: "0.3",
  xFrom: "0", xTo: "1", exposure: "0",
};
// The URL's names, the sweep's option names.
const URL_NAMES = {
  from: "from", to: "to", skip: "skip", points: "points", x0: "x0",
  xFrom: "x-from", xTo: "x-to", exposure: "exposure",
};
// No finer bounds than these: the sweep takes r texts of 38 digits in all
// (the extended format tells r values apart to about 20 significant ones),
// and the x window's ends with the digits of its 800 rows in 18, its points
// being binary64 values.
export const MOST_R_DECIMALS = 30;
export const MOST_X_DECIMALS = 14;

export function viewFromAddress() {
  const parameters = new URLSearchParams(location.search);
  const view = { ...DEFAULT_VIEW };
  for (const [key, name] of Object.entries(URL_NAMES)) {
    if (parameters.has(name)) view[key] = parameters.get(name);
  }
  return view;
}

export function addressOf(view) {
  const parameters = new URLSearchParams();
  for (const [key, name] of Object.entries(URL_NAMES)) {
    if (key === "exposure" && view.exposure === DEFAULT_VIEW.exposure) continue;
    parameters.set(name, view[key]);
  }
  return `/?${parameters}`;
}

function hasDefaultXWindow(view) {
  const low = parseDecimal(view.xFrom);
  const high = parseDecimal(view.xTo);
  return low && high && low.units === 0n && atScale(high, high.scale) === 10n ** BigInt(high.scale);
}

// The r values of the view's frame, one a column, as the sweep's options.
export function gridOptions(view) {
  return [["from", view.from], ["to", view.to], ["r-count", String(COLUMNS)], ["x0", view.x0],
    ["skip", view.skip], ["points", view.points]];
}

// The sweep's options of the view's frame, as name and value.
export function sweepOptions(view) {
  const options = [...gridOptions(view), ["density", `${COLUMNS}x${ROWS}`]];
  if (!hasDefaultXWindow(view)) options.push(["x-from", view.xFrom], ["x-to", view.xTo]);
  return options;
}

export function shellWord(text) {
  return /^[\w.+-]+$/.test(text) ? text : `'${text.replace(/'/g, "'\\''")}'`;
}

export function sweepCommand(view) {
  return ["logistic-map-sweep",
    ...sweepOptions(view).flatMap(([name, value]) => [`--${name}`, shellWord(value)])].join(" ");
}

// A window with its bounds as decimals, or null when a bound is no decimal
// (the server has refused it).
export function windowOf(shown) {
  const bounds = [shown.from, shown.to, shown.xFrom, shown.xTo].map(parseDecimal);
  return bounds.every((bound) => bound) ? { shown, bounds } : null;
}
