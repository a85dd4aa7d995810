// Layout generator: places the answers on a grid so that they cross on equal letters.
// Pure functions; nothing here touches the page. Randomness and time come in as parameters.
//
// Called from other files:
//   MAX                                   the largest board side, 21 squares
//   attempt(words, random = Math.random) -> { placed, cells, box, crosses, left }
//       one randomized greedy layout of the word entries (at least two; the list is not changed).
//       placed: [{ w, r, c, dir }] in placement order, dir "across" or "down";
//       cells: Map "r,c" -> { l, across, down, end } in first-occupied order;
//       box: { r0, r1, c0, c1 }; crosses: crossings made; left: entries that found no place.
//   attemptScore(result) -> number
//       1000 per placement + 12 per crossing - 0.6 x height x width - 4 x |width - 1.1 x height|.
//   bestAttempt(words, random = Math.random, now = pageClock) -> { best, tries }
//       the retry loop: at least 40 and at most 400 attempts, a new one only while less than
//       700 ms have passed (after the first 40); best is the first attempt result that reached
//       the highest score, with that score as best.score.
//   new Board(longest)   the square store of one attempt, with check(w, r, c, dir),
//       put(w, r, c, dir) and at(r, c); longest is the longest word's letter count.
//
// The squares live in flat typed arrays indexed by row and column instead of a map keyed by
// "r,c" texts; the occupied squares are also listed in the order they were first occupied, so
// that the walk over them, and with it every draw of the random source, happens in the same
// order as over such a map. The "r,c" map is made only for the results handed out.

const MAX = 21;

const ACROSS = 1;
const DOWN = 2;
const BOTH = ACROSS | DOWN;
const END = 4;

function pageClock() {
  return typeof performance !== "undefined" && performance && typeof performance.now === "function"
    ? performance.now()
    : Date.now();
}

class Board {
  constructor(longest) {
    // Once the start word is down, every allowed placement keeps the board within MAX squares
    // of row 0 and column 0, and its tests look one square further; the start word itself may
    // run longer in its own direction.
    this.origin = MAX + 2;
    this.side = 2 * this.origin + Math.max(MAX, longest | 0);
    this.letter = new Uint16Array(this.side * this.side); // 0 when the square is empty
    this.flags = new Uint8Array(this.side * this.side); // ACROSS, DOWN, END
    this.order = []; // occupied squares' indexes, in the order they were first occupied
    this.codeOf = new Map(); // letter text -> small code (from 1)
    this.letterOf = [""]; // code -> letter text
    this.codesOf = new WeakMap(); // word entry -> its letters' codes
    this.positionsOf = new WeakMap(); // word entry -> letterPositions of its codes
    this.r0 = 0;
    this.r1 = 0;
    this.c0 = 0;
    this.c1 = 0;
  }

  // Empties the board for the next attempt.
  reset() {
    const order = this.order;
    for (let i = 0; i < order.length; i++) {
      this.letter[order[i]] = 0;
      this.flags[order[i]] = 0;
    }
    order.length = 0;
    this.r0 = this.r1 = this.c0 = this.c1 = 0;
  }

  // The codes of a word entry's letters, made once per entry.
  codes(w) {
    let codes = this.codesOf.get(w);
    if (codes === undefined) {
      codes = new Uint16Array(w.letters.length);
      for (let k = 0; k < codes.length; k++) {
        const l = w.letters[k];
        let code = this.codeOf.get(l);
        if (code === undefined) {
          code = this.letterOf.length;
          this.codeOf.set(l, code);
          this.letterOf.push(l);
        }
        codes[k] = code;
      }
      this.codesOf.set(w, codes);
    }
    return codes;
  }

  positions(w) {
    let positions = this.positionsOf.get(w);
    if (positions === undefined) {
      positions = letterPositions(this.codes(w));
      this.positionsOf.set(w, positions);
    }
    return positions;
  }

  index(r, c) {
    return (r + this.origin) * this.side + (c + this.origin);
  }

  // The square record at (r, c), or undefined when the square is empty.
  at(r, c) {
    const rr = r + this.origin;
    const cc = c + this.origin;
    if (rr < 0 || cc < 0 || rr >= this.side || cc >= this.side) return undefined;
    const i = rr * this.side + cc;
    if (this.letter[i] === 0) return undefined;
    const f = this.flags[i];
    return { l: this.letterOf[this.letter[i]], across: (f & ACROSS) !== 0, down: (f & DOWN) !== 0, end: (f & END) !== 0 };
  }

  // -1 when word w may not start at (r, c) running in direction dir ("across" or "down"),
  // otherwise the number of squares at which it would cross words already placed.
  check(w, r, c, dir) {
    return this.test(this.codes(w), r, c, dir === "down" ? DOWN : ACROSS);
  }

  test(codes, r, c, bit) {
    const n = codes.length;
    const down = bit === DOWN;
    const lastR = down ? r + n - 1 : r;
    const lastC = down ? c : c + n - 1;
    // The board test comes first here: it is the cheapest, and a refusal is a refusal whichever
    // rule gives it. It also keeps every square looked at below inside the arrays.
    const height = (lastR > this.r1 ? lastR : this.r1) - (r < this.r0 ? r : this.r0) + 1;
    const width = (lastC > this.c1 ? lastC : this.c1) - (c < this.c0 ? c : this.c0) + 1;
    if (height > MAX || width > MAX) return -1;
    const letter = this.letter;
    const flags = this.flags;
    const step = down ? 1 : this.side; // towards the neighbours across the run
    const along = down ? this.side : 1; // towards the next letter
    const first = this.index(r, c);
    if (letter[first - along] !== 0 || letter[first + n * along] !== 0) return -1;
    let crosses = 0;
    for (let k = 0, i = first; k < n; k++, i += along) {
      const l = letter[i];
      if (l !== 0) {
        if (l !== codes[k] || (flags[i] & bit) !== 0) return -1;
        crosses++;
      } else if (letter[i - step] !== 0 || letter[i + step] !== 0) {
        return -1;
      }
    }
    if (this.order.length > 0 && crosses === 0) return -1;
    return crosses;
  }

  // Places word w with its first letter at (r, c) in direction dir; the caller has tested it.
  put(w, r, c, dir) {
    this.lay(this.codes(w), r, c, dir === "down" ? DOWN : ACROSS);
  }

  lay(codes, r, c, bit) {
    const n = codes.length;
    const down = bit === DOWN;
    const along = down ? this.side : 1;
    for (let k = 0, i = this.index(r, c); k < n; k++, i += along) {
      if (this.letter[i] === 0) {
        this.letter[i] = codes[k];
        this.order.push(i);
      }
      this.flags[i] |= k === n - 1 ? bit | END : bit;
    }
    const lastR = down ? r + n - 1 : r;
    const lastC = down ? c : c + n - 1;
    if (r < this.r0) this.r0 = r;
    if (lastR > this.r1) this.r1 = lastR;
    if (c < this.c0) this.c0 = c;
    if (lastC > this.c1) this.c1 = lastC;
  }

  // The occupied squares as a map from "r,c" to { l, across, down, end }, in first-occupied order.
  cells() {
    const cells = new Map();
    for (const i of this.order) {
      const r = Math.floor(i / this.side) - this.origin;
      const c = (i % this.side) - this.origin;
      cells.set(r + "," + c, this.at(r, c));
    }
    return cells;
  }

  box() {
    return { r0: this.r0, r1: this.r1, c0: this.c0, c1: this.c1 };
  }
}

function longestWord(words) {
  let longest = 0;
  for (const w of words) longest = Math.max(longest, w.letters.length);
  return longest;
}

// For each letter code, the indexes at which the word has that letter, rising; undefined for
// letters the word lacks.
function letterPositions(codes) {
  const positions = [];
  for (let k = 0; k < codes.length; k++) {
    if (positions[codes[k]] === undefined) positions[codes[k]] = [];
    positions[codes[k]].push(k);
  }
  return positions;
}

// One attempt on an emptied board; the squares stay on the board, the rest is returned.
function layOut(board, words, random) {
  board.reset();
  const order = words.slice().sort((a, b) => b.letters.length - a.letters.length + (random() - 0.5) * 3);
  const placed = [];
  const startDir = random() < 0.5 ? "across" : "down";
  board.put(order[0], 0, 0, startDir);
  placed.push({ w: order[0], r: 0, c: 0, dir: startDir });
  const left = order.slice(1);
  let crosses = 0;
  const side = board.side;
  const origin = board.origin;
  const letter = board.letter;
  const flags = board.flags;
  const squares = board.order;
  let placedInPass = true;
  while (left.length > 0 && placedInPass) {
    placedInPass = false;
    for (let j = 0; j < left.length; ) {
      const w = left[j];
      const codes = board.codes(w);
      const positions = board.positions(w);
      const n = codes.length;
      let best = -1;
      let bestR = 0;
      let bestC = 0;
      let bestBit = 0;
      let bestX = 0;
      const count = squares.length;
      for (let s = 0; s < count; s++) {
        const i = squares[s];
        const ks = positions[letter[i]];
        if (ks === undefined) continue;
        const f = flags[i] & BOTH;
        if (f === BOTH) continue;
        const bit = f === ACROSS ? DOWN : ACROSS;
        const r = ((i / side) | 0) - origin;
        const c = (i % side) - origin;
        for (let m = 0; m < ks.length; m++) {
          const k = ks[m];
          const sr = bit === DOWN ? r - k : r;
          const sc = bit === DOWN ? c : c - k;
          const x = board.test(codes, sr, sc, bit);
          if (x < 1) continue;
          const er = bit === DOWN ? sr + n - 1 : sr;
          const ec = bit === DOWN ? sc : sc + n - 1;
          let grow = 0;
          if (sr < board.r0) grow += board.r0 - sr;
          if (sc < board.c0) grow += board.c0 - sc;
          if (er > board.r1) grow += er - board.r1;
          if (ec > board.c1) grow += ec - board.c1;
          const score = 10 * x - grow + 3 * random();
          if (score > best) {
            best = score;
            bestR = sr;
            bestC = sc;
            bestBit = bit;
            bestX = x;
          }
        }
      }
      if (bestBit !== 0) {
        board.lay(codes, bestR, bestC, bestBit);
        placed.push({ w, r: bestR, c: bestC, dir: bestBit === DOWN ? "down" : "across" });
        crosses += bestX;
        left.splice(j, 1);
        placedInPass = true;
      } else {
        j++;
      }
    }
  }
  return { placed, box: board.box(), crosses, left };
}

function attempt(words, random = Math.random) {
  const board = new Board(longestWord(words));
  const got = layOut(board, words, random);
  return { placed: got.placed, cells: board.cells(), box: got.box, crosses: got.crosses, left: got.left };
}

function attemptScore(result) {
  const height = result.box.r1 - result.box.r0 + 1;
  const width = result.box.c1 - result.box.c0 + 1;
  return 1000 * result.placed.length + 12 * result.crosses - 0.6 * height * width - 4 * Math.abs(width - 1.1 * height);
}

function bestAttempt(words, random = Math.random, now = pageClock) {
  const board = new Board(longestWord(words));
  const t0 = now();
  let tries = 0;
  let best = null;
  while (tries < 400 && (tries < 40 || now() - t0 < 700)) {
    tries++;
    const got = layOut(board, words, random);
    const score = attemptScore(got);
    if (best === null || score > best.score) {
      best = { placed: got.placed, cells: board.cells(), box: got.box, crosses: got.crosses, left: got.left, score };
    }
  }
  return { best, tries };
}
