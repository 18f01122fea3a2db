// How many distinct values of r the frame's columns hold.  The sweep reads
// each column's decimal text to the nearest value of the extended format
// (64-bit significand, ties to even), so a window a few of its ulps wide has
// columns that share one r: the page says so, counted exactly here in
// BigInt, since JavaScript has no 80-bit format.
import { parseDecimal } from "./decimal.js";
import { elements } from "./elements.js";

const SIGNIFICAND_BITS = 64;
const LEAST = 1n << BigInt(SIGNIFICAND_BITS - 1);
const BEYOND = 1n << BigInt(SIGNIFICAND_BITS);

const bitLength = (n) => n.toString(2).length;

// The extended value nearest a decimal text, as "sign significand p exponent",
// one text for each value.  r never comes near the format's range's ends,
// so the significand is always normal.
export function extendedKey(text) {
  const d = parseDecimal(text);
  if (!d || d.units === 0n) return "0";
  const magnitude = d.units < 0n ? -d.units : d.units;
  const ten = 10n ** BigInt(d.scale);
  // magnitude / ten = q 2^e with 2^63 <= q < 2^64 before rounding.
  let e = bitLength(magnitude) - bitLength(ten) - SIGNIFICAND_BITS;
  const quotient = (shift) => {
    const [numerator, denominator] = shift >= 0
      ? [magnitude, ten << BigInt(shift)] : [magnitude << BigInt(-shift), ten];
    return [numerator / denominator, numerator % denominator, denominator];
  };
  let [q, rest, denominator] = quotient(e);
  while (q >= BEYOND) [q, rest, denominator] = quotient(++e);
  while (q < LEAST) [q, rest, denominator] = quotient(--e);
  const twice = 2n * rest;
  if (twice > denominator || (twice === denominator && (q & 1n) === 1n)) q += 1n;
  if (q === BEYOND) {
    q = LEAST;
    e += 1;
  }
  return `${d.units < 0n ? "-" : ""}${q}p${e}`;
}

export function distinctValues(texts) {
  return new Set(texts.map(extendedKey)).size;
}

// States the count under the diagram, with a note when columns share an r.
export function showResolution(rTexts) {
  const distinct = distinctValues(rTexts);
  const columns = rTexts.length;
  const coarse = distinct < columns;
  elements.resolution.textContent = coarse
    ? `narrower than extended r resolves: ${columns} columns hold ${distinct} distinct r`
    : `${columns} columns, ${distinct} distinct extended r`;
  elements.resolution.classList.toggle("coarse", coarse);
  document.body.dataset.distinctR = String(distinct);
}
