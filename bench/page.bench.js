// Editor page timings in Chromium against the real binary:
//  - make: from pressing the make button to the sheet being drawn, for 30 words (the click
//    handler runs the reader, the retry loop, the assembly, drawSheet and fitSheet
//    synchronously; "to frame" adds the wait for the next animation frame);
//  - title: one preview redraw caused by one keystroke in the title box.
// Prints the median, minimum and maximum of repeated runs.
// Run: LEXORA_BIN=build/lexora scripts/netns.sh node bench/page.bench.js [builds] [keystrokes]
"use strict";
const { startLexora, api } = require("../tests/harness");
const { launch } = require("../tests/browser/browser");

const WORDS = [
  "שופר - תוקעים בו בראש השנה",
  "סוכה - יושבים בה שבעה ימים",
  "לולב - אחד מארבעת המינים",
  "אתרוג - פרי הדר",
  "הדס - ענף ריחני",
  "ערבה - גדלה ליד הנחל",
  "תפילה - עבודה שבלב",
  "כיפור - יום הצום",
  "מחזור - ספר תפילה לחג",
  "בית כנסת - מקום תפילה",
  "חלה - לחם של שבת",
  "תפוח - טובלים אותו בדבש",
  "רימון - מלא מצוות כמוהו",
  "דבש - מתוק מהכוורת",
  "שנה - שתים עשרה חודשים",
  "תשליך - הולכים בו אל המים",
  "סליחות - אומרים אותן לפני החגים",
  "נעילה - התפילה האחרונה ביום הכיפורים",
  "אושפיזין - אורחים בסוכה",
  "סכך - גג הסוכה",
  "שמחת תורה - רוקדים בו עם ספרי התורה",
  "הושענא רבה - היום השביעי של סוכות",
  "קהלת - מגילה שקוראים בסוכות",
  "ארבעת המינים - לוקחים אותם בחג",
  "תקיעה - קול ארוך של השופר",
  "שברים - שלושה קולות קצרים",
  "תרועה - תשעה קולות קצרים מאוד",
  "ירושלים - עיר הקודש",
  "מקדש - בית הבחירה",
  "קרבן - הביאו אותו למקדש",
];

function stats(xs) {
  const s = [...xs].sort((a, b) => a - b);
  const mid = s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
  return `median ${mid.toFixed(1)} ms (min ${s[0].toFixed(1)}, max ${s[s.length - 1].toFixed(1)}, n ${s.length})`;
}

async function main() {
  const builds = Number(process.argv[2]) || 15;
  const keys = Number(process.argv[3]) || 40;
  const lx = await startLexora();
  const browser = await launch();
  try {
    const page = await (await browser.newContext({ viewport: { width: 1280, height: 860 } })).newPage();
    await api(lx, "/api/accept", {});
    const state = page.waitForResponse((r) => r.url().endsWith("/api/state"));
    await page.goto(lx.base + "/");
    await state;
    await page.fill("#title", "חגי תשרי");
    await page.fill("#words", WORDS.join("\n"));
    const count = await page.textContent("#count");
    if (count !== "30 מילים") throw new Error("expected 30 words, the counter shows " + count);

    // One build to warm up the engine, then the measured ones.
    const measure = () =>
      page.evaluate(
        () =>
          new Promise((resolve) => {
            const t0 = performance.now();
            document.getElementById("make").click();
            const t1 = performance.now();
            requestAnimationFrame(() => resolve([t1 - t0, performance.now() - t0, puzzle.across.length + puzzle.down.length]));
          }),
      );
    await measure();
    const sync = [];
    const frame = [];
    const placed = [];
    for (let i = 0; i < builds; i++) {
      const [a, b, n] = await measure();
      sync.push(a);
      frame.push(b);
      placed.push(n);
    }
    console.log(`make, 30 words: ${stats(sync)}; to frame ${stats(frame)}; words placed median ${placed.sort((a, b) => a - b)[placed.length >> 1]}`);

    const typing = [];
    for (let i = 0; i < keys; i++) {
      typing.push(
        await page.evaluate(
          (i) =>
            new Promise((resolve) => {
              const title = document.getElementById("title");
              const t0 = performance.now();
              title.value = "חגי תשרי " + i;
              title.dispatchEvent(new Event("input", { bubbles: true }));
              const t1 = performance.now();
              requestAnimationFrame(() => resolve([t1 - t0, performance.now() - t0]));
            }),
          i,
        ),
      );
    }
    console.log(`title keystroke redraw: ${stats(typing.map((t) => t[0]))}; to frame ${stats(typing.map((t) => t[1]))}`);
  } finally {
    await browser.close();
    await lx.stop();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
