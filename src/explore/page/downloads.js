// The downloads: a link whose click makes its file first, then follows it.
import { currentFrame, xAt } from "./frame.js";

// makeBlob(done) calls done(blob); ready() says whether there is anything.
export function download(link, ready, makeBlob) {
  link.addEventListener("click", (event) => {
    if (!ready()) {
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

// The frame's counts as a table: a header of the r values, then the rows
// from the top of the picture, each after its x interval.
export function frameTable() {
  const frame = currentFrame();
  const lines = [["x from", "x to", ...frame.rTexts].join("\t")];
  for (let row = frame.rows - 1; row >= 0; --row) {
    const counts = frame.counts.subarray(row * frame.columns, (row + 1) * frame.columns);
    lines.push([xAt(row, frame.view), xAt(row + 1, frame.view), ...counts].join("\t"));
  }
  return `${lines.join("\n")}\n`;
}
