// Word list reader: turns the text of the words box into word entries and notes.
// Pure functions; nothing here touches the page.
//
// Called from other files:
//   readLines(text) -> { list, notes }
//       text: the words box's text. list: word entries { letters, clue, len, show } in line
//       order, at most 30; notes: the Hebrew messages about unusable lines, in order.
//   countText(text) -> string
//       the word counter's text for that words box text ("מילה אחת", "0 מילים", "12 מילים").
//   FINAL   base form -> final form, e.g. FINAL["מ"] === "ם"
//   BASE    final form -> base form, e.g. BASE["ם"] === "מ"
//   MAX_WORDS   the most entries a list keeps (30)

const FINAL = Object.freeze({ "כ": "ך", "מ": "ם", "נ": "ן", "פ": "ף", "צ": "ץ" });
const BASE = Object.freeze({ "ך": "כ", "ם": "מ", "ן": "נ", "ף": "פ", "ץ": "צ" });
const MAX_WORDS = 30;

// Hebrew points, cantillation and verse marks (U+0591 to U+05C7), all but the maqaf (U+05BE).
const WORD_MARKS = /[\u0591-\u05BD\u05BF-\u05C7]/g;
// "answer - clue" with a dash spaced on both sides; tried first so that a hyphen inside the
// answer stays part of it.
const SPACED_DASH = /^(.+?)\s+[-–—]\s+(.+)$/;
// The looser form: any dash, colon or tab, spaces optional.
const ANY_SEPARATOR = /^(.+?)\s*[-–—:\t]\s*(.+)$/;
// Words of an answer are divided by white space, the maqaf and the hyphen-minus.
const WORD_BREAK = /[\s\u05BE-]+/;
const NOT_LETTER = /[^\u05D0-\u05EA]/g;

function readLines(text) {
  const list = [];
  const notes = [];
  const seen = new Set();
  for (const raw of String(text).split(/\n+/)) {
    const line = raw.replace(WORD_MARKS, "").trim();
    if (line === "") continue;
    const parts = SPACED_DASH.exec(line) || ANY_SEPARATOR.exec(line);
    if (!parts) {
      notes.push("חסרה הגדרה ל\"" + line + "\".");
      continue;
    }
    const answer = parts[1].trim();
    const clue = parts[2].trim();
    const words = answer
      .split(WORD_BREAK)
      .map((word) => word.replace(NOT_LETTER, ""))
      .filter((word) => word !== "");
    const letters = Array.from(words.join(""), (ch) => BASE[ch] || ch);
    if (letters.length < 2) {
      notes.push("\"" + answer + "\" קצרה מדי.");
      continue;
    }
    const key = letters.join("");
    if (seen.has(key)) continue;
    seen.add(key);
    list.push({
      letters,
      clue,
      len: words.length > 1 ? words.map((word) => word.length).join(",") : String(letters.length),
      show: answer,
    });
  }
  if (list.length > MAX_WORDS) {
    notes.push("אפשר עד 30 מילים, אז " + (list.length - MAX_WORDS) + " האחרונות לא נכנסו.");
    list.length = MAX_WORDS;
  }
  return { list, notes };
}

function countText(text) {
  const n = readLines(text).list.length;
  return n === 1 ? "מילה אחת" : n + " מילים";
}
