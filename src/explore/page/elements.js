// The page's elements by name.  Module scripts run once the document is
// parsed, so they are all there.
const IDS = {
  message: "message", plot: "plot", frame: "frame", overlay: "overlay", progress: "progress",
  rAxis: "r-axis", rTitle: "r-title", xAxis: "x-axis", xTitle: "x-title", lambda: "lambda",
  lambdaAxis: "lambda-axis", readout: "readout", command: "command", from: "from", to: "to",
  xFrom: "x-from", xTo: "x-to", skip: "skip",
  points: "points", x0: "x0", exposure: "exposure", controls: "controls", back: "back",
  reset: "reset", fitX: "fit-x", copy: "copy", downloadTsv: "download-tsv",
  downloadPng: "download-png", orbit: "orbit", orbitR: "orbit-r", orbitPeriod: "orbit-period",
  orbitCycle: "orbit-cycle", orbitLyapunov: "orbit-lyapunov", orbitMultiplier: "orbit-multiplier",
  orbitMultiplierItem: "orbit-multiplier-item", orbitSeries: "orbit-series",
  orbitCobweb: "orbit-cobweb", orbitValues: "orbit-values", orbitClose: "orbit-close",
  orbitPoints: "orbit-points", orbitRText: "orbit-r-text", orbitForm: "orbit-form", orbitDownload: "orbit-download",
  orbitNote: "orbit-note", canvasBox: "canvas-box", marks: "marks", marksButton: "marks-button",
  resolution: "resolution",
};

export const elements = Object.fromEntries(
  Object.entries(IDS).map(([name, id]) => [name, document.getElementById(id)]));

export function showMessage(text) {
  elements.message.textContent = text;
  elements.message.hidden = !text;
}
