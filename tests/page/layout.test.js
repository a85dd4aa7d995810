// The layout generator: the placement test, single attempts on scripted random streams,
// the rules of a layout over many seeded runs, and the retry loop.
"use strict";

const { describe, it } = require("node:test");
const assert = require("node:assert/strict");
const load = require("./load");
const { seeded, scripted, constant, clock } = require("./random");
const { referenceAttempt } = require("./reference");
const { wordsText, word } = require("./hebrew");

const page = load(["words.js", "layout.js"]);
const close = (got, want, what) => assert.ok(Math.abs(got - want) < 1e-9, `${what}: ${got}, want ${want}`);
const height = (res) => res.box.r1 - res.box.r0 + 1;
const width = (res) => res.box.c1 - res.box.c0 + 1;
// Values made inside the page's context have that context's prototypes; compare them as JSON.
const plain = (value) => JSON.parse(JSON.stringify(value));
const summary = (res) => plain(res.placed.map((p) => [p.w.show, p.r, p.c, p.dir]));
const shows = (list) => plain(list.map((w) => w.show));

describe("Board: check, put and at", () => {
  // A board of three words:
  //   col: 0  1  2  3  4
  //   r0:  ש  ל  ו  מ
  //   r1:     ח
  //   r2:     מ  ד  ג  ה
  function scene() {
    const board = new page.Board(25);
    board.put(word("שלומ"), 0, 0, "across");
    board.put(word("לחמ"), 0, 1, "down");
    board.put(word("מדגה"), 2, 1, "across");
    return board;
  }
  // "שלומ" alone, down from (0,0).
  function column() {
    const board = new page.Board(25);
    board.put(word("שלומ"), 0, 0, "down");
    return board;
  }
  // Each case breaks one rule at most, so that a rule tested wrongly shows.
  const cases = [
    // name, board, word, r, c, dir, result
    ["crosses with its last letter; the crossing square's own sides are not tested", scene, "אמ", -1, 3, "down", 1],
    ["crosses with its first letter", scene, "גב", 2, 3, "down", 1],
    ["touching another word only at a corner is allowed", scene, "אה", 1, 4, "down", 1],
    ["letter differs at the crossing", scene, "אב", -1, 3, "down", -1],
    ["runs through squares of its own direction (across)", scene, "שלומ", 0, 0, "across", -1],
    ["runs through squares of its own direction (down)", scene, "לחמ", 0, 1, "down", -1],
    ["square before the first letter occupied", scene, "אג", 1, 3, "down", -1],
    ["square after the last letter occupied", scene, "אמב", -1, 3, "down", -1],
    ["side by side with a down word", scene, "שא", 0, 0, "down", -1],
    ["side by side with across words", scene, "אחב", 1, 0, "across", -1],
    ["crosses nothing", scene, "אב", 5, 5, "across", -1],
    ["far away", scene, "אב", 100, -100, "across", -1],
    ["board exactly 21 high, downwards", scene, "ג" + "א".repeat(18), 2, 3, "down", 1],
    ["board 22 high, downwards", scene, "ג" + "א".repeat(19), 2, 3, "down", -1],
    ["board exactly 21 high, upwards", scene, "א".repeat(18) + "מ", -18, 3, "down", 1],
    ["board 22 high, upwards", scene, "א".repeat(19) + "מ", -19, 3, "down", -1],
    ["board exactly 21 wide, leftwards", column, "א".repeat(20) + "ל", 1, -20, "across", 1],
    ["board 22 wide, leftwards", column, "א".repeat(21) + "ל", 1, -21, "across", -1],
    ["board exactly 21 wide, rightwards", column, "ל" + "א".repeat(20), 1, 0, "across", 1],
    ["board 22 wide, rightwards", column, "ל" + "א".repeat(21), 1, 0, "across", -1],
  ];
  for (const [name, board, letters, r, c, dir, want] of cases) {
    it(`check: ${name}`, () => assert.equal(board().check(word(letters), r, c, dir), want));
  }

  it("check counts every crossing of a word", () => {
    // Two down words two columns apart, then an across word through both.
    const board = new page.Board(10);
    board.put(word("אבגדה"), 0, 0, "across");
    board.put(word("אוז"), 0, 0, "down");
    board.put(word("גחט"), 0, 2, "down");
    assert.equal(board.check(word("זכט"), 2, 0, "across"), 2);
    assert.equal(board.check(word("זכל"), 2, 0, "across"), -1); // ל is not ט
    assert.equal(board.check(word("זט"), 2, 0, "across"), -1); // ends just before the second down word
  });

  it("check on an empty board counts no crossings and refuses nothing within the board", () => {
    const board = new page.Board(25);
    assert.equal(board.check(word("אב"), 0, 0, "across"), 0);
    assert.equal(board.check(word("א".repeat(22)), 0, 0, "across"), -1);
  });

  it("put records letters, directions, word ends and the board", () => {
    const board = scene();
    const at = (r, c) => plain(board.at(r, c) ?? null);
    assert.deepEqual(at(0, 0), { l: "ש", across: true, down: false, end: false });
    assert.deepEqual(at(0, 1), { l: "ל", across: true, down: true, end: false });
    assert.deepEqual(at(0, 3), { l: "מ", across: true, down: false, end: true });
    assert.deepEqual(at(1, 1), { l: "ח", across: false, down: true, end: false });
    assert.deepEqual(at(2, 1), { l: "מ", across: true, down: true, end: true });
    assert.deepEqual(at(2, 4), { l: "ה", across: true, down: false, end: true });
    assert.equal(at(1, 0), null);
    assert.equal(at(-1000, 1000), null);
    assert.deepEqual(plain(board.box()), { r0: 0, r1: 2, c0: 0, c1: 4 });
    assert.deepEqual(plain([...board.cells()]), [
      ["0,0", { l: "ש", across: true, down: false, end: false }],
      ["0,1", { l: "ל", across: true, down: true, end: false }],
      ["0,2", { l: "ו", across: true, down: false, end: false }],
      ["0,3", { l: "מ", across: true, down: false, end: true }],
      ["1,1", { l: "ח", across: false, down: true, end: false }],
      ["2,1", { l: "מ", across: true, down: true, end: true }],
      ["2,2", { l: "ד", across: true, down: false, end: false }],
      ["2,3", { l: "ג", across: true, down: false, end: false }],
      ["2,4", { l: "ה", across: true, down: false, end: true }],
    ]);
  });

  it("put grows the board towards negative rows and columns; keys carry the minus sign", () => {
    const board = scene();
    board.put(word("אבגו"), -3, 2, "down");
    board.put(word("דהג"), -1, 0, "across");
    assert.deepEqual(plain(board.box()), { r0: -3, r1: 2, c0: 0, c1: 4 });
    assert.deepEqual([...board.cells().keys()].slice(9), ["-3,2", "-2,2", "-1,2", "-1,0", "-1,1"]);
    assert.deepEqual(plain(board.at(-1, 2)), { l: "ג", across: true, down: true, end: true });
  });

  it("a fresh board after reset is empty and all zeros", () => {
    const board = scene();
    board.reset();
    assert.equal(board.cells().size, 0);
    assert.equal(board.at(0, 0), undefined);
    assert.deepEqual(plain(board.box()), { r0: 0, r1: 0, c0: 0, c1: 0 });
    assert.equal(board.check(word("אב"), 0, 0, "across"), 0);
  });
});

describe("attemptScore", () => {
  const result = (placements, crosses, h, w) => ({ placed: new Array(placements), crosses, box: { r0: 0, r1: h - 1, c0: 0, c1: w - 1 } });
  const cases = [
    ["4 words, 3 crossings, 3 high and 5 wide", result(4, 3, 3, 5), 4020.2],
    ["2 words crossing once, 4 high and 5 wide", result(2, 1, 4, 5), 1997.6],
    ["2 words crossing once, 5 high and 4 wide", result(2, 1, 5, 4), 1994.0],
    ["a lone word of 4 across", result(1, 0, 1, 4), 986.0],
    ["a lone word of 4 down", result(1, 0, 4, 1), 984.0],
  ];
  for (const [name, res, want] of cases) it(name, () => close(page.attemptScore(res), want, name));

  it("a lone word across beats it down by 0.4 x (n + 1); shorter lone words score more", () => {
    for (let n = 2; n <= 21; n++) {
      const across = page.attemptScore(result(1, 0, 1, n));
      const down = page.attemptScore(result(1, 0, n, 1));
      close(across - down, 0.4 * (n + 1), `n = ${n}`);
      assert.ok(page.attemptScore(result(1, 0, 1, n + 1)) < across, `across ${n + 1} < ${n}`);
      assert.ok(page.attemptScore(result(1, 0, n + 1, 1)) < down, `down ${n + 1} < ${n}`);
    }
  });
});

describe("attempt on scripted random streams", () => {
  it("4 words, 3 crossings, a board 3 high and 5 wide: score 4020.2", () => {
    const words = [word("אוז"), word("אבגדה"), word("גחט"), word("הימ")];
    const random = constant(0.25); // start across; every comparison of equal lengths keeps order
    const res = page.attempt(words, random);
    assert.equal(res.placed.length, 4);
    assert.deepEqual(summary(res)[0], ["אבגדה", 0, 0, "across"]);
    assert.deepEqual(summary(res).slice(1).sort(), [["אוז", 0, 0, "down"], ["גחט", 0, 2, "down"], ["הימ", 0, 4, "down"]]);
    assert.equal(res.crosses, 3);
    assert.deepEqual([height(res), width(res)], [3, 5]);
    assert.deepEqual(shows(res.left), []);
    close(page.attemptScore(res), 4020.2, "score");
  });

  it("two words crossing once: 1997.6 on a board 4 high and 5 wide, 1994.0 on 5 high and 4 wide", () => {
    const words = [word("אוזח"), word("אבגדה")];
    const acrossFirst = page.attempt(words, constant(0.25));
    assert.deepEqual(summary(acrossFirst), [["אבגדה", 0, 0, "across"], ["אוזח", 0, 0, "down"]]);
    assert.deepEqual([height(acrossFirst), width(acrossFirst), acrossFirst.crosses], [4, 5, 1]);
    close(page.attemptScore(acrossFirst), 1997.6, "across start");
    const downFirst = page.attempt(words, constant(0.75));
    assert.deepEqual(summary(downFirst), [["אבגדה", 0, 0, "down"], ["אוזח", 0, 0, "across"]]);
    assert.deepEqual([height(downFirst), width(downFirst), downFirst.crosses], [5, 4, 1]);
    close(page.attemptScore(downFirst), 1994.0, "down start");
  });

  it("two words without a common letter: the start word alone, 986.0 across and 984.0 down", () => {
    const words = [word("אב"), word("שלומ")];
    // One comparison for two entries, the start direction, and no candidate at all: if the
    // generator drew any further number, the scripted stream would throw.
    for (const [u, dir, score, h, w] of [[0.25, "across", 986.0, 1, 4], [0.75, "down", 984.0, 4, 1]]) {
      const random = scripted([0.9, u]);
      const res = page.attempt(words, random);
      assert.equal(random.draws, 2);
      assert.deepEqual(summary(res), [["שלומ", 0, 0, dir]]);
      assert.deepEqual(shows(res.left), ["אב"]);
      assert.deepEqual([height(res), width(res), res.crosses], [h, w, 0]);
      close(page.attemptScore(res), score, dir);
    }
  });

  describe("growth bounds on a candidate with one crossing", () => {
    // The start word runs across row 0 with a single א at its end; the other word is א followed
    // by g more letters, so its only place is down from that א, adding g rows to the board.
    const start = "ב".repeat(16) + "א";
    const cases = [
      // growth, u of the candidate's random term, taken?
      [12, 1 / 3, false], // 10 - 12 + 1 = -1 is not above the starting best of -1
      [12, 0.34, true],
      [12, 0.33, false],
      [13, 2 / 3, false], // 10 - 13 + 2 = -1
      [13, 0.67, true],
      [13, 0.66, false],
      [14, 0.999999999, false],
      [14, 0, false],
    ];
    for (const [grow, u, taken] of cases) {
      it(`growth ${grow}, 3u = ${(3 * u).toFixed(9)}: ${taken ? "taken" : "never taken"}`, () => {
        const other = "א" + "ג".repeat(grow);
        const random = scripted([0.5, 0.1, u]); // comparison, start across, the one candidate
        const res = page.attempt([word(other), word(start)], random);
        assert.equal(random.draws, 3, "the candidate passed the placement test and was scored");
        if (taken) {
          assert.deepEqual(summary(res), [[start, 0, 0, "across"], [other, 0, 16, "down"]]);
          assert.equal(height(res), grow + 1);
        } else {
          assert.deepEqual(summary(res), [[start, 0, 0, "across"]]);
          assert.deepEqual(shows(res.left), [other]);
        }
      });
    }
  });

  it("of equal candidate scores the first in the walk stays; a strictly greater one replaces it", () => {
    // Start "אבגאד" across; "אהא" crosses an א at (0,0) or (0,3), with its index 0 or 2:
    // four candidates of one crossing and growth 2, walked as (0,0) k=0, (0,0) k=2, (0,3) k=0, (0,3) k=2.
    const words = () => [word("אבגאד"), word("אהא")];
    const cases = [
      [[0.5, 0.5, 0.5, 0.5], [0, 0]],
      [[0.5, 0.6, 0.5, 0.5], [-2, 0]],
      [[0.5, 0.5, 0.7, 0.7], [0, 3]],
      [[0.5, 0.5, 0.5, 0.9], [-2, 3]],
      [[0.9, 0.5, 0.9, 0.5], [0, 0]],
    ];
    for (const [terms, [r, c]] of cases) {
      const random = scripted([0.5, 0.1, ...terms]);
      const res = page.attempt(words(), random);
      assert.equal(random.draws, 6);
      assert.deepEqual(summary(res)[1], ["אהא", r, c, "down"], `terms ${terms}`);
    }
  });

  it("no later word runs through a square that carries both directions", () => {
    // "אוז" (placed before "אט": longer) takes the first א of the start word at (0,0), which
    // then carries both directions; "אט" finds its place at the second א, (0,3).
    const res = page.attempt([word("אבגאדה"), word("אוז"), word("אט")], constant(0.25));
    assert.deepEqual(summary(res), [["אבגאדה", 0, 0, "across"], ["אוז", 0, 0, "down"], ["אט", 0, 3, "down"]]);
    // Without "אוז", equal scores keep the first א in the walk.
    const alone = page.attempt([word("אבגאדה"), word("אט")], constant(0.25));
    assert.deepEqual(summary(alone)[1], ["אט", 0, 0, "down"]);
  });

  it("a word that found no place is tried again in the next pass", () => {
    // Order is fixed by length: the start word (7), then "כלמנט" (5), which crosses only "זחט"
    // (3); "זחט" is placed later in the first pass, and "כלמנט" in the second.
    const words = [word("זחט"), word("כלמנט"), word("אבגדהוז")];
    const res = page.attempt(words, constant(0.25));
    assert.deepEqual(summary(res), [["אבגדהוז", 0, 0, "across"], ["זחט", 0, 6, "down"], ["כלמנט", 2, 2, "across"]]);
    assert.equal(res.crosses, 2);
    assert.deepEqual(shows(res.left), []);
  });

  it("a start word longer than 21 letters is placed; every other word stays left", () => {
    const long = "אבגדהוזחטיכלמנסעפצקרשתא"; // 23 letters
    for (let seed = 1; seed <= 20; seed++) {
      const res = page.attempt([word("אב"), word(long), word("תא")], seeded(seed));
      assert.equal(res.placed.length, 1);
      assert.equal(res.placed[0].w.show, long);
      assert.equal(Math.max(height(res), width(res)), 23);
      assert.deepEqual(shows(res.left).sort(), ["אב", "תא"]);
    }
  });

  it("leaves the given list unchanged", () => {
    const words = page.readLines(wordsText(seeded(7), 30)).list;
    const before = words.slice();
    page.attempt(words, seeded(8));
    assert.deepEqual(words, before);
  });
});

// Checks every rule of a layout on one attempt result; names the broken rule.
function checkLayout(words, res) {
  const MAX = 21;
  const key = (r, c) => r + "," + c;
  const dirs = new Map(); // square -> {across, down, ends, letter}
  assert.ok(res.placed.length >= 1, "the start word is always placed");
  assert.deepEqual([res.placed[0].r, res.placed[0].c], [0, 0], "start word at (0,0)");
  // Every entry is either placed once or left once.
  const all = [...res.placed.map((p) => p.w), ...res.left];
  assert.equal(all.length, words.length, "placed + left = words");
  assert.equal(new Set(all).size, words.length, "no entry twice");
  let crossings = 0;
  let box = null;
  res.placed.forEach((p, index) => {
    const n = p.w.letters.length;
    const [dr, dc] = p.dir === "down" ? [1, 0] : [0, 1];
    const squares = Array.from({ length: n }, (_, k) => [p.r + k * dr, p.c + k * dc]);
    let crossed = 0;
    squares.forEach(([r, c], k) => {
      const sq = dirs.get(key(r, c)) ?? { across: 0, down: 0, ends: 0, letter: p.w.letters[k] };
      assert.equal(sq.letter, p.w.letters[k], `equal letters where words share square ${key(r, c)}`);
      if (sq.across + sq.down > 0) crossed++;
      sq[p.dir]++;
      assert.ok(sq[p.dir] === 1, `two ${p.dir} words through ${key(r, c)}`);
      if (k === n - 1) sq.ends++;
      dirs.set(key(r, c), sq);
    });
    if (index > 0) assert.ok(crossed >= 1, `word ${index} (${p.w.show}) crosses an earlier word`);
    crossings += crossed;
    const [lr, lc] = squares[n - 1];
    box = box
      ? { r0: Math.min(box.r0, p.r), r1: Math.max(box.r1, lr), c0: Math.min(box.c0, p.c), c1: Math.max(box.c1, lc) }
      : { r0: Math.min(0, p.r), r1: Math.max(0, lr), c0: Math.min(0, p.c), c1: Math.max(0, lc) };
    if (index > 0) assert.ok(box.r1 - box.r0 + 1 <= MAX && box.c1 - box.c0 + 1 <= MAX, `board within ${MAX} after word ${index}`);
  });
  assert.deepEqual({ ...res.box }, box, "box is the bounding box of the words");
  // No end-on and no side-by-side contact.
  for (const p of res.placed) {
    const n = p.w.letters.length;
    const [dr, dc] = p.dir === "down" ? [1, 0] : [0, 1];
    assert.ok(!dirs.has(key(p.r - dr, p.c - dc)), `square before ${p.w.show} empty`);
    assert.ok(!dirs.has(key(p.r + n * dr, p.c + n * dc)), `square after ${p.w.show} empty`);
    for (let k = 0; k < n; k++) {
      const r = p.r + k * dr;
      const c = p.c + k * dc;
      const sq = dirs.get(key(r, c));
      if (sq.across && sq.down) continue;
      const sides = p.dir === "down" ? [[r, c - 1], [r, c + 1]] : [[r - 1, c], [r + 1, c]];
      for (const [sr, sc] of sides) assert.ok(!dirs.has(key(sr, sc)), `${p.w.show} touches ${key(sr, sc)} side by side`);
    }
  }
  // The cell map: exactly the squares of the words, with their letters and flags.
  assert.equal(res.cells.size, dirs.size, "cell count");
  let both = 0;
  for (const [id, sq] of res.cells) {
    const want = dirs.get(id);
    assert.ok(want, `cell ${id} belongs to a word`);
    assert.deepEqual(
      { l: sq.l, across: sq.across, down: sq.down, end: sq.end },
      { l: want.letter, across: want.across === 1, down: want.down === 1, end: want.ends > 0 },
      `cell ${id}`,
    );
    if (sq.across && sq.down) both++;
  }
  assert.equal(res.crosses, crossings, "crosses = crossings made");
  assert.equal(res.crosses, both, "crosses = squares carrying both directions");
}

describe("layout rules over many seeded runs", () => {
  it("hold for 400 random Hebrew lists, and match a plain model of the rules draw for draw", () => {
    for (let seed = 1; seed <= 400; seed++) {
      const lists = seeded(seed);
      const words = page.readLines(wordsText(lists, 2 + Math.floor(lists() * 29))).list;
      const res = page.attempt(words, seeded(seed + 1e6));
      try {
        checkLayout(words, res);
      } catch (err) {
        err.message = `seed ${seed}: ${err.message}`;
        throw err;
      }
      const model = referenceAttempt(words, seeded(seed + 1e6));
      const flat = (r) => JSON.stringify({ placed: summary(r), cells: [...r.cells], box: r.box, crosses: r.crosses, left: r.left.map((w) => w.show) });
      assert.equal(flat(res), flat(model), `seed ${seed}: differs from the plain model`);
    }
  });

  it("hold for lists with very long words and words sharing few letters", () => {
    for (let seed = 1; seed <= 150; seed++) {
      const g = seeded(seed * 31);
      const letters = "אבגדהוזחטיכלמנסעפצקרשת".slice(0, 3 + Math.floor(g() * 19));
      const words = [];
      const n = 2 + Math.floor(g() * 29);
      for (let i = 0; i < n; i++) {
        const len = g() < 0.1 ? 15 + Math.floor(g() * 12) : 2 + Math.floor(g() * 9);
        words.push(word(Array.from({ length: len }, () => letters[Math.floor(g() * letters.length)]).join("")));
      }
      const res = page.attempt(words, seeded(seed));
      try {
        checkLayout(words, res);
      } catch (err) {
        err.message = `seed ${seed}: ${err.message}`;
        throw err;
      }
    }
  });
});

describe("bestAttempt: the retry loop", () => {
  const words = page.readLines(wordsText(seeded(99), 12)).list;

  it("runs 400 attempts when time never passes, asking the clock only from the 40th on", () => {
    const now = clock([5]);
    const { tries } = page.bestAttempt(words, seeded(1), now);
    assert.equal(tries, 400);
    assert.equal(now.calls, 1 + 360);
  });

  it("runs 40 attempts however long they take", () => {
    const now = clock([0, 1e9]);
    assert.equal(page.bestAttempt(words, seeded(1), now).tries, 40);
  });

  it("starts a new attempt only while less than 700 ms have passed", () => {
    assert.equal(page.bestAttempt(words, seeded(1), clock([1000, 1699, 1699.9, 1700])).tries, 42);
    assert.equal(page.bestAttempt(words, seeded(1), clock([1000, 1500, 1600, 1699.99, 1700.01])).tries, 43);
  });

  it("keeps the first attempt that reached the highest score, with that score", () => {
    for (const seed of [1, 2, 3]) {
      const { best, tries } = page.bestAttempt(words, seeded(seed), clock([0]));
      // The same stream replayed through single attempts gives the same attempts in turn.
      const replay = seeded(seed);
      let first = null;
      for (let i = 0; i < tries; i++) {
        const res = page.attempt(words, replay);
        const score = page.attemptScore(res);
        if (first === null || score > first.score) first = { res, score, i };
      }
      assert.equal(best.score, first.score);
      assert.deepEqual(summary(best), summary(first.res));
      assert.deepEqual([...best.cells], [...first.res.cells]);
      assert.equal(best.crosses, first.res.crosses);
      assert.deepEqual(best.left, first.res.left);
      close(page.attemptScore(best), best.score, "best.score");
    }
  });

  it("of two words without a common letter keeps the first attempt laid across", () => {
    const pair = [word("שלומ"), word("אבגד")];
    const { best, tries } = page.bestAttempt(pair, seeded(5), clock([0]));
    const replay = seeded(5);
    let firstAcross = -1;
    for (let i = 0; i < tries && firstAcross < 0; i++) {
      const res = page.attempt(pair, replay);
      if (res.placed[0].dir === "across") firstAcross = i;
      else close(page.attemptScore(res), 984.0, "lone word of 4 down");
      if (firstAcross === i) {
        assert.deepEqual(summary(best), summary(res));
      }
    }
    assert.ok(firstAcross >= 0);
    close(best.score, 986.0, "lone word of 4 across");
  });

  it("works with the page's own random source and clock", () => {
    const { best, tries } = page.bestAttempt(words);
    assert.ok(tries >= 40 && tries <= 400);
    checkLayout(words, best);
  });
});
