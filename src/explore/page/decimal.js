// Exact decimals: {units: BigInt, scale: n} is units × 10^-scale.  The
// window's bounds are such texts throughout, never a JavaScript number: a
// window 10^-29 wide is still a window.

export function parseDecimal(text) {
  const match = /^([+-]?)(\d*)(?:\.(\d*))?$/.exec(text);
  if (!match || match[2].length + (match[3] || "").length === 0) return null;
  const fraction = match[3] || "";
  const units = BigInt(match[2] + fraction || "0");
  return { units: match[1] === "-" ? -units : units, scale: fraction.length };
}

export function atScale(d, scale) {
  return d.units * 10n ** BigInt(scale - d.scale);
}

export function decimalText(d) {
  const negative = d.units < 0n;
  const digits = (negative ? -d.units : d.units).toString().padStart(d.scale + 1, "0");
  const whole = digits.slice(0, digits.length - d.scale);
  const fraction = digits.slice(digits.length - d.scale).replace(/0+$/, "");
  const text = fraction ? `${whole}.${fraction}` : whole;
  return negative && /[1-9]/.test(text) ? `-${text}` : text;
}

// -1, 0 or 1 as a is below, at or above b.
export function compareDecimals(a, b) {
  const scale = Math.max(a.scale, b.scale);
  const difference = atScale(a, scale) - atScale(b, scale);
  return difference < 0n ? -1 : difference > 0n ? 1 : 0;
}

// floor(n / d) for BigInt, d > 0.
export function floorDivide(n, d) {
  const q = n / d;
  return n % d !== 0n && n < 0n ? q - 1n : q;
}

// a + (b - a) * numerator / denominator, cut to scale decimals.
export function between(a, b, numerator, denominator, scale) {
  const common = Math.max(a.scale, b.scale, scale);
  const low = atScale(a, common);
  const high = atScale(b, common);
  const exact = low * BigInt(denominator) + (high - low) * BigInt(numerator);
  const units = floorDivide(exact * 10n ** BigInt(scale),
    BigInt(denominator) * 10n ** BigInt(common));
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

// The window [a + (b-a) p0/d, a + (b-a) p1/d] as decimals, or null when its
// bounds, cut to at most most decimals, no longer differ.
export function subWindow(a, b, p0, p1, d, most) {
  const scale = decimalsFor(a, b, p1 - p0, d, most);
  const low = between(a, b, p0, d, scale);
  const high = between(a, b, p1, d, scale);
  return high.units > low.units ? [low, high] : null;
}

// Where value lies in [low, high], as a fraction for drawing (no digit
// of a label comes from it).
export function fractionOf(value, low, high) {
  const scale = Math.max(value.scale, low.scale, high.scale);
  const span = atScale(high, scale) - atScale(low, scale);
  const parts = 1n << 40n;
  return Number(((atScale(value, scale) - atScale(low, scale)) * parts) / span) / Number(parts);
}
