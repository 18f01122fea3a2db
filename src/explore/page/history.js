// The views one after another in the browser's history.  Each entry keeps
// its depth, so that the page's Back on the first view stays on the page.
import { addressOf } from "./view.js";

let depth = 0;

export function currentDepth() {
  return depth;
}

// Records view as a new entry ("push"), in place of the current one
// ("replace"), or not at all ("none", the browser has moved already).
export function record(view, how) {
  const address = addressOf(view);
  if (how === "push") {
    depth += 1;
    history.pushState({ depth }, "", address);
  } else if (how === "replace") {
    history.replaceState({ depth }, "", address);
  }
}

// The state's depth after the browser moved (popstate): an entry without
// one is a first view.
export function arrived(state) {
  depth = state && Number.isInteger(state.depth) ? state.depth : 0;
}

export function goBack() {
  if (depth > 0) history.back();
}
