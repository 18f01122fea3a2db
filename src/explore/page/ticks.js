// Round ticks of an axis from its bounds' decimal texts, in BigInt
// arithmetic: values 1, 2 or 5 times a power of ten, their labels the exact
// decimals, or, where those grow long, one shared base and short offsets.
import { atScale, decimalText, floorDivide } from "./decimal.js";

// Beyond this many characters a label is written as an offset from a base.
const LONGEST_LABEL = 10;
const SUPERSCRIPTS = { "-": "⁻", 0: "⁰", 1: "¹", 2: "²", 3: "³", 4: "⁴", 5: "⁵", 6: "⁶", 7: "⁷", 8: "⁸", 9: "⁹" };

function superscript(n) {
  return [...String(n)].map((c) => SUPERSCRIPTS[c]).join("");
}

// The offset m × 10^e in normalised form, a significand from 1 to 10
// without trailing zeros: 10 × 10^-13 is 1×10⁻¹², 15 × 10^-13 1.5×10⁻¹².
// Offsets of whole units stay whole numbers.
function offsetLabel(m, e) {
  if (m === 0n || e === 0) return String(m);
  const digits = m.toString();
  const significant = digits.replace(/0+$/, "");
  const exponent = e + digits.length - 1;
  const significand = significant.length > 1
    ? `${significant[0]}.${significant.slice(1)}` : significant;
  return exponent === 0 ? significand : `${significand}×10${superscript(exponent)}`;
}

function digitCount(n) {
  return (n < 0n ? -n : n).toString().length;
}

// {values, base, labels}: every multiple of step = 1, 2 or 5 times 10^e in
// [low, high], as decimals at scale.
function tickSet(low, high, significand, e) {
  const scale = Math.max(low.scale, high.scale, -e, 0);
  const unit = 10n ** BigInt(e + scale);
  const step = BigInt(significand) * unit;
  const first = -floorDivide(-atScale(low, scale), step);
  const last = floorDivide(atScale(high, scale), step);
  const values = [];
  for (let k = first; k <= last; ++k) values.push({ units: k * step, scale });
  const labels = values.map(decimalText);
  if (Math.max(...labels.map((label) => label.length)) <= LONGEST_LABEL) {
    return { values, base: null, labels };
  }
  // The base is a multiple of 10^(e+1) at or below the first tick, so that
  // each offset is a small multiple of 10^e.
  const baseUnits = floorDivide(first * step, 10n * unit) * 10n * unit;
  return {
    values,
    base: decimalText({ units: baseUnits, scale }),
    labels: values.map(({ units }) => offsetLabel((units - baseUnits) / unit, e)),
  };
}

// The tick sets of [low, high] (low below high) from the finest with at
// most most ticks to ever coarser ones: the caller takes the first whose
// labels fit.
export function* tickSets(low, high, most) {
  const scale = Math.max(low.scale, high.scale);
  const width = atScale(high, scale) - atScale(low, scale);
  // 10^e at or below the width / 10.
  let e = digitCount(width) - 1 - scale - 1;
  for (let tries = 0; tries < 60; ++e) {
    for (const significand of [1, 2, 5]) {
      const scaleAt = Math.max(scale, -e, 0);
      const step = BigInt(significand) * 10n ** BigInt(e + scaleAt);
      if ((atScale(high, scaleAt) - atScale(low, scaleAt)) / step + 1n > BigInt(most)) continue;
      ++tries;
      yield tickSet(low, high, significand, e);
    }
  }
}
