// A small valid puzzle, as the editor page would send it: שלום across at the top, שבת and רדה
// down, תודה across below. Shared by the whole-program tests and benchmarks.
'use strict';

function samplePuzzle(title, solution = false, firstClue = 'ברכה נפוצה') {
  return {
    title,
    grid: [
      ['ש', 'ל', 'ו', 'ם'],
      ['ב', '', 'ר', ''],
      ['ת', 'ו', 'ד', 'ה'],
    ],
    nums: [
      [1, 0, 2, 0],
      [0, 0, 0, 0],
      [3, 0, 0, 0],
    ],
    across: [
      { num: 1, text: firstClue, len: '4' },
      { num: 3, text: 'מילת הכרת טובה', len: '4' },
    ],
    down: [
      { num: 1, text: 'יום המנוחה', len: '3' },
      { num: 2, text: 'פרח ריחני', len: '3' },
    ],
    showLen: true,
    solution,
  };
}

module.exports = { samplePuzzle };
