// The explorer's page: the density frame of a window of r and x, zoomed
// with the mouse, the wheel or the keys and recomputed by the server at
// every zoom, the λ strip under it and the orbit of one r beside it.
import { drawAxes } from "./axes.js";
import { download, frameTable } from "./downloads.js";
import { elements, showMessage } from "./elements.js";
import { currentFrame, drawFrame, occupiedRows, parseCounts, setFrame, xAt } from "./frame.js";
import { arrived, currentDepth, goBack, record } from "./history.js";
import { cancelDrag, listen } from "./input.js";
import { currentMeasures, requestMeasures } from "./lambda.js";
import { layOut } from "./layout.js";
import { showMarks, toggleMarks } from "./marks.js";
import { showResolution } from "./resolution.js";
import { closeOrbit, currentOrbit, orbitTable, showAgain, showOrbit } from "./orbit.js";
import {
  COLUMNS, DEFAULT_VIEW, ROWS, addressOf, sweepCommand, sweepOptions, viewFromAddress,
} from "./view.js";
import {
  TOO_FINE, fittedView, middleZoomedView, pannedView, rectangleView, wholeXView, zoomedView,
} from "./zoom.js";

let view = viewFromAddress();
let pending = null; // the AbortController of the frame being fetched
let zoomStarted = null; // when the user asked for the frame in flight
// Fit x goes on with each new frame until the points fill half its rows:
// each step can only tell their extent to a row of the frame before.
const MOST_FIT_STEPS = 8;
let fitSteps = 0; // the steps left of a fit in progress
let lastWheel = -Infinity; // the first notch always adds to the history

function refused(text) {
  showMessage(text);
  document.body.dataset.state = "refused";
}

async function requestFrame() {
  if (pending) pending.abort();
  const controller = new AbortController();
  pending = controller;
  const asked = view;
  const [columns, rows] = [COLUMNS, ROWS];
  elements.progress.hidden = false;
  document.body.dataset.state = "computing";
  requestMeasures(asked, (measured) => {
    document.body.dataset.measures = addressOf(measured);
  });
  try {
    const reply = await fetch(`/counts?${new URLSearchParams(sweepOptions(asked))}`,
      { signal: controller.signal });
    if (!reply.ok) {
      const text = (await reply.text()).trim();
      if (pending === controller) refused(text || `${reply.status} ${reply.statusText}`);
      return;
    }
    const parsed = parseCounts(await reply.arrayBuffer(), columns, rows);
    if (pending !== controller) return;
    setFrame({ view: asked, ...parsed });
    showMessage("");
    drawFrame(view.exposure);
    drawAxes(asked);
    showResolution(parsed.rTexts);
    showMarks(asked);
    if (fitSteps > 0) fitX("replace");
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
      document.body.dataset.size = `${columns}x${rows}`;
      document.body.dataset.state = "ready";
    });
  } catch (error) {
    if (error.name !== "AbortError" && pending === controller) {
      refused(`the server did not answer: ${error.message}`);
    }
  } finally {
    if (pending === controller) {
      pending = null;
      elements.progress.hidden = true;
    }
  }
}

// Shows newView, recorded in the history as how says; any other action
// ends a fit in progress.
function show(newView, how, fitStep = false) {
  if (!fitStep) fitSteps = 0;
  view = newView;
  record(view, how);
  elements.back.disabled = currentDepth() === 0;
  fillControls();
  requestFrame();
}

// A new window from an action, or the reason there is none.
// The time from the action to the picture is kept for the tests.
function showWindow(next, how, fitStep = false) {
  if (next === TOO_FINE) {
    showMessage(TOO_FINE);
  } else if (next) {
    zoomStarted = performance.now();
    show(next, how, fitStep);
  }
}

// The fields of the window's bounds and the orbits' options, taken as the
// texts typed: the address and the server read them exactly.
const TYPED = ["from", "to", "xFrom", "xTo", "skip", "points", "x0"];

function fillControls() {
  for (const key of TYPED) elements[key].value = view[key];
  elements.exposure.value = view.exposure;
  elements.command.textContent = sweepCommand(view);
}

// The x window to the extent of the points in the frame's r window, with a
// small margin.  Points at an edge may go on beyond it: the whole interval
// is counted first.
function startFit() {
  fitSteps = MOST_FIT_STEPS;
  fitX("push");
}

function fitX(how) {
  const frame = currentFrame();
  fitSteps -= 1;
  if (!frame || fitSteps < 0) return;
  const rows = occupiedRows();
  const whole = frame.view.xFrom === "0" && frame.view.xTo === "1";
  if (!whole && (!rows || rows.low === 0 || rows.high === frame.rows - 1)) {
    show(wholeXView(frame.view), how, true);
    return;
  }
  if (!rows) {
    fitSteps = 0;
    showMessage("no points in this window to fit x to");
    return;
  }
  const fitted = fittedView(frame.view, rows.low, rows.high);
  if (fitted === TOO_FINE || (fitted.xFrom === frame.view.xFrom && fitted.xTo === frame.view.xTo)) {
    if (fitted === TOO_FINE && how === "push") showMessage(TOO_FINE);
    fitSteps = 0;
    return;
  }
  // Points that fill half the rows have their extent to a fraction of it.
  if (2 * (rows.high + 1 - rows.low) >= frame.rows) fitSteps = 0;
  show(fitted, how, true);
}

function showReadout(cell) {
  const frame = currentFrame();
  if (!frame) return;
  // Until the frame of a new size comes, the cell may be beyond the old one.
  if (cell.column >= frame.columns || cell.y >= frame.rows) return;
  const row = frame.rows - 1 - cell.y;
  const count = frame.counts[row * frame.columns + cell.column];
  const measures = currentMeasures();
  const measured = measures && measures.view === frame.view ? measures.rows[cell.column] : null;
  const exponent = measured
    ? `   λ = ${measured.lyapunov}, period ${measured.period === 0 ? "none found" : measured.period}`
    : "";
  elements.readout.textContent =
    `r = ${frame.rTexts[cell.column]}   x in [${xAt(row, frame.view)}, ${xAt(row + 1, frame.view)})   ` +
    `${count} point${count === 1 ? "" : "s"}${exponent}`;
}

// The diagram's size for the room it has now, and its axes for that size;
// a new size is a new frame, a cell a device pixel.
function relayOut() {
  const resized = layOut();
  if (!currentFrame()) return;
  drawAxes(currentFrame().view);
  if (resized) {
    drawFrame(view.exposure);
    requestFrame();
  }
}

// A window dragged to a new size sends a burst of events: the frame is
// asked for once they pause.
let relayOutTimer = null;
function relayOutSoon() {
  clearTimeout(relayOutTimer);
  document.body.dataset.layout = "pending";
  relayOutTimer = setTimeout(() => {
    delete document.body.dataset.layout;
    relayOut();
  }, 100);
}

function orbitOpened() {
  relayOut();
  elements.orbit.scrollIntoView({ block: "nearest" });
}

function orbitAt(cell) {
  const frame = currentFrame();
  if (frame && cell.column < frame.columns) {
    showOrbit(frame.rTexts[cell.column], frame.view, orbitOpened);
  }
}

function zoom(cell, factor, fromWheel) {
  const next = zoomedView(view, cell.column, cell.y, factor);
  // Notches in quick succession zoom on from the last one, in one entry.
  const now = performance.now();
  showWindow(next, fromWheel && now - lastWheel < 600 ? "replace" : "push");
  if (fromWheel) lastWheel = now;
}

function listenToControls() {
  elements.controls.addEventListener("submit", (event) => {
    event.preventDefault();
    const typed = Object.fromEntries(TYPED.map((key) => [key, elements[key].value.trim()]));
    show({ ...view, ...typed }, "push");
  });
  elements.exposure.addEventListener("input", () => {
    view = { ...view, exposure: elements.exposure.value };
    record(view, "replace");
    drawFrame(view.exposure);
  });
  elements.back.addEventListener("click", goBack);
  elements.reset.addEventListener("click", () => show({ ...DEFAULT_VIEW }, "push"));
  elements.fitX.addEventListener("click", startFit);
  elements.marksButton.addEventListener("click", () => toggleMarks(currentFrame() ? currentFrame().view : view));
  elements.copy.addEventListener("click", async () => {
    try {
      await navigator.clipboard.writeText(sweepCommand(view));
      elements.readout.textContent = "command copied";
    } catch {
      elements.readout.textContent = "select the command below to copy it";
    }
  });
  elements.orbitClose.addEventListener("click", () => {
    closeOrbit();
    relayOut();
  });
  elements.orbitForm.addEventListener("submit", (event) => {
    event.preventDefault();
    showAgain(orbitOpened);
  });
  const hasFrame = () => currentFrame() !== null;
  download(elements.downloadTsv, hasFrame,
    (done) => done(new Blob([frameTable()], { type: "text/tab-separated-values" })));
  download(elements.downloadPng, hasFrame, (done) => elements.frame.toBlob(done, "image/png"));
  download(elements.orbitDownload, () => currentOrbit() !== null, (done) => {
    elements.orbitDownload.download = `orbit-${currentOrbit().r}.tsv`;
    done(new Blob([orbitTable()], { type: "text/tab-separated-values" }));
  });
}

function listenToKeys() {
  document.addEventListener("keydown", (event) => {
    if (event.target instanceof HTMLInputElement || event.ctrlKey || event.metaKey || event.altKey) {
      return;
    }
    const keys = {
      Backspace: goBack,
      Home: () => show({ ...DEFAULT_VIEW }, "push"),
      Escape: cancelDrag,
      f: startFit,
      m: () => toggleMarks(currentFrame() ? currentFrame().view : view),
    };
    const action = keys[event.key];
    if (!action) return;
    event.preventDefault();
    action();
  });
}

function start() {
  listen({
    rectangle(c0, c1, y0, y1) {
      showWindow(rectangleView(currentFrame() ? currentFrame().view : view, c0, c1, y0, y1), "push");
    },
    click: orbitAt,
    zoom,
    pan: (right, up) => showWindow(pannedView(view, right, up), "push"),
    zoomMiddle: (zoomIn) => showWindow(middleZoomedView(view, zoomIn), "push"),
    readout: showReadout,
  });
  listenToControls();
  listenToKeys();
  window.addEventListener("popstate", (event) => {
    arrived(event.state);
    show(viewFromAddress(), "none");
  });
  window.addEventListener("resize", relayOutSoon);
  arrived(history.state);
  // The command under the diagram takes its room before the diagram's is known.
  fillControls();
  layOut();
  // The address names the whole view from the start, so that it can be passed on.
  show(view, "replace");
}

start();
