// Random sources for the page tests: a seeded generator, so that a failing run can be repeated
// from its seed, and a scripted stream that hands out given numbers and counts the draws.
"use strict";

// mulberry32: a small 32-bit generator with uniform output in [0, 1).
function seeded(seed) {
  let a = seed >>> 0;
  return function random() {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Hands out the given numbers in order; throws when asked for more. `draws` counts the calls.
function scripted(values) {
  let next = 0;
  const random = () => {
    if (next >= values.length) throw new Error(`scripted random stream exhausted after ${values.length} draws`);
    random.draws = ++next;
    return values[next - 1];
  };
  random.draws = 0;
  return random;
}

// The same number every time (never exhausted).
function constant(value) {
  const random = () => {
    random.draws++;
    return value;
  };
  random.draws = 0;
  return random;
}

// A clock that answers the given times in order and then keeps answering the last one.
function clock(times) {
  let next = 0;
  const now = () => {
    now.calls++;
    return times[Math.min(next++, times.length - 1)];
  };
  now.calls = 0;
  return now;
}

module.exports = { seeded, scripted, constant, clock };
