// Benchmark of the layout generator's full retry loop on a 30-word Hebrew list of mixed lengths.
// Prints figures, asserts nothing. Run: node bench/layout.bench.js [runs]
// Each run is one whole retry loop with the page's own random source and clock, as a build runs
// it; the figures are medians over the runs.
"use strict";

const load = require("../tests/page/load");

const LIST = [
  "שופר - תוקעים בו בראש השנה",
  "סוכה - יושבים בה שבעה ימים",
  "לולב - אחד מארבעת המינים",
  "אתרוג - פרי הדר",
  "הדס - ענף ריחני",
  "ערבה - חובטים בה בהושענא רבה",
  "מנורה - שבעת קנים",
  "חנוכייה - מדליקים בה נרות",
  "סביבון - נס גדול היה פה",
  "לביבה - מטוגנת בשמן",
  "מגילה - קוראים בה בפורים",
  "רעשן - מרעישים בו בשם המן",
  "משלוח מנות - שולחים לחברים",
  "מצה - לחם עוני",
  "הגדה - קוראים בליל הסדר",
  "אפיקומן - הילדים מחביאים",
  "ספירת העומר - סופרים בין פסח לשבועות",
  "ביכורים - הביאו לבית המקדש",
  "תורה - ניתנה בסיני",
  "ירושלים - עיר הקודש",
  "הכותל המערבי - שריד מבית המקדש",
  "בית כנסת - מקום תפילה",
  "ברכה - אומרים לפני האוכל",
  "שבת - יום המנוחה",
  "חלה - לחם של שבת",
  "קידוש - על היין",
  "הבדלה - במוצאי שבת",
  "בשמים - מריחים בהבדלה",
  "נרות - מדליקים לפני שבת",
  "טלית - מתעטפים בה בתפילה",
].join("\n");

function median(values) {
  const sorted = values.slice().sort((a, b) => a - b);
  const mid = sorted.length >> 1;
  return sorted.length % 2 ? sorted[mid] : (sorted[mid - 1] + sorted[mid]) / 2;
}

const runs = Number(process.argv[2]) || 21;
const page = load(["words.js", "layout.js"]);
const words = page.readLines(LIST).list;
if (words.length !== 30) throw new Error(`the list gave ${words.length} entries, not 30`);
const letters = words.reduce((sum, w) => sum + w.letters.length, 0);

// Warm-up, as the page's first build would not be: the figures are for a warmed engine.
for (let i = 0; i < 3; i++) page.bestAttempt(words);

const loopMs = [];
const perAttemptMs = [];
const triesMade = [];
const placedWords = [];
const crossings = [];
const area = [];
const density = [];
const boards = [];
for (let i = 0; i < runs; i++) {
  const t0 = performance.now();
  const { best, tries } = page.bestAttempt(words);
  const ms = performance.now() - t0;
  const height = best.box.r1 - best.box.r0 + 1;
  const width = best.box.c1 - best.box.c0 + 1;
  loopMs.push(ms);
  perAttemptMs.push(ms / tries);
  triesMade.push(tries);
  placedWords.push(best.placed.length);
  crossings.push(best.crosses);
  area.push(height * width);
  density.push(best.cells.size / (height * width));
  boards.push(`${height}x${width}`);
}

console.log(`layout retry loop: ${words.length} words, ${letters} letters, ${runs} runs (node ${process.version})`);
console.log(`  whole loop       median ${median(loopMs).toFixed(1)} ms  (min ${Math.min(...loopMs).toFixed(1)}, max ${Math.max(...loopMs).toFixed(1)})`);
console.log(`  per attempt      median ${(median(perAttemptMs) * 1000).toFixed(0)} us`);
console.log(`  attempts made    median ${median(triesMade)}  (min ${Math.min(...triesMade)}, max ${Math.max(...triesMade)})`);
console.log(`best layout of each run (medians):`);
console.log(`  words placed     ${median(placedWords)} of ${words.length}  (min ${Math.min(...placedWords)})`);
console.log(`  crossings        ${median(crossings)}`);
console.log(`  board squares    ${median(area)}  (boards: ${boards.join(" ")})`);
console.log(`  letters/square   ${median(density).toFixed(3)}`);
