// A plain, literal model of the layout rules: squares in a Map keyed "r,c", walked in insertion
// order, exactly as the rules are stated. The page's generator keeps its squares in typed
// arrays for speed; the tests run both on the same random stream and require identical results.
"use strict";

const MAX = 21;

function referenceAttempt(words, random) {
  const cells = new Map();
  const box = { r0: 0, r1: 0, c0: 0, c1: 0 };
  const placed = [];
  const key = (r, c) => r + "," + c;
  const at = (r, c) => cells.get(key(r, c));
  const step = (dir) => (dir === "down" ? [1, 0] : [0, 1]);

  function check(w, r, c, dir) {
    const n = w.letters.length;
    const [dr, dc] = step(dir);
    if (at(r - dr, c - dc) || at(r + n * dr, c + n * dc)) return -1;
    let x = 0;
    for (let k = 0; k < n; k++) {
      const rr = r + k * dr;
      const cc = c + k * dc;
      const sq = at(rr, cc);
      if (sq) {
        if (sq.l !== w.letters[k] || sq[dir]) return -1;
        x++;
      } else if (dir === "across" ? at(rr - 1, cc) || at(rr + 1, cc) : at(rr, cc - 1) || at(rr, cc + 1)) {
        return -1;
      }
    }
    const r0 = Math.min(box.r0, r);
    const r1 = Math.max(box.r1, r + (n - 1) * dr);
    const c0 = Math.min(box.c0, c);
    const c1 = Math.max(box.c1, c + (n - 1) * dc);
    if (r1 - r0 + 1 > MAX || c1 - c0 + 1 > MAX) return -1;
    if (placed.length > 0 && x === 0) return -1;
    return x;
  }

  function put(w, r, c, dir) {
    const n = w.letters.length;
    const [dr, dc] = step(dir);
    for (let k = 0; k < n; k++) {
      const id = key(r + k * dr, c + k * dc);
      if (!cells.has(id)) cells.set(id, { l: w.letters[k], across: false, down: false, end: false });
      const sq = cells.get(id);
      sq[dir] = true;
      if (k === n - 1) sq.end = true;
    }
    box.r0 = Math.min(box.r0, r);
    box.r1 = Math.max(box.r1, r + (n - 1) * dr);
    box.c0 = Math.min(box.c0, c);
    box.c1 = Math.max(box.c1, c + (n - 1) * dc);
    placed.push({ w, r, c, dir });
  }

  const order = words.slice().sort((a, b) => b.letters.length - a.letters.length + (random() - 0.5) * 3);
  put(order[0], 0, 0, random() < 0.5 ? "across" : "down");
  const left = order.slice(1);
  let crosses = 0;
  let progress = true;
  while (left.length > 0 && progress) {
    progress = false;
    for (let j = 0; j < left.length; ) {
      const w = left[j];
      let best = -1;
      let choice = null;
      for (const [id, sq] of cells) {
        if (sq.across && sq.down) continue;
        const dir = sq.across ? "down" : "across";
        const [r, c] = id.split(",").map(Number);
        for (let k = 0; k < w.letters.length; k++) {
          if (w.letters[k] !== sq.l) continue;
          const sr = dir === "down" ? r - k : r;
          const sc = dir === "down" ? c : c - k;
          const x = check(w, sr, sc, dir);
          if (!(x >= 1)) continue;
          const n = w.letters.length;
          const er = dir === "down" ? sr + n - 1 : sr;
          const ec = dir === "down" ? sc : sc + n - 1;
          const grow = Math.max(0, box.r0 - sr) + Math.max(0, box.c0 - sc) + Math.max(0, er - box.r1) + Math.max(0, ec - box.c1);
          const score = 10 * x - grow + 3 * random();
          if (score > best) {
            best = score;
            choice = { r: sr, c: sc, dir, x };
          }
        }
      }
      if (choice) {
        put(w, choice.r, choice.c, choice.dir);
        crosses += choice.x;
        left.splice(j, 1);
        progress = true;
      } else {
        j++;
      }
    }
  }
  return { placed, cells, box, crosses, left };
}

module.exports = { referenceAttempt };
