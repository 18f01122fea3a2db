// The explorer's page: the density frame of a window of r and x, zoomed
// with the mouse and recomputed by the server at every zoom.  The window's
// bounds are exact decimal texts throughout, in BigInt arithmetic, never a
// JavaScript number: a window 10^-18 wide is still a window.
"use strict";

const COLUMNS = 1200;
const ROWS = 800;
const DEFAULT_VIEW = {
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
const MOST_R_DECIMALS = 30;
const MOST_X_DECIMALS = 14;
const ORBIT_POINTS = 1000;

// ---- exact decimals: {units: BigInt, scale: n} is units * 10^-scale ----

function parseDecimal(text) {
  const match = /^([+-]?)(\d*)(?:\.(\d*))?$/.exec(text);
  if (!match || match[2].length + (match[3] || "").length === 0) return null;
  const fraction = match[3] || "";
  const units = BigInt(match[2] + fraction || "0");
  return { units: match[1] === "-" ? -units : units, scale: fraction.length };
}

function atScale(d, scale) {
  return d.units * 10n ** BigInt(scale - d.scale);
}

function decimalText(d) {
  const negative = d.units < 0n;
  let digits = (negative ? -d.units : d.units).toString().padStart(d.scale + 1, "0");
  let whole = digits.slice(0, digits.length - d.scale);
  let fraction = digits.slice(digits.length - d.scale).replace(/0+$/, "");
  const text = fraction ? `${whole}.${fraction}` : whole;
  return negative && /[1-9]/.test(text) ? `-${text}` : text;
}

// floor(n / d) for BigInt, d > 0.
function floorDivide(n, d) {
  const q = n / d;
  return n % d !== 0n && n < 0n ? q - 1n : q;
}

// a + (b - a) * numerator / denominator, cut to scale decimals.
function between(a, b, numerator, denominator, scale) {
  const common = Math.max(a.scale, b.scale, scale);
  const low = atScale(a, common);
  const high = atScale(b, common);
  const exact = low * BigInt(denominator) + (high - low) * BigInt(numerator);
  const units = floorDivide(exact * 10n ** BigInt(scale), BigInt(denominator) * 10n ** BigInt(common));
  return { units, scale };
}

// Enough decimals for a window's bounds: its width a ten-thousandth part of
// a column or row or finer, never fewer than the bounds had, at most most.
function decimalsFor(a, b, numerator, denominator, most) {
  const common = Math.max(a.scale, b.scale);
  const width = (atScale(b, common) - atScale(a, common)) * BigInt(numerator);
  let scale = common;
  // width / denominator in units of 10^-scale, at least 10^4
  while (scale < most && width * 10n ** BigInt(scale - common) < 10000n * BigInt(denominator)) {
    ++scale;
  }
  return scale;
}

// The window [a + (b-a) p0/d, a + (b-a) p1/d] as texts, or null when its
// bounds, cut to at most most decimals, no longer differ.
function subWindow(a, b, p0, p1, d, most) {
  const scale = decimalsFor(a, b, p1 - p0, d, most);
  const low = between(a, b, p0, d, scale);
  const high = between(a, b, p1, d, scale);
  return high.units > low.units ? [decimalText(low), decimalText(high)] : null;
}

// ---- the view and the address ----

function viewFromAddress() {
  const parameters = new URLSearchParams(location.search);
  const view = { ...DEFAULT_VIEW };
  for (const [key, name] of Object.entries(URL_NAMES)) {
    if (parameters.has(name)) view[key] = parameters.get(name);
  }
  return view;
}

function addressOf(view) {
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

// The sweep's options of the view's frame, as name and value.
function sweepOptions(view) {
  const options = [
    ["from", view.from], ["to", view.to], ["r-count", String(COLUMNS)], ["x0", view.x0],
    ["skip", view.skip], ["points", view.points], ["density", `${COLUMNS}x${ROWS}`],
  ];
  if (!hasDefaultXWindow(view)) options.push(["x-from", view.xFrom], ["x-to", view.xTo]);
  return options;
}

function shellWord(text) {
  return /^[\w.+-]+$/.test(text) ? text : `'${text.replace(/'/g, "'\\''")}'`;
}

function sweepCommand(view) {
  return ["logistic-map-sweep", ...sweepOptions(view).flatMap(([name, value]) => [`--${name}`, shellWord(value)])]
    .join(" ");
}

// ---- the frame ----

const elements = {};
let view = viewFromAddress();
let frame = null; // {view, rTexts, counts}
let pending = null; // the AbortController of the frame being fetched
let zoomStarted = null; // when the user asked for the frame in flight

function showMessage(text) {
  elements.message.textContent = text;
  elements.message.hidden = !text;
}

function parseCounts(buffer) {
  const data = new DataView(buffer);
  const textLength = data.getUint32(0, true);
  const texts = new TextDecoder().decode(new Uint8Array(buffer, 4, textLength)).split("\n");
  const counts = new Uint32Array(COLUMNS * ROWS);
  const offset = 4 + textLength;
  for (let k = 0; k < counts.length; ++k) counts[k] = data.getUint32(offset + 4 * k, true);
  return { rTexts: texts.slice(0, COLUMNS), counts };
}

async function requestFrame() {
  if (pending) pending.abort();
  const controller = new AbortController();
  pending = controller;
  const asked = view;
  elements.progress.hidden = false;
  document.body.dataset.state = "computing";
  const query = new URLSearchParams(sweepOptions(asked));
  try {
    const reply = await fetch(`/counts?${query}`, { signal: controller.signal });
    if (!reply.ok) {
      const text = (await reply.text()).trim();
      if (pending !== controller) return;
      showMessage(text || `${reply.status} ${reply.statusText}`);
      document.body.dataset.state = "refused";
      return;
    }
    const parsed = parseCounts(await reply.arrayBuffer());
    if (pending !== controller) return;
    frame = { view: asked, ...parsed };
    showMessage("");
    draw();
    drawAxes();
    // Ready once the new picture is on the screen: at the next frame the
    // browser paints.  The time from the zoom to then is kept for the tests.
    const started = zoomStarted;
    zoomStarted = null;
    requestAnimationFrame(() => {
      if (pending !== null && pending !== controller) return;
      if (started !== null) {
        document.body.dataset.zoomMilliseconds = (performance.now() - started).toFixed(1);
      }
      document.body.dataset.frame = addressOf(asked);
      document.body.dataset.state = "ready";
    });
  } catch (error) {
    if (error.name === "AbortError") return;
    if (pending === controller) {
      showMessage(`the server did not answer: ${error.message}`);
      document.body.dataset.state = "refused";
    }
  } finally {
    if (pending === controller) {
      pending = null;
      elements.progress.hidden = true;
    }
  }
}

// The shade of a cell of count c: 1 - exp(-e c / m), e the exposure (2 to
// the slider's power) and m eight times the mean count of a column's cells;
// white for no point, never white for one.
function draw() {
  if (!frame) return;
  const context = elements.frame.getContext("2d");
  const image = context.createImageData(COLUMNS, ROWS);
  const points = Number(frame.view.points) || 1;
  const exposure = 2 ** Number(view.exposure || 0);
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

function xAt(row, v) {
  const low = parseDecimal(v.xFrom);
  const high = parseDecimal(v.xTo);
  if (!low || !high) return "?";
  const scale = Math.max(low.scale, high.scale) + 4;
  return decimalText(between(low, high, row, ROWS, scale));
}

function drawAxes() {
  const rAxis = elements.rAxis;
  const xAxis = elements.xAxis;
  rAxis.replaceChildren();
  xAxis.replaceChildren();
  for (const column of [0, 300, 600, 900, COLUMNS - 1]) {
    const tick = document.createElement("span");
    tick.className = "tick";
    tick.textContent = frame.rTexts[column];
    tick.style.left = `${(100 * (column + 0.5)) / COLUMNS}%`;
    rAxis.append(tick);
  }
  for (const row of [0, 200, 400, 600, ROWS]) {
    const tick = document.createElement("span");
    tick.className = "tick";
    tick.textContent = xAt(row, frame.view);
    tick.style.top = `${100 - (100 * row) / ROWS}%`;
    xAxis.append(tick);
  }
}

// ---- navigation ----

function show(newView, how) {
  view = newView;
  const address = addressOf(view);
  if (how === "push") history.pushState(null, "", address);
  else if (how === "replace") history.replaceState(null, "", address);
  fillControls();
  requestFrame();
}

function fillControls() {
  elements.skip.value = view.skip;
  elements.points.value = view.points;
  elements.x0.value = view.x0;
  elements.exposure.value = view.exposure;
  elements.command.textContent = sweepCommand(view);
}

// Canvas coordinates of a mouse event: a column and a row from the top.
function cellOf(event) {
  const box = elements.overlay.getBoundingClientRect();
  const column = Math.floor(((event.clientX - box.left) / box.width) * COLUMNS);
  const y = Math.floor(((event.clientY - box.top) / box.height) * ROWS);
  return {
    column: Math.min(COLUMNS - 1, Math.max(0, column)),
    y: Math.min(ROWS - 1, Math.max(0, y)),
  };
}

// A window with its bounds as decimals, or null when a bound is no decimal
// (the server has refused it).
function windowOf(shown) {
  const bounds = [shown.from, shown.to, shown.xFrom, shown.xTo].map(parseDecimal);
  return bounds.every((bound) => bound) ? { shown, bounds } : null;
}

// A rectangle is drawn on the picture on the screen: it zooms into that.
function zoomTo(c0, c1, y0, y1) {
  const shownNow = windowOf(frame ? frame.view : view);
  if (!shownNow) return;
  const { shown, bounds: [from, to, xFrom, xTo] } = shownNow;
  // Columns are the grid's r values, from at column 0 and to at the last.
  const r = subWindow(from, to, c0, c1, COLUMNS - 1, MOST_R_DECIMALS);
  // Rows are cells: the top row of the rectangle is row ROWS - 1 - y0.
  const x = subWindow(xFrom, xTo, ROWS - 1 - y1, ROWS - y0, ROWS, MOST_X_DECIMALS);
  if (!r || !x) {
    showMessage(`no finer window: its bounds would take more than ${MOST_R_DECIMALS} decimals ` +
      `of r or ${MOST_X_DECIMALS} of x`);
    return;
  }
  zoomStarted = performance.now();
  show({ ...shown, from: r[0], to: r[1], xFrom: x[0], xTo: x[1] }, "push");
}

let lastWheel = -Infinity; // the first notch always adds to the history
function zoomAbout(event) {
  event.preventDefault();
  // Notches in quick succession zoom on from the last one, not from the
  // picture still on the screen.
  const shownNow = windowOf(view);
  if (!shownNow) return;
  const { shown, bounds: [from, to, xFrom, xTo] } = shownNow;
  const { column, y } = cellOf(event);
  // Four fifths of the window about the cursor for each notch in, five
  // fourths out: the new bounds as fractions of the window, over of times
  // its columns' (rows') count.
  const zoomIn = event.deltaY < 0;
  const [keep, of] = zoomIn ? [4, 5] : [5, 4];
  const d = (COLUMNS - 1) * of;
  const r = subWindow(from, to, column * of - column * keep,
    column * of + (COLUMNS - 1 - column) * keep, d, MOST_R_DECIMALS);
  const row = ROWS - 1 - y;
  const dx = ROWS * of;
  const x = subWindow(xFrom, xTo, row * of - row * keep, row * of + (ROWS - row) * keep, dx,
    MOST_X_DECIMALS);
  if (!r || !x) return;
  const now = performance.now();
  zoomStarted = now;
  show({ ...shown, from: r[0], to: r[1], xFrom: x[0], xTo: x[1] }, now - lastWheel < 600 ? "replace" : "push");
  lastWheel = now;
}

let drag = null;
function startDrag(event) {
  if (event.button !== 0) return;
  drag = { start: cellOf(event), end: cellOf(event) };
  elements.overlay.setPointerCapture(event.pointerId);
}

function moveDrag(event) {
  const cell = cellOf(event);
  showReadout(cell);
  if (!drag) return;
  drag.end = cell;
  const context = elements.overlay.getContext("2d");
  context.clearRect(0, 0, COLUMNS, ROWS);
  context.strokeStyle = "#c00";
  context.lineWidth = 2;
  const { start, end } = drag;
  context.strokeRect(Math.min(start.column, end.column), Math.min(start.y, end.y),
    Math.abs(end.column - start.column), Math.abs(end.y - start.y));
}

function endDrag(event) {
  if (!drag) return;
  const { start } = drag;
  const end = cellOf(event);
  drag = null;
  elements.overlay.getContext("2d").clearRect(0, 0, COLUMNS, ROWS);
  const width = Math.abs(end.column - start.column);
  const height = Math.abs(end.y - start.y);
  if (width < 4 && height < 4) {
    if (frame) showOrbit(frame.rTexts[start.column]);
    return;
  }
  const c0 = Math.min(start.column, end.column);
  const c1 = Math.max(start.column, end.column);
  // A flat rectangle keeps the x window.
  const [y0, y1] = height < 4 ? [0, ROWS - 1] : [Math.min(start.y, end.y), Math.max(start.y, end.y)];
  zoomTo(c0, Math.max(c1, c0 + 1), y0, y1);
}

function showReadout(cell) {
  if (!frame) return;
  const row = ROWS - 1 - cell.y;
  const count = frame.counts[row * COLUMNS + cell.column];
  elements.readout.textContent =
    `r = ${frame.rTexts[cell.column]}   x in [${xAt(row, frame.view)}, ${xAt(row + 1, frame.view)})   ` +
    `${count} point${count === 1 ? "" : "s"}`;
}

// ---- the orbit of one r ----

let orbitRequest = null;
async function showOrbit(rText) {
  if (!rText) return;
  if (orbitRequest) orbitRequest.abort();
  const controller = new AbortController();
  orbitRequest = controller;
  const shown = frame.view;
  const points = Math.min(ORBIT_POINTS, Number(shown.points) || ORBIT_POINTS);
  const query = new URLSearchParams({ r: rText, x0: shown.x0, skip: shown.skip, points: String(points) });
  try {
    const reply = await fetch(`/orbit?${query}`, { signal: controller.signal });
    const body = await reply.text();
    if (orbitRequest !== controller) return;
    if (!reply.ok) {
      showMessage(body.trim());
      return;
    }
    drawOrbit(JSON.parse(body));
  } catch (error) {
    if (error.name !== "AbortError") showMessage(`the server did not answer: ${error.message}`);
  }
}

function drawOrbit(orbit) {
  elements.orbit.hidden = false;
  elements.orbitR.textContent = orbit.r;
  elements.orbitPeriod.textContent = orbit.period === 0 ? "none found" : String(orbit.period);
  elements.orbitCycle.textContent = orbit.cycle === 0 ? "none found" : String(orbit.cycle);
  elements.orbitLyapunov.textContent = orbit.lyapunov;
  elements.orbitSkip.textContent = String(orbit.skip);
  const values = orbit.values.map(Number);
  const list = elements.orbitValues;
  list.replaceChildren();
  list.start = orbit.skip;
  for (const text of orbit.values.slice(0, 200)) {
    const item = document.createElement("li");
    item.value = orbit.skip + list.childElementCount;
    item.textContent = text;
    list.append(item);
  }
  drawSeries(values);
  drawCobweb(Number(orbit.r), values);
}

function drawSeries(values) {
  const canvas = elements.orbitSeries;
  const context = canvas.getContext("2d");
  context.clearRect(0, 0, canvas.width, canvas.height);
  const shown = values.slice(0, 200);
  context.strokeStyle = "#2a5d9f";
  context.beginPath();
  shown.forEach((x, k) => {
    const px = (k / Math.max(1, shown.length - 1)) * (canvas.width - 10) + 5;
    const py = canvas.height - 5 - x * (canvas.height - 10);
    if (k === 0) context.moveTo(px, py);
    else context.lineTo(px, py);
  });
  context.stroke();
}

function drawCobweb(r, values) {
  const canvas = elements.orbitCobweb;
  const context = canvas.getContext("2d");
  const size = canvas.width;
  const at = (v) => 5 + v * (size - 10);
  const flip = (v) => size - at(v);
  context.clearRect(0, 0, size, size);
  context.strokeStyle = "#999";
  context.beginPath();
  context.moveTo(at(0), flip(0));
  context.lineTo(at(1), flip(1));
  context.stroke();
  context.strokeStyle = "#333";
  context.beginPath();
  for (let k = 0; k <= 100; ++k) {
    const x = k / 100;
    if (k === 0) context.moveTo(at(x), flip(r * x * (1 - x)));
    else context.lineTo(at(x), flip(r * x * (1 - x)));
  }
  context.stroke();
  context.strokeStyle = "rgba(200, 30, 30, 0.6)";
  context.beginPath();
  const path = values.slice(0, 200);
  path.forEach((x, k) => {
    if (k + 1 === path.length) return;
    const next = path[k + 1];
    if (k === 0) context.moveTo(at(x), flip(x));
    context.lineTo(at(x), flip(next));
    context.lineTo(at(next), flip(next));
  });
  context.stroke();
}

// ---- downloads ----

function tableText() {
  const lines = [["x from", "x to", ...frame.rTexts].join("\t")];
  for (let row = ROWS - 1; row >= 0; --row) {
    const counts = frame.counts.subarray(row * COLUMNS, (row + 1) * COLUMNS);
    lines.push([xAt(row, frame.view), xAt(row + 1, frame.view), ...counts].join("\t"));
  }
  return lines.join("\n") + "\n";
}

function download(link, makeBlob) {
  link.addEventListener("click", (event) => {
    if (!frame) {
      event.preventDefault();
      return;
    }
    if (link.dataset.ready === "yes") {
      link.dataset.ready = "";
      return;
    }
    event.preventDefault();
    makeBlob((blob) => {
      if (link.href.startsWith("blob:")) URL.revokeObjectURL(link.href);
      link.href = URL.createObjectURL(blob);
      link.dataset.ready = "yes";
      link.click();
    });
  });
}

// ---- start ----

function start() {
  for (const [name, id] of Object.entries({
    message: "message", frame: "frame", overlay: "overlay", progress: "progress", rAxis: "r-axis",
    xAxis: "x-axis", readout: "readout", command: "command", skip: "skip", points: "points", x0: "x0",
    exposure: "exposure", controls: "controls", back: "back", reset: "reset", copy: "copy",
    downloadTsv: "download-tsv", downloadPng: "download-png", orbit: "orbit", orbitR: "orbit-r",
    orbitPeriod: "orbit-period", orbitCycle: "orbit-cycle", orbitLyapunov: "orbit-lyapunov",
    orbitSkip: "orbit-skip", orbitSeries: "orbit-series", orbitCobweb: "orbit-cobweb",
    orbitValues: "orbit-values", orbitClose: "orbit-close",
  })) {
    elements[name] = document.getElementById(id);
  }
  const overlay = elements.overlay;
  overlay.addEventListener("pointerdown", startDrag);
  overlay.addEventListener("pointermove", moveDrag);
  overlay.addEventListener("pointerup", endDrag);
  overlay.addEventListener("wheel", zoomAbout, { passive: false });
  elements.controls.addEventListener("submit", (event) => {
    event.preventDefault();
    show({ ...view, skip: elements.skip.value.trim(), points: elements.points.value.trim(),
      x0: elements.x0.value.trim() }, "push");
  });
  elements.exposure.addEventListener("input", () => {
    view = { ...view, exposure: elements.exposure.value };
    history.replaceState(null, "", addressOf(view));
    draw();
  });
  elements.back.addEventListener("click", () => history.back());
  elements.reset.addEventListener("click", () => show({ ...DEFAULT_VIEW }, "push"));
  elements.copy.addEventListener("click", async () => {
    try {
      await navigator.clipboard.writeText(sweepCommand(view));
      elements.readout.textContent = "command copied";
    } catch {
      elements.readout.textContent = "select the command below to copy it";
    }
  });
  elements.orbitClose.addEventListener("click", () => {
    elements.orbit.hidden = true;
  });
  download(elements.downloadTsv, (done) => done(new Blob([tableText()], { type: "text/tab-separated-values" })));
  download(elements.downloadPng, (done) => elements.frame.toBlob(done, "image/png"));
  document.addEventListener("keydown", (event) => {
    if (event.target instanceof HTMLInputElement) return;
    if (event.key === "Backspace") {
      event.preventDefault();
      history.back();
    } else if (event.key === "Home") {
      event.preventDefault();
      show({ ...DEFAULT_VIEW }, "push");
    } else if (event.key === "Escape") {
      drag = null;
      elements.overlay.getContext("2d").clearRect(0, 0, COLUMNS, ROWS);
    }
  });
  window.addEventListener("popstate", () => show(viewFromAddress(), "none"));
  // The address names the whole view from the start, so that it can be passed on.
  show(view, "replace");
}

document.addEventListener("DOMContentLoaded", start);
