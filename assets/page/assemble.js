// Numbering and puzzle assembly: turns the best layout into the Puzzle record the page shows,
// prints and saves. Pure functions; nothing here touches the page.
//
// Called from other files:
//   assemble(result, fields) -> { puzzle, note }
//       result: an attempt result (layout.js); fields: { title, showLen, solution } as the page's
//       title box and check boxes hold them. puzzle: { title, grid, nums, across, down, showLen,
//       solution }; note: the message naming the words that found no place, or "" when all did.
//   makePuzzle(text, fields, random = Math.random, now = pageClock) -> { puzzle, notes, tries }
//       the whole of a build short of the page: reads the words box text (readLines), runs the
//       retry loop (bestAttempt) and assembles. With fewer than two usable lines puzzle is null
//       and nothing was laid out (tries 0). notes: every message for the warning box, in order.
//   TOO_FEW   the note given when fewer than two words are usable

const TOO_FEW = "צריך לפחות שתי מילים עם הגדרות.";

function assemble(result, fields) {
  const { r0, r1, c0, c1 } = result.box;
  const height = r1 - r0 + 1;
  const width = c1 - c0 + 1;
  const grid = [];
  const nums = [];
  for (let row = 0; row < height; row++) {
    grid.push(new Array(width).fill(""));
    nums.push(new Array(width).fill(0));
  }
  for (const [key, sq] of result.cells) {
    const comma = key.indexOf(",");
    const row = Number(key.slice(0, comma)) - r0;
    const col = Number(key.slice(comma + 1)) - c0;
    const crossing = sq.across && sq.down;
    grid[row][col] = sq.end && !crossing && FINAL[sq.l] ? FINAL[sq.l] : sq.l;
  }

  // Word starts in reading order: top to bottom, then by rising column, which on the page is
  // right to left. The sort is stable, so placements on one square keep their order.
  const starts = result.placed
    .map((p) => ({ p, row: p.r - r0, col: p.c - c0 }))
    .sort((a, b) => a.row - b.row || a.col - b.col);
  const across = [];
  const down = [];
  let next = 0;
  for (const { p, row, col } of starts) {
    if (nums[row][col] === 0) nums[row][col] = ++next;
    const clue = { num: nums[row][col], text: p.w.clue, len: p.w.len };
    (p.dir === "down" ? down : across).push(clue);
  }
  across.sort((a, b) => a.num - b.num);
  down.sort((a, b) => a.num - b.num);

  let note = "";
  if (result.left.length > 0) {
    note =
      "לא מצאנו מקום שבו המילים האלה נחתכות עם האחרות: " +
      result.left.map((w) => w.show).join(", ") +
      ". אפשר ללחוץ שוב על \"ערבוב מחדש\", או להוסיף מילים עם אותיות משותפות.";
  }
  const puzzle = {
    title: String(fields.title == null ? "" : fields.title).trim(),
    grid,
    nums,
    across,
    down,
    showLen: Boolean(fields.showLen),
    solution: Boolean(fields.solution),
  };
  return { puzzle, note };
}

function makePuzzle(text, fields, random = Math.random, now = pageClock) {
  const read = readLines(text);
  const notes = read.notes.slice();
  if (read.list.length < 2) {
    notes.push(TOO_FEW);
    return { puzzle: null, notes, tries: 0 };
  }
  const { best, tries } = bestAttempt(read.list, random, now);
  const { puzzle, note } = assemble(best, fields);
  if (note !== "") notes.push(note);
  return { puzzle, notes, tries };
}
