// Numbering and assembly: from a layout to the Puzzle record, and the pure part of a build.
"use strict";

const { describe, it } = require("node:test");
const assert = require("node:assert/strict");
const load = require("./load");
const { seeded, constant, clock } = require("./random");
const { wordsText, word } = require("./hebrew");

const page = load(["words.js", "layout.js", "assemble.js"]);
// Values made inside the page's context have that context's prototypes; compare them as JSON.
const plain = (value) => JSON.parse(JSON.stringify(value));
// The functions under test, with their results made plain.
const assemble = (result, fields) => plain(page.assemble(result, fields));
const makePuzzle = (...args) => plain(page.makePuzzle(...args));
const FIELDS = { title: "חגים", showLen: true, solution: false };
const UNPLACED = "לא מצאנו מקום שבו המילים האלה נחתכות עם האחרות: ";
const AGAIN = ". אפשר ללחוץ שוב על \"ערבוב מחדש\", או להוסיף מילים עם אותיות משותפות.";

// A layout result made by placing the given words where told, as an attempt would.
function layoutOf(placements, left = []) {
  const board = new page.Board(25);
  const placed = [];
  let crosses = 0;
  for (const [w, r, c, dir] of placements) {
    if (placed.length > 0) crosses += board.check(w, r, c, dir);
    board.put(w, r, c, dir);
    placed.push({ w, r, c, dir });
  }
  return { placed, cells: board.cells(), box: board.box(), crosses, left };
}

const entry = (letters, clue, len) => ({ ...word(letters, clue), len: len ?? String(Array.from(letters).length) });

describe("assemble: grid, numbers and clues", () => {
  //   col: 0  1  2  3  4
  //   r0:  ש  ל  ו  ם          1 across at (0,0), 2 down at (0,1), 3 across at (2,1)
  //   r1:     ח
  //   r2:     מ  ד  ג  ה
  const shalom = entry("שלומ", "ברכה");
  const lehem = entry("לחמ", "אוכל");
  const midgah = entry("מדגה", "מקום דגים");
  const placements = [[shalom, 0, 0, "across"], [lehem, 0, 1, "down"], [midgah, 2, 1, "across"]];
  const want = {
    title: "חגים",
    grid: [["ש", "ל", "ו", "ם", ""], ["", "ח", "", "", ""], ["", "מ", "ד", "ג", "ה"]],
    nums: [[1, 2, 0, 0, 0], [0, 0, 0, 0, 0], [0, 3, 0, 0, 0]],
    across: [{ num: 1, text: "ברכה", len: "4" }, { num: 3, text: "מקום דגים", len: "4" }],
    down: [{ num: 2, text: "אוכל", len: "3" }],
    showLen: true,
    solution: false,
  };

  it("numbers starts in reading order; final form only at an uncrossed word end", () => {
    const { puzzle, note } = assemble(layoutOf(placements), FIELDS);
    assert.deepEqual(plain(puzzle), want);
    assert.equal(note, "");
  });

  it("keeps the record's key order", () => {
    const { puzzle } = assemble(layoutOf(placements), FIELDS);
    assert.deepEqual(Object.keys(puzzle), ["title", "grid", "nums", "across", "down", "showLen", "solution"]);
    assert.deepEqual(Object.keys(puzzle.across[0]), ["num", "text", "len"]);
  });

  it("numbers by place, not by the order of placement", () => {
    // The same squares placed in another order: the down word first, then the across words.
    const other = layoutOf([[lehem, 0, 1, "down"], [midgah, 2, 1, "across"], [shalom, 0, 0, "across"]]);
    const { puzzle } = assemble(other, FIELDS);
    assert.deepEqual(puzzle.nums, want.nums);
    assert.deepEqual(plain(puzzle.across), want.across);
    assert.deepEqual(plain(puzzle.down), want.down);
  });

  it("an across and a down word starting on one square share its number", () => {
    const res = layoutOf([[entry("אבגדה", "ראשון"), 0, 0, "across"], [entry("אוזח", "שני"), 0, 0, "down"], [entry("הכ", "שלישי"), 0, 4, "down"]]);
    const { puzzle } = assemble(res, FIELDS);
    assert.deepEqual(puzzle.nums, [[1, 0, 0, 0, 2], [0, 0, 0, 0, 0], [0, 0, 0, 0, 0], [0, 0, 0, 0, 0]]);
    assert.deepEqual(plain(puzzle.across), [{ num: 1, text: "ראשון", len: "5" }]);
    assert.deepEqual(plain(puzzle.down), [{ num: 1, text: "שני", len: "4" }, { num: 2, text: "שלישי", len: "2" }]);
    assert.deepEqual(puzzle.grid[1], ["ו", "", "", "", "ך"]);
  });

  it("in one row the start nearer the right edge (smaller column) comes first", () => {
    // Down words hang from columns 4, 0 and 2 of the start word, placed in that order.
    const res = layoutOf([
      [entry("אבגדה", "א"), 0, 0, "across"],
      [entry("הו", "ב"), 0, 4, "down"],
      [entry("אז", "ג"), 0, 0, "down"],
      [entry("גח", "ד"), 0, 2, "down"],
    ]);
    const { puzzle } = assemble(res, FIELDS);
    assert.deepEqual(puzzle.nums[0], [1, 0, 2, 0, 3]);
    assert.deepEqual(plain(puzzle.down.map((c) => [c.num, c.text])), [[1, "ג"], [2, "ד"], [3, "ב"]]);
  });

  it("maps negative rows and columns so that the board's top row and rightmost column are 0", () => {
    //   col: -2 -1  0
    //   r-1:  ג
    //   r0:   א  ב  ת     "גא" down from (-1,-2), "אבת" across from (0,-2)
    const res = layoutOf([[entry("אבת", "א"), 0, -2, "across"], [entry("גא", "ב"), -1, -2, "down"]]);
    const { puzzle } = assemble(res, FIELDS);
    assert.deepEqual(puzzle.grid, [["ג", "", ""], ["א", "ב", "ת"]]);
    assert.deepEqual(puzzle.nums, [[1, 0, 0], [2, 0, 0]]);
    assert.deepEqual(plain(puzzle.across), [{ num: 2, text: "א", len: "3" }]);
    assert.deepEqual(plain(puzzle.down), [{ num: 1, text: "ב", len: "2" }]);
  });

  describe("final forms", () => {
    // Each row: an across word ending in a letter, and what its last square shows alone and
    // when a down word crosses that square.
    const cases = [["כ", "ך"], ["מ", "ם"], ["נ", "ן"], ["פ", "ף"], ["צ", "ץ"], ["ה", "ה"], ["ת", "ת"]];
    for (const [base, shown] of cases) {
      it(`a word ending in ${base} shows ${shown} alone and ${base} where crossed`, () => {
        const across = entry("אב" + base, "x");
        const alone = assemble(layoutOf([[across, 0, 0, "across"]]), FIELDS).puzzle;
        assert.deepEqual(alone.grid, [["א", "ב", shown]]);
        const crossed = layoutOf([[across, 0, 0, "across"], [entry(base + "ש", "y"), 0, 2, "down"]]);
        assert.equal(assemble(crossed, FIELDS).puzzle.grid[0][2], base);
        // A square where both crossing words end keeps the base form too.
        const bothEnd = layoutOf([[across, 0, 0, "across"], [entry("ש" + base, "y"), -1, 2, "down"]]);
        assert.equal(assemble(bothEnd, FIELDS).puzzle.grid[1][2], base);
      });
    }

    it("a letter with a final form keeps its base form inside a word", () => {
      const res = layoutOf([[entry("מלכה", "x"), 0, 0, "across"], [entry("כנפ", "y"), 0, 2, "down"]]);
      const { grid } = assemble(res, FIELDS).puzzle;
      assert.deepEqual(grid, [["מ", "ל", "כ", "ה"], ["", "", "נ", ""], ["", "", "ף", ""]]);
    });
  });

  it("names the words left unplaced, in the attempt's order", () => {
    const left = [entry("גד", "x"), { ...entry("ביתכנסת", "y", "3,4"), show: "בית כנסת" }];
    const { note } = assemble(layoutOf([[entry("אב", "z"), 0, 0, "across"]], left), FIELDS);
    assert.equal(note, UNPLACED + "גד, בית כנסת" + AGAIN);
  });

  it("takes the title trimmed and the two boxes as they are", () => {
    const res = layoutOf(placements);
    const cases = [
      [{ title: "  ראש השנה \t", showLen: false, solution: true }, ["ראש השנה", false, true]],
      [{ title: "", showLen: true, solution: true }, ["", true, true]],
      [{ showLen: false, solution: false }, ["", false, false]],
    ];
    for (const [fields, [title, showLen, solution]] of cases) {
      const { puzzle } = assemble(res, fields);
      assert.deepEqual([puzzle.title, puzzle.showLen, puzzle.solution], [title, showLen, solution]);
    }
  });
});

describe("makePuzzle: the pure part of a build", () => {
  const TOO_FEW = "צריך לפחות שתי מילים עם הגדרות.";

  it("with fewer than two usable lines gives no puzzle: the reader's notes and one more", () => {
    const cases = [
      ["", [TOO_FEW]],
      ["שופר - קרן", [TOO_FEW]],
      ["שופר - קרן\nב - קצר\nשופר - שוב", ["\"ב\" קצרה מדי.", TOO_FEW]],
      ["בלי הגדרה", ["חסרה הגדרה ל\"בלי הגדרה\".", TOO_FEW]],
    ];
    for (const [text, notes] of cases) {
      const random = constant(0.5);
      const got = makePuzzle(text, FIELDS, random, clock([0]));
      assert.deepEqual(plain(got), { puzzle: null, notes, tries: 0 }, text);
      assert.equal(random.draws, 0, "nothing laid out");
    }
    assert.equal(page.TOO_FEW, TOO_FEW);
  });

  it("only the start word placed: a grid one square high, one clue, a note naming the rest", () => {
    const got = makePuzzle("שלום - ברכה\nאב - הורה\nגד - מזל", FIELDS, constant(0.25), clock([0]));
    assert.deepEqual(plain(got.puzzle), {
      title: "חגים",
      grid: [["ש", "ל", "ו", "ם"]],
      nums: [[1, 0, 0, 0]],
      across: [{ num: 1, text: "ברכה", len: "4" }],
      down: [],
      showLen: true,
      solution: false,
    });
    assert.equal(got.tries, 400);
    assert.equal(got.notes.length, 1);
    assert.match(got.notes[0], /^לא מצאנו מקום שבו המילים האלה נחתכות עם האחרות: (אב, גד|גד, אב)\. /);
  });

  it("puts the reader's notes first, the unplaced words' note last", () => {
    const text = "ב - קצר\nשלום - ברכה\nבלי הגדרה\nאב - הורה";
    const got = makePuzzle(text, FIELDS, constant(0.25), clock([0]));
    assert.deepEqual(got.notes, ["\"ב\" קצרה מדי.", "חסרה הגדרה ל\"בלי הגדרה\".", UNPLACED + "אב" + AGAIN]);
  });

  it("a two-word answer's clue carries its length hint", () => {
    const got = makePuzzle("בית כנסת - מקום תפילה\nתפילה - מתפללים", FIELDS, constant(0.25), clock([0]));
    const clues = plain([...got.puzzle.across, ...got.puzzle.down]);
    assert.deepEqual(clues.find((c) => c.text === "מקום תפילה").len, "3,4");
    assert.deepEqual(got.notes, []);
  });

  // Checks a built puzzle against its own grid: numbers from 1 without gaps in reading order,
  // every clue at a numbered start square of a word in its direction, final forms only at ends.
  function checkPuzzle(puzzle, entries) {
    const h = puzzle.grid.length;
    const w = puzzle.grid[0].length;
    const filled = (r, c) => r >= 0 && c >= 0 && r < h && c < w && puzzle.grid[r][c] !== "";
    let last = 0;
    for (let r = 0; r < h; r++) {
      assert.equal(puzzle.grid[r].length, w);
      for (let c = 0; c < w; c++) {
        const n = puzzle.nums[r][c];
        if (n === 0) continue;
        assert.equal(n, last + 1, `numbers in reading order without gaps, at ${r},${c}`);
        last = n;
        assert.ok(filled(r, c), "a number stands on a letter");
      }
    }
    const clues = [...puzzle.across, ...puzzle.down];
    assert.equal(clues.length, entries.length, "one clue per placed word");
    for (const [list, dr, dc] of [[puzzle.across, 0, 1], [puzzle.down, 1, 0]]) {
      for (let i = 1; i < list.length; i++) assert.ok(list[i - 1].num < list[i].num, "clues by rising number");
      for (const clue of list) {
        const at = [];
        for (let r = 0; r < h; r++) for (let c = 0; c < w; c++) if (puzzle.nums[r][c] === clue.num) at.push([r, c]);
        assert.equal(at.length, 1);
        const [r, c] = at[0];
        const e = entries.find((x) => x.clue === clue.text);
        assert.ok(e, `clue ${clue.text} belongs to an entry`);
        assert.equal(clue.len, e.len);
        const letters = e.letters.map((_, k) => puzzle.grid[r + k * dr][c + k * dc]);
        const base = letters.map((l) => page.BASE[l] ?? l);
        assert.deepEqual(base, [...e.letters], `the word ${e.show} reads from square ${clue.num}`);
        assert.ok(!filled(r - dr, c - dc) && !filled(r + e.letters.length * dr, c + e.letters.length * dc), "word ends free");
        letters.slice(0, -1).forEach((l) => assert.ok(!(l in page.BASE), `final form inside ${e.show}`));
      }
    }
  }

  it("numbers and clues agree with the grid over many seeded builds", () => {
    for (let seed = 1; seed <= 60; seed++) {
      const text = wordsText(seeded(seed), 2 + (seed % 29));
      const got = makePuzzle(text, { title: "t", showLen: true, solution: true }, seeded(seed + 500), clock([0, 1e9]));
      assert.ok(got.puzzle, `seed ${seed}`);
      const entries = plain(page.readLines(text).list);
      const placedEntries = entries.filter((e) => {
        const all = [...got.puzzle.across, ...got.puzzle.down];
        return all.some((c) => c.text === e.clue);
      });
      try {
        checkPuzzle(got.puzzle, placedEntries);
      } catch (err) {
        err.message = `seed ${seed}: ${err.message}`;
        throw err;
      }
      assert.equal(got.tries, 40);
      const unplaced = entries.length - placedEntries.length;
      assert.equal(got.notes.length, unplaced > 0 ? 1 : 0, `seed ${seed}: the note only when words are left`);
      if (unplaced > 0) assert.ok(got.notes[0].startsWith(UNPLACED) && got.notes[0].endsWith(AGAIN));
    }
  });

  it("builds anew each time: the same words give other layouts", () => {
    const text = wordsText(seeded(3), 15);
    const a = makePuzzle(text, FIELDS, seeded(1), clock([0]));
    const b = makePuzzle(text, FIELDS, seeded(2), clock([0]));
    assert.notDeepEqual(plain(a.puzzle.grid), plain(b.puzzle.grid));
  });
});
