// The locator's values as marks on the diagram: the cascade's doublings and
// superstable points and the windows of the view's periods, from /locate,
// the locator's own table.  Each mark is a line at its r with its value; a
// click on it copies the value.
import { compareDecimals, fractionOf, parseDecimal } from "./decimal.js";
import { elements, showMessage } from "./elements.js";
import { COLUMNS } from "./view.js";

// Rows of the cascade to mark, and the periods whose windows are sought in
// the view: the locator finds each in milliseconds.
const CASCADE_ROWS = 12;
const WINDOW_PERIODS = [3, 4, 5, 6, 7];

let shown = false;
let cascade = null; // the cascade's marks, fetched once
let request = null;

// The marks of a locator table: each value of the named columns, "-" left out.
export function marksOfTable(text, columns, name) {
  const lines = text.split("\n").filter((line) => line !== "");
  const header = lines.find((line) => line.startsWith("# ") && line.includes("\t"));
  if (!header) return [];
  const names = header.slice(2).split("\t");
  return lines.filter((line) => !line.startsWith("#")).flatMap((line) => {
    const row = Object.fromEntries(line.split("\t").map((field, k) => [names[k], field]));
    return columns.filter((column) => parseDecimal(row[column] || ""))
      .map((column) => ({ r: row[column], label: name(row, column) }));
  });
}

const cascadeName = (row, column) =>
  column === "onset" ? `period ${row.period} born` : `period ${row.period} superstable`;
const windowName = (row, column) => `period ${row.period} window ${column}`;

async function locatorTable(query, signal) {
  const reply = await fetch(`/locate?${new URLSearchParams(query)}`, { signal });
  return reply.ok ? reply.text() : "";
}

async function marksOf(view, signal) {
  if (!cascade) {
    cascade = marksOfTable(await locatorTable({ cascade: String(CASCADE_ROWS) }, signal),
      ["onset", "superstable"], cascadeName);
  }
  const windows = await Promise.all(WINDOW_PERIODS.map((period) =>
    locatorTable({ period: String(period), from: view.from, to: view.to }, signal)));
  return [...cascade, ...windows.flatMap((text) =>
    marksOfTable(text, ["onset", "superstable"], windowName))];
}

function markElement(mark, left) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "mark";
  button.style.left = `${left}%`;
  button.dataset.r = mark.r;
  button.title = `${mark.label}: r = ${mark.r} (click to copy)`;
  const label = document.createElement("span");
  label.textContent = `${mark.label} ${mark.r}`;
  button.append(label);
  button.addEventListener("click", async () => {
    try {
      await navigator.clipboard.writeText(mark.r);
      elements.readout.textContent = `copied r = ${mark.r} (${mark.label})`;
    } catch {
      elements.readout.textContent = `r = ${mark.r} (${mark.label}): the browser refused to copy it`;
    }
  });
  return button;
}

// The marks of the view's r window, each at the middle of its column.
function place(marks, view) {
  const from = parseDecimal(view.from);
  const to = parseDecimal(view.to);
  const inside = marks.filter(({ r }) => {
    const value = parseDecimal(r);
    return compareDecimals(value, from) >= 0 && compareDecimals(value, to) <= 0;
  });
  elements.marks.replaceChildren(...inside.map((mark) => {
    const column = fractionOf(parseDecimal(mark.r), from, to) * (COLUMNS - 1);
    return markElement(mark, (100 * (column + 0.5)) / COLUMNS);
  }));
  stackLabels();
  document.body.dataset.marks = String(inside.length);
}

const TOP = 4; // the first label's distance from the diagram's top
const GAP = 3; // pixels between two labels, across and along

// Labels of marks closer than a label's width go one below the other, each
// at the first height where it meets no label placed before it; a label
// that finds no room within the diagram's height is left out, its line and
// its click kept, its value in the line's title.
function stackLabels() {
  const height = elements.marks.getBoundingClientRect().height;
  const labels = [...elements.marks.children].map((button) => {
    const label = button.firstChild;
    const box = label.getBoundingClientRect();
    return { label, left: box.left, right: box.right, length: box.height };
  }).sort((a, b) => a.left - b.left);
  const placed = [];
  for (const label of labels) {
    const near = placed.filter((other) => other.right + GAP > label.left);
    const top = [TOP, ...near.map((other) => other.bottom + GAP)].sort((a, b) => a - b)
      .find((start) => start + label.length <= height &&
        near.every((other) => start + label.length + GAP <= other.top || start >= other.bottom + GAP));
    label.label.hidden = top === undefined;
    if (top === undefined) continue;
    label.label.style.top = `${top}px`;
    placed.push({ ...label, top, bottom: top + label.length });
  }
}

// Shows or hides the marks of the view; done() once they are in place.
export async function showMarks(view, done = () => {}) {
  if (request) request.abort();
  elements.marks.replaceChildren();
  delete document.body.dataset.marks;
  if (!shown) return;
  const controller = new AbortController();
  request = controller;
  try {
    const marks = await marksOf(view, controller.signal);
    if (request !== controller) return;
    place(marks, view);
    done();
  } catch (error) {
    if (error.name !== "AbortError" && request === controller) {
      showMessage(`the locator did not answer: ${error.message}`);
    }
  }
}

export function toggleMarks(view) {
  shown = !shown;
  elements.marksButton.setAttribute("aria-pressed", String(shown));
  showMarks(view);
}
