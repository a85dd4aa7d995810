// The word list reader and the word counter.
"use strict";

const { describe, it } = require("node:test");
const assert = require("node:assert/strict");
const load = require("./load");

const page = load(["words.js"]);
// Values made inside the page's context have that context's prototypes; compare them as JSON.
const plain = (value) => JSON.parse(JSON.stringify(value));
const read = (text) => plain(page.readLines(text));

const entry = (show, letters, clue, len) => ({ letters: Array.from(letters), clue, len, show });

describe("letter form maps", () => {
  it("maps the five base forms to their final forms and back", () => {
    const pairs = [["כ", "ך"], ["מ", "ם"], ["נ", "ן"], ["פ", "ף"], ["צ", "ץ"]];
    assert.deepEqual(plain(page.FINAL), Object.fromEntries(pairs));
    assert.deepEqual(plain(page.BASE), Object.fromEntries(pairs.map(([b, f]) => [f, b])));
  });
});

describe("readLines: one line", () => {
  // Each row: the words box text, the entries, the notes.
  const cases = [
    ["spaced dash keeps a hyphenated answer whole", "בית-כנסת - מקום תפילה",
      [entry("בית-כנסת", "ביתכנסת", "מקום תפילה", "3,4")], []],
    ["a hyphenated line alone splits at its hyphen", "בית-כנסת",
      [entry("בית", "בית", "כנסת", "3")], []],
    ["colon and a space", "שופר: תוקעים בו", [entry("שופר", "שופר", "תוקעים בו", "4")], []],
    ["tab", "שופר\tתוקעים בו", [entry("שופר", "שופר", "תוקעים בו", "4")], []],
    ["spaces around a tab", "שופר \t תוקעים בו", [entry("שופר", "שופר", "תוקעים בו", "4")], []],
    ["colon without spaces", "שופר:תוקעים בו", [entry("שופר", "שופר", "תוקעים בו", "4")], []],
    ["hyphen without spaces", "שופר-תוקעים בו", [entry("שופר", "שופר", "תוקעים בו", "4")], []],
    ["spaced en dash", "שופר – קרן", [entry("שופר", "שופר", "קרן", "4")], []],
    ["em dash without spaces", "שופר—קרן", [entry("שופר", "שופר", "קרן", "4")], []],
    ["the clue keeps later dashes", "שופר - קרן - של איל", [entry("שופר", "שופר", "קרן - של איל", "4")], []],
    ["the first spaced dash divides, so the answer is too short", "א - ב - ג", [], ["\"א\" קצרה מדי."]],
    ["a final form is read as its base form", "ים - מים רבים", [entry("ים", "ימ", "מים רבים", "2")], []],
    ["every final form", "ךםןףץ - סופיות", [entry("ךםןףץ", "כמנפצ", "סופיות", "5")], []],
    ["a word without Hebrew letters is dropped", "3 בית - מבנה", [entry("3 בית", "בית", "מבנה", "3")], []],
    ["three words", "ראש השנה החדשה - חג", [entry("ראש השנה החדשה", "ראשהשנההחדשה", "חג", "3,4,5")], []],
    ["en and em dashes do not divide words", "תל–אביב—יפו - עיר", [entry("תל–אביב—יפו", "תלאביביפו", "עיר", "9")], []],
    ["maqaf divides the answer's words and stays in the clue", "בית־כנסת - מקום תפילה של בית־עם",
      [entry("בית־כנסת", "ביתכנסת", "מקום תפילה של בית־עם", "3,4")], []],
    ["points removed", "שָׁלוֹם - בְּרָכָה", [entry("שלום", "שלומ", "ברכה", "4")], []],
    ["cantillation and verse marks removed", "בְּרֵאשִׁ֖ית - בָּרָ֣א׃", [entry("בראשית", "בראשית", "ברא", "6")], []],
    ["marks at both ends removed before the trim", "\u0591 שופר - קרן \u05C7", [entry("שופר", "שופר", "קרן", "4")], []],
    ["white space trimmed around answer and clue", "  שופר   -   קרן  ", [entry("שופר", "שופר", "קרן", "4")], []],
    ["no separator", "שופר", [], ["חסרה הגדרה ל\"שופר\"."]],
    ["nothing after the dash", "שופר -", [], ["חסרה הגדרה ל\"שופר -\"."]],
    ["the note quotes the line without its marks", "שׁוֹפָר  ", [], ["חסרה הגדרה ל\"שופר\"."]],
    ["an answer in Latin letters is too short", "abc - letters", [], ["\"abc\" קצרה מדי."]],
    ["a one-letter answer is too short", "ב - האות השנייה", [], ["\"ב\" קצרה מדי."]],
    ["a line of marks only is skipped silently", "\u05B0\u05B4", [], []],
  ];
  for (const [name, text, list, notes] of cases) {
    it(name, () => assert.deepEqual(read(text), { list, notes }));
  }
});

describe("readLines: lists", () => {
  it("splits at runs of line feeds; empty and blank lines give nothing", () => {
    const got = read("\n\nשופר - קרן\r\n\r\n   \n\nסוכה - בחג\n");
    assert.deepEqual(got.list.map((e) => e.show), ["שופר", "סוכה"]);
    assert.deepEqual(got.notes, []);
  });

  it("drops a later line whose letters in base form repeat an earlier one, without a note", () => {
    const got = read("בית כנסת - מקום תפילה\nבית-כנסת - שוב\nשלום - ברכה\nשלומ - שוב\nבית - מבנה");
    assert.deepEqual(got.list.map((e) => [e.show, e.clue]), [["בית כנסת", "מקום תפילה"], ["שלום", "ברכה"], ["בית", "מבנה"]]);
    assert.deepEqual(got.notes, []);
  });

  it("keeps the notes in line order", () => {
    const got = read("ב - קצר\nשופר - קרן\nבלי הגדרה\nx - לטינית");
    assert.deepEqual(got.notes, ["\"ב\" קצרה מדי.", "חסרה הגדרה ל\"בלי הגדרה\".", "\"x\" קצרה מדי."]);
    assert.deepEqual(got.list.map((e) => e.show), ["שופר"]);
  });

  // Distinct two-letter answers: every ordered pair of different letters.
  const ALEPHBET = Array.from("אבגדהוזחטיכלמנסעפצקרשת");
  const distinct = (n) => {
    const out = [];
    for (const a of ALEPHBET) for (const b of ALEPHBET) if (a !== b && out.length < n) out.push(a + b);
    return out;
  };

  it("keeps the first 30 entries of 35 and notes the 5 left out, after the other notes", () => {
    const lines = distinct(35).map((w, i) => `${w} - הגדרה ${i + 1}`);
    lines.splice(3, 0, "בלי הגדרה");
    const got = read(lines.join("\n"));
    assert.equal(got.list.length, 30);
    assert.deepEqual(got.list.map((e) => e.show), distinct(30));
    assert.deepEqual(got.notes, ["חסרה הגדרה ל\"בלי הגדרה\".", "אפשר עד 30 מילים, אז 5 האחרונות לא נכנסו."]);
  });

  it("counts entries for the cut after dropping duplicates", () => {
    const words = distinct(31);
    const got = read([...words, ...words].map((w) => `${w} - הגדרה`).join("\n"));
    assert.equal(got.list.length, 30);
    assert.deepEqual(got.notes, ["אפשר עד 30 מילים, אז 1 האחרונות לא נכנסו."]);
  });

  it("exactly 30 entries give no note", () => {
    const got = read(distinct(30).map((w) => `${w} - הגדרה`).join("\n"));
    assert.equal(got.list.length, 30);
    assert.deepEqual(got.notes, []);
  });

  it("an empty box gives no entries and no notes", () => {
    assert.deepEqual(read(""), { list: [], notes: [] });
  });

  it("every entry has at least two letters, all base-form Hebrew letters", () => {
    const got = page.readLines("ךם - א\nשלום עליכם - ברכה\nאב1ג - ב").list;
    for (const e of got) {
      assert.ok(e.letters.length >= 2);
      for (const l of e.letters) assert.match(l, /^[א-ת]$/u);
      for (const l of e.letters) assert.ok(!"ךםןףץ".includes(l), `final form ${l} in ${e.show}`);
    }
  });
});

describe("countText", () => {
  const ALEPHBET = Array.from("אבגדהוזחטיכלמנסעפצקרשת");
  const cases = [
    ["an empty box", "", "0 מילים"],
    ["only rejected lines", "ב - קצר\nבלי הגדרה", "0 מילים"],
    ["one entry", "שופר - קרן", "מילה אחת"],
    ["one entry and a duplicate", "שופר - קרן\nשופר - שוב", "מילה אחת"],
    ["two entries", "שופר - קרן\nסוכה - בחג", "2 מילים"],
    ["35 entries are cut to 30", ALEPHBET.slice(0, 7).flatMap((a) => ALEPHBET.slice(8, 13).map((b) => `${a}${b} - הגדרה`)).join("\n"), "30 מילים"],
  ];
  for (const [name, text, want] of cases) {
    it(name, () => assert.equal(page.countText(text), want));
  }
});
