// The editor page in Chromium against the real binary: the first-run terms dialog and its
// restart, building a puzzle and what the sheet shows, live updates, reshuffle, the warning box,
// the draft, the preview scale, the message bar and the ping, and an accessibility check.
// Runs inside scripts/netns.sh (the program always listens on 127.0.0.1:47821).
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { startLexora, api } = require("../harness");
const { launch, artifact, ROOT } = require("./browser");
const path = require("node:path");

const WORDS = [
  "שופר - תוקעים בו בראש השנה",
  "סוכה - יושבים בה שבעה ימים",
  "לולב - אחד מארבעת המינים",
  "אתרוג - פרי הדר",
  "הדס - ענף ריחני",
  "ערבה - גדלה ליד הנחל",
  "תפילה - עבודה שבלב",
  "כיפור - יום הצום",
];
const BASE_OF = { "ך": "כ", "ם": "מ", "ן": "נ", "ף": "פ", "ץ": "צ" };

let browser;
before(async () => {
  browser = await launch();
});
after(async () => {
  await browser?.close();
});

// Opens the editor like the app window does and waits until the page has had the saved state.
async function openEditor(lx, { width = 1280, height = 860, clock = false } = {}) {
  const context = await browser.newContext({ viewport: { width, height } });
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(e.message));
  if (clock) await page.clock.install();
  const state = page.waitForResponse((r) => r.url().endsWith("/api/state"));
  await page.goto(lx.base + "/");
  await state;
  await page.waitForTimeout(50);
  page.errors = errors;
  return page;
}

async function acceptedLexora() {
  const lx = await startLexora();
  const r = await api(lx, "/api/accept", {});
  assert.equal(r.status, 200, r.text);
  return lx;
}

// Everything the tests read off the sheet in the stage.
function readSheet(page) {
  return page.evaluate(() => {
    const sheet = document.querySelector("#stage .paper .sheet");
    if (!sheet) return null;
    const cw = sheet.querySelector(".cw");
    const C = cw.getAttribute("style").match(/repeat\((\d+),/)[1] | 0;
    const squares = [...cw.children].map((s, i) => ({
      r: Math.floor(i / C),
      c: i % C,
      on: s.classList.contains("on"),
      letter: s.firstChild && s.firstChild.nodeType === 3 ? s.firstChild.nodeValue : "",
      num: s.querySelector("b") ? Number(s.querySelector("b").textContent) : 0,
      x: s.getBoundingClientRect().x,
      y: s.getBoundingClientRect().y,
    }));
    const cols = [...sheet.querySelectorAll(".clues > div")].map((col) => ({
      x: col.getBoundingClientRect().x,
      head: col.querySelector("h2").textContent,
      lines: [...col.querySelectorAll("p")].map((p) => ({
        num: parseInt(p.querySelector("b").textContent, 10),
        text: p.querySelector("span").firstChild.nodeValue.trim(),
        len: p.querySelector("i") ? p.querySelector("i").textContent : null,
      })),
    }));
    return {
      title: sheet.querySelector(".sheet__title").textContent,
      sub: sheet.querySelector(".sheet__sub").textContent,
      gridStyle: cw.getAttribute("style"),
      C,
      R: squares.length / C,
      squares,
      cols,
      transform: sheet.style.transform,
    };
  });
}

// Reads every numbered word off a solution sheet: [{num, dir, letters}], letters in base form.
function wordsOnSheet(sheet) {
  const at = (r, c) => (r >= 0 && c >= 0 && r < sheet.R && c < sheet.C ? sheet.squares[r * sheet.C + c] : null);
  const found = [];
  for (const sq of sheet.squares) {
    if (!sq.num) continue;
    for (const [dir, dr, dc] of [["across", 0, 1], ["down", 1, 0]]) {
      const before = at(sq.r - dr, sq.c - dc);
      const next = at(sq.r + dr, sq.c + dc);
      if (!sq.on || (before && before.on) || !next || !next.on) continue;
      let letters = "";
      for (let k = 0; at(sq.r + k * dr, sq.c + k * dc)?.on; k++) {
        const l = at(sq.r + k * dr, sq.c + k * dc).letter;
        letters += BASE_OF[l] || l;
      }
      found.push({ num: sq.num, dir, letters });
    }
  }
  return found;
}

test("first run: the terms dialog must be accepted; after a restart it stays closed", async () => {
  const lx = await startLexora();
  let lx2;
  try {
    const page = await openEditor(lx);
    const about = page.locator("#about");
    await about.waitFor({ state: "visible" });
    assert.equal(await page.isHidden("#aboutX"), true, "no close button before acceptance");
    assert.equal(await page.isVisible("#agreeRow"), true);
    assert.equal(await page.isDisabled("#start"), true);
    assert.equal(await page.getAttribute('[role="dialog"]', "aria-modal"), "true");
    await page.screenshot({ path: artifact("first-run.png") });

    await page.keyboard.press("Escape");
    await page.mouse.click(8, 8); // the dimmed backdrop
    await page.waitForTimeout(150);
    assert.equal(await about.isVisible(), true, "Escape and the backdrop do nothing before acceptance");

    await page.check("#agree");
    assert.equal(await page.isEnabled("#start"), true);
    await page.uncheck("#agree");
    assert.equal(await page.isDisabled("#start"), true);
    await page.check("#agree");
    const accepted = page.waitForResponse((r) => r.url().endsWith("/api/accept") && r.status() === 200);
    await page.click("#start");
    await accepted;
    await about.waitFor({ state: "hidden" });
    assert.equal(await page.evaluate(() => document.activeElement.id), "title");

    // Later the "?" button opens the same text, closable three ways, without the agreement.
    for (const close of ["#aboutX", "Escape", "backdrop"]) {
      await page.click("#aboutBtn");
      await about.waitFor({ state: "visible" });
      assert.equal(await page.isHidden("#agreeRow"), true);
      assert.equal(await page.isHidden("#start"), true);
      assert.equal(await page.isVisible("#aboutX"), true);
      if (close === "Escape") await page.keyboard.press("Escape");
      else if (close === "backdrop") await page.mouse.click(8, 8);
      else await page.click(close);
      await about.waitFor({ state: "hidden" });
    }
    // Escape after acceptance closes the dialog and hides the message bar together.
    await page.evaluate(() => toast("הודעה"));
    await page.click("#aboutBtn");
    await page.keyboard.press("Escape");
    assert.equal(await page.isHidden("#about"), true);
    assert.equal(await page.isHidden("#toast"), true);
    assert.deepEqual(page.errors, []);
    await page.context().close();

    await lx.stop();
    lx2 = await startLexora({ home: lx.home });
    const again = await openEditor(lx2);
    await again.waitForTimeout(300);
    assert.equal(await again.isHidden("#about"), true, "no dialog once accepted");
    assert.equal(await again.evaluate(() => accepted), true);
    await again.context().close();
  } finally {
    await lx.stop();
    await lx2?.stop();
  }
});

test("a failed state call opens no dialog; the about text from \"?\" still closes", async () => {
  const lx = await startLexora();
  try {
    const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
    const page = await context.newPage();
    await page.route("**/api/state", (route) => route.fulfill({ status: 400, contentType: "text/plain", body: "שגיאה\n" }));
    const state = page.waitForResponse((r) => r.url().endsWith("/api/state"));
    await page.goto(lx.base + "/");
    await state;
    await page.waitForTimeout(150);
    assert.equal(await page.isHidden("#about"), true, "no dialog after a failed state call");
    assert.equal(await page.inputValue("#title"), "");
    for (const close of ["#aboutX", "Escape", "backdrop"]) {
      await page.click("#aboutBtn");
      await page.locator("#about").waitFor({ state: "visible" });
      assert.equal(await page.isHidden("#agreeRow"), true);
      if (close === "Escape") await page.keyboard.press("Escape");
      else if (close === "backdrop") await page.mouse.click(8, 8);
      else await page.click(close);
      await page.locator("#about").waitFor({ state: "hidden", timeout: 2000 });
    }
    await page.fill("#title", "עדיין אפשר לכתוב");
    await context.close();
  } finally {
    await lx.stop();
  }
});

test("building: numbered grid in reading order, clue columns, tabs, live title, reshuffle, notes", async () => {
  const lx = await acceptedLexora();
  try {
    const page = await openEditor(lx);
    // The page before any build.
    assert.equal(await page.isChecked("#showLen"), true);
    assert.equal(await page.isChecked("#solution"), true);
    assert.equal(await page.textContent("#count"), "0 מילים");
    assert.equal(await page.isVisible("#empty"), true);
    assert.equal(await page.isHidden("#tabs"), true);
    assert.equal(await page.isHidden("#warn"), true);
    for (const id of ["#print", "#pdf", "#docx"]) assert.equal(await page.isDisabled(id), true, id);
    assert.equal(await page.textContent("#make"), "✨ יצירת תשבץ");
    await page.screenshot({ path: artifact("empty.png") });

    await page.click("#title");
    await page.keyboard.type("חגי תשרי");
    await page.fill("#words", WORDS.join("\n"));
    assert.equal(await page.textContent("#count"), "8 מילים");
    await page.click("#make");
    await page.waitForSelector("#stage .sheet");

    assert.equal(await page.textContent("#make"), "🔀 ערבוב מחדש");
    for (const id of ["#print", "#pdf", "#docx"]) assert.equal(await page.isEnabled(id), true, id);
    assert.equal(await page.isHidden("#empty"), true);
    assert.equal(await page.isVisible("#tabs"), true);
    assert.equal(await page.getAttribute("#tPuzzle", "aria-selected"), "true");
    assert.equal(await page.getAttribute("#tAnswers", "aria-selected"), "false");

    const sheet = await readSheet(page);
    const model = await page.evaluate(() => puzzle);
    assert.equal(sheet.title, "חגי תשרי");
    assert.equal(sheet.R, model.grid.length);
    assert.equal(sheet.C, model.grid[0].length);
    // Numbers run 1, 2, 3... in reading order: top to bottom, right to left.
    const numbered = sheet.squares.filter((s) => s.num);
    assert.deepEqual(numbered.map((s) => s.num), numbered.map((_, i) => i + 1));
    const byPlace = [...numbered].sort((a, b) => Math.round(a.y - b.y) || b.x - a.x);
    assert.deepEqual(byPlace.map((s) => s.num), numbered.map((s) => s.num));
    const row0 = sheet.squares.filter((s) => s.r === 0);
    for (let c = 1; c < sheet.C; c++) assert.ok(row0[c - 1].x > row0[c].x, "column 0 stands at the right");
    // Clue columns: across at the right, then down, with length hints.
    const [across, down] = sheet.cols;
    assert.equal(across.head, "מאוזן");
    assert.equal(down.head, "מאונך");
    assert.ok(across.x > down.x);
    assert.equal(across.lines.length + down.lines.length, model.across.length + model.down.length);
    assert.equal(sheet.sub, `${across.lines.length + down.lines.length} הגדרות · מאוזן ומאונך`);
    for (const l of [...across.lines, ...down.lines]) assert.match(l.len, /^\(\d+\)$/);

    // The answers tab shows the letters, and they spell the answers of the clues.
    await page.screenshot({ path: artifact("puzzle.png") });
    await page.click("#tAnswers");
    assert.equal(await page.getAttribute("#tAnswers", "aria-selected"), "true");
    assert.equal(await page.getAttribute("#tPuzzle", "aria-selected"), "false");
    const solved = await readSheet(page);
    assert.equal(solved.title, "פתרון: חגי תשרי");
    assert.equal(solved.cols.length, 0);
    for (const s of solved.squares) assert.equal(s.on, s.letter !== "", `square ${s.r},${s.c}`);
    assert.ok(solved.squares.filter((s) => s.on).every((s) => /^[\u05D0-\u05EA]$/.test(s.letter)));
    await page.screenshot({ path: artifact("answers.png") });
    const answers = Object.fromEntries(WORDS.map((l) => l.split(" - ")).map(([a, c]) => [c, [...a].map((x) => BASE_OF[x] || x).join("")]));
    const onSheet = wordsOnSheet(solved);
    for (const [dir, col] of [["across", across], ["down", down]]) {
      for (const line of col.lines) {
        const w = onSheet.find((f) => f.num === line.num && f.dir === dir);
        assert.ok(w, `${dir} ${line.num} starts at its numbered square`);
        assert.equal(w.letters, answers[line.text], `${dir} ${line.num}: ${line.text}`);
      }
    }
    await page.click("#tPuzzle");

    // Typing in the title redraws the sheet with the new title and the same grid.
    const gridBefore = JSON.stringify(await page.evaluate(() => [puzzle.grid, puzzle.nums]));
    await page.click("#title");
    await page.keyboard.press("End");
    await page.keyboard.type(" חדש ");
    const retitled = await readSheet(page);
    assert.equal(retitled.title, "חגי תשרי חדש");
    assert.equal(JSON.stringify(await page.evaluate(() => [puzzle.grid, puzzle.nums])), gridBefore);
    assert.equal(retitled.gridStyle, sheet.gridStyle);
    assert.deepEqual(retitled.squares.map((s) => [s.on, s.num]), sheet.squares.map((s) => [s.on, s.num]));

    // showLen redraws; solution changes only the record.
    await page.uncheck("#showLen");
    assert.equal(await page.locator("#stage .clues i").count(), 0);
    await page.check("#showLen");
    assert.ok((await page.locator("#stage .clues i").count()) > 0);
    await page.evaluate(() => (document.querySelector("#stage .sheet").dataset.mark = "same"));
    await page.uncheck("#solution");
    assert.equal(await page.evaluate(() => puzzle.solution), false);
    assert.equal(await page.getAttribute("#stage .sheet", "data-mark"), "same", "no redraw for the solution box");
    assert.equal(await page.isVisible("#tAnswers"), true);

    // Reshuffle gives a new layout, in the tab that is open.
    await page.click("#tAnswers");
    let changed = false;
    for (let i = 0; i < 6 && !changed; i++) {
      await page.click("#make");
      changed = JSON.stringify(await page.evaluate(() => [puzzle.grid, puzzle.nums])) !== gridBefore;
    }
    assert.ok(changed, "reshuffle gives another layout");
    assert.match((await readSheet(page)).title, /^פתרון: /);
    await page.click("#tPuzzle");

    // A bad line shows its note; a clean build hides the box again.
    await page.fill("#words", WORDS.join("\n") + "\nשלום\nא - אות");
    assert.equal(await page.textContent("#count"), "8 מילים");
    await page.click("#make");
    assert.equal(await page.isVisible("#warn"), true);
    assert.equal(await page.textContent("#warn"), 'חסרה הגדרה ל"שלום". "א" קצרה מדי.');
    await page.fill("#words", WORDS.join("\n"));
    await page.click("#make");
    assert.equal(await page.isHidden("#warn"), true);

    // Fewer than two usable lines: only the warning box changes.
    const kept = JSON.stringify(await page.evaluate(() => puzzle));
    await page.fill("#words", "שופר - תוקעים בו\nבלי הגדרה");
    await page.click("#make");
    assert.equal(await page.textContent("#warn"), 'חסרה הגדרה ל"בלי הגדרה". צריך לפחות שתי מילים עם הגדרות.');
    assert.equal(JSON.stringify(await page.evaluate(() => puzzle)), kept);
    assert.equal(await page.locator("#stage .sheet").count(), 1);
    assert.equal(await page.textContent("#make"), "🔀 ערבוב מחדש");
    assert.deepEqual(page.errors, []);
    await page.context().close();
  } finally {
    await lx.stop();
  }
});

test("draft: a burst of typing sends one draft; reloading restores it without a build", async () => {
  const lx = await acceptedLexora();
  try {
    const page = await openEditor(lx);
    const drafts = [];
    page.on("request", (r) => {
      if (r.url().endsWith("/api/draft")) drafts.push({ at: Date.now(), body: JSON.parse(r.postData()) });
    });
    await page.click("#title");
    await page.keyboard.type("אבגדהוזחטי", { delay: 40 });
    const lastKey = Date.now();
    await page.waitForTimeout(1500);
    assert.equal(drafts.length, 1, "one draft for ten quick keystrokes");
    assert.ok(drafts[0].at - lastKey >= 700, `sent ${drafts[0].at - lastKey} ms after the last key`);
    assert.deepEqual(drafts[0].body, { title: "אבגדהוזחטי", words: "", showLen: true, solution: true });

    await page.fill("#words", WORDS.slice(0, 3).join("\n"));
    await page.uncheck("#showLen");
    await page.waitForTimeout(1200);
    assert.equal(drafts.length, 2);
    assert.deepEqual(drafts[1].body, { title: "אבגדהוזחטי", words: WORDS.slice(0, 3).join("\n"), showLen: false, solution: true });

    const state = page.waitForResponse((r) => r.url().endsWith("/api/state"));
    await page.reload();
    await state;
    await page.waitForTimeout(1200);
    assert.equal(await page.inputValue("#title"), "אבגדהוזחטי");
    assert.equal(await page.inputValue("#words"), WORDS.slice(0, 3).join("\n"));
    assert.equal(await page.isChecked("#showLen"), false);
    assert.equal(await page.isChecked("#solution"), true);
    assert.equal(await page.textContent("#count"), "3 מילים");
    assert.equal(await page.isVisible("#empty"), true, "restoring builds nothing");
    assert.equal(drafts.length, 2, "restoring sends no draft");

    // A stored draft without showLen ticks the box.
    await api(lx, "/api/draft", { title: "ת", words: "" });
    await page.reload();
    await page.waitForFunction(() => document.querySelector("#title").value === "ת");
    assert.equal(await page.isChecked("#showLen"), true);
    assert.equal(await page.isChecked("#solution"), true);
    await page.context().close();
  } finally {
    await lx.stop();
  }
});

test("preview scale stays within 0.3 and 1.2 and follows the window", async () => {
  const lx = await acceptedLexora();
  try {
    for (const [width, height, side] of [
      [1280, 860, 400],
      [900, 700, 340],
      [1920, 1200, 400],
      [981, 700, 400],
      [980, 700, 340],
      [700, 420, 340],
    ]) {
      const page = await openEditor(lx, { width, height });
      await page.fill("#words", WORDS.join("\n"));
      await page.click("#make");
      await page.waitForSelector("#stage .sheet");
      const got = await page.evaluate(() => {
        const stage = document.querySelector("#stage");
        const sheet = stage.querySelector(".sheet");
        const paper = stage.querySelector(".paper");
        const want = Math.min((stage.clientWidth - 36) / sheet.offsetWidth, (stage.clientHeight - 36) / sheet.offsetHeight);
        return {
          scale: parseFloat(sheet.style.transform.slice(6)),
          want,
          side: document.querySelector(".side").getBoundingClientRect().width,
          paperW: paper.getBoundingClientRect().width,
          sheetW: sheet.getBoundingClientRect().width,
        };
      });
      const name = `${width}x${height}`;
      assert.ok(got.scale >= 0.3 && got.scale <= 1.2, `${name}: ${got.scale}`);
      assert.ok(Math.abs(got.scale - Math.min(1.2, Math.max(0.3, got.want))) < 1e-6, `${name}: ${got.scale} vs ${got.want}`);
      assert.equal(got.side, side, name);
      assert.ok(Math.abs(got.paperW - got.sheetW) < 1, `${name}: the wrapper holds the scaled sheet`);
      if (width === 1280) {
        await page.setViewportSize({ width: 900, height: 700 });
        await page.waitForTimeout(100);
        const after = await page.evaluate(() => parseFloat(document.querySelector("#stage .sheet").style.transform.slice(6)));
        assert.ok(after < got.scale, "a smaller window gives a smaller preview");
      }
      await page.context().close();
    }
  } finally {
    await lx.stop();
  }
});

test("message bar timing and the ping, on the page's own timers", async () => {
  const lx = await acceptedLexora();
  try {
    const page = await openEditor(lx, { clock: true });
    const pings = [];
    page.on("request", (r) => r.url().endsWith("/api/ping") && pings.push(r.postData()));
    await page.clock.runFor(10100);
    await page.waitForTimeout(100);
    assert.equal(pings.length, 1);
    assert.equal(pings[0], "{}");
    await page.clock.runFor(20000);
    await page.waitForTimeout(100);
    assert.equal(pings.length, 3);

    // The page's clock also runs on by itself, so each check keeps a margin from the limit.
    await page.evaluate(() => toast("שלום"));
    assert.equal(await page.textContent("#toastText"), "שלום");
    assert.equal(await page.evaluate(() => document.querySelector("#toast").className), "toast");
    await page.clock.runFor(5000);
    assert.equal(await page.isVisible("#toast"), true);
    await page.evaluate(() => toast("שגיאה", true));
    assert.equal(await page.evaluate(() => document.querySelector("#toast").className), "toast toast--bad");
    await page.clock.runFor(5000);
    assert.equal(await page.isVisible("#toast"), true, "a new message restarts the time");
    await page.clock.runFor(1500);
    assert.equal(await page.isHidden("#toast"), true);

    await page.evaluate(() => {
      window.clicked = 0;
      toast("עם כפתורים", false, [
        { text: "זהב", gold: true, run: () => window.clicked++ },
        { text: "רגיל", run: () => window.clicked++ },
      ]);
    });
    assert.deepEqual(await page.$$eval("#toastBtns button", (bs) => bs.map((b) => [b.textContent, b.className])), [
      ["זהב", "btn btn--gold"],
      ["רגיל", "btn"],
    ]);
    await page.click("#toastBtns button >> nth=0");
    assert.equal(await page.evaluate(() => window.clicked), 1);
    assert.equal(await page.isVisible("#toast"), true, "a button does not close the bar");
    await page.clock.runFor(13500);
    assert.equal(await page.isVisible("#toast"), true);
    await page.clock.runFor(1500);
    assert.equal(await page.isHidden("#toast"), true);
    await page.evaluate(() => toast("x"));
    await page.click("#toastX");
    assert.equal(await page.isHidden("#toast"), true);

    await page.evaluate(() => busy(true));
    assert.equal(await page.textContent("#busyText"), "רגע...");
    assert.equal(await page.isVisible("#busy"), true);
    await page.evaluate(() => busy(true, "יוצרים PDF..."));
    assert.equal(await page.textContent("#busyText"), "יוצרים PDF...");
    await page.evaluate(() => busy(false));
    assert.equal(await page.isHidden("#busy"), true);
    await page.context().close();
  } finally {
    await lx.stop();
  }
});

test("accessibility: no serious or critical axe violations", async () => {
  const lx = await startLexora();
  try {
    const page = await openEditor(lx);
    const axePath = path.join(ROOT, "node_modules", "axe-core", "axe.min.js");
    const check = async (name) => {
      await page.addScriptTag({ path: axePath });
      const res = await page.evaluate(() => axe.run(document, { resultTypes: ["violations"] }));
      const bad = res.violations.filter((v) => v.impact === "serious" || v.impact === "critical");
      assert.deepEqual(
        bad.map((v) => `${v.impact} ${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`),
        [],
        name,
      );
    };
    await page.locator("#about").waitFor({ state: "visible" });
    await check("terms dialog");
    await page.check("#agree");
    await page.click("#start");
    await page.locator("#about").waitFor({ state: "hidden" });
    await check("empty page");
    await page.fill("#title", "חגי תשרי");
    await page.fill("#words", WORDS.join("\n") + "\nשלום");
    await page.click("#make");
    await page.evaluate(() => toast("נשמר: קובץ", false, [{ text: "פתיחת הקובץ", gold: true, run() {} }]));
    await check("puzzle tab with a note and a message");
    await page.click("#tAnswers");
    await check("answers tab");
    await page.click("#aboutBtn");
    await check("about dialog");
    await page.context().close();
  } finally {
    await lx.stop();
  }
});

test("look: colours, sizes, focus ring, reduced motion", async () => {
  const lx = await acceptedLexora();
  try {
    const page = await openEditor(lx);
    const style = (sel, props) =>
      page.$eval(sel, (e, props) => Object.fromEntries(props.map((p) => [p, getComputedStyle(e)[p]])), props);
    const rows = [
      // [selector, expected computed values]
      ["html", { direction: "rtl" }],
      ["body", { backgroundColor: "rgb(7, 19, 49)", color: "rgb(244, 246, 252)", fontSize: "17px", overflow: "hidden" }],
      [".side", { width: "400px", overflowY: "auto" }],
      ["#make", { minHeight: "54px", fontSize: "18px", borderRadius: "999px", color: "rgb(7, 19, 49)" }],
      ["#print", { height: "46px", fontSize: "15px", opacity: "0.45" }],
      ["#title", { borderRadius: "12px", backgroundColor: "rgba(7, 19, 49, 0.65)" }],
      ["#words", { minHeight: "230px", resize: "vertical" }],
      ["#count", { fontSize: "13px", color: "rgb(251, 231, 174)", fontWeight: "700" }],
      ["#folder", { fontSize: "14px", textDecorationLine: "underline", color: "rgb(251, 231, 174)" }],
      ["#aboutBtn", { width: "40px", height: "40px", fontSize: "18px", color: "rgb(240, 192, 79)" }],
      [".brand h1", { fontSize: "26px", fontWeight: "700" }],
      [".empty h2", { fontSize: "30px" }],
      ["#stage", { borderRadius: "16px", paddingTop: "18px" }],
      ["#sigLink", { backgroundColor: "rgba(0, 0, 0, 0)", fontSize: "14px", color: "rgb(11, 25, 43)" }],
    ];
    for (const [sel, want] of rows) assert.deepEqual(await style(sel, Object.keys(want)), want, sel);
    const head = await page.evaluate(() => ({
      lang: document.documentElement.lang,
      dir: document.documentElement.dir,
      translate: document.documentElement.getAttribute("translate"),
      google: document.querySelector('meta[name="google"]').content,
      viewport: document.querySelector('meta[name="viewport"]').content,
      title: document.title,
      icon: document.querySelector('link[rel="icon"]').href === EMBLEM && EMBLEM.startsWith("data:image/png;base64,"),
      pictures: [...document.querySelectorAll("img")].map((i) => [i.src === EMBLEM ? "emblem" : i.src.startsWith("data:image/webp;base64,") ? "logo" : i.src, i.width, i.height]),
      link: [document.querySelector("#sigLink").href, document.querySelector("#sigLink").target],
      credit: CREDIT,
    }));
    assert.deepEqual(
      { ...head, link: undefined, credit: undefined },
      {
        lang: "he",
        dir: "rtl",
        translate: "no",
        google: "notranslate",
        viewport: "width=device-width, initial-scale=1",
        title: "Lexora | Halvenor",
        icon: true,
        pictures: [["logo", 52, 52], ["logo", 140, 133], ["emblem", 30, 30], ["emblem", 44, 44]],
        link: undefined,
        credit: undefined,
      },
    );
    const host = head.credit.split("·").pop().trim();
    assert.deepEqual(head.link, [`https://${host}/`, "_blank"], "the signature opens the maker's address from the credit text");
    // Arrow keys move between the tabs once they are shown.
    await page.fill("#words", WORDS.join("\n"));
    await page.click("#make");
    await page.focus("#tPuzzle");
    await page.keyboard.press("ArrowLeft");
    assert.equal(await page.getAttribute("#tAnswers", "aria-selected"), "true");
    assert.equal(await page.evaluate(() => document.activeElement.id), "tAnswers");
    await page.keyboard.press("ArrowRight");
    assert.equal(await page.getAttribute("#tPuzzle", "aria-selected"), "true");
    await page.reload();
    const side = await page.$eval(".side", (e) => e.getBoundingClientRect());
    assert.ok(side.right >= 1279 && side.left >= 879, "the side panel stands at the right");
    const zs = await page.evaluate(() => ["sig", "toast", "busy", "about"].map((id) => Number(getComputedStyle(document.getElementById(id)).zIndex)));
    assert.deepEqual([...zs].sort((a, b) => a - b), zs, "footer, message bar, busy overlay, dialog");

    await page.focus("#make");
    await page.keyboard.press("Shift+Tab");
    await page.keyboard.press("Tab");
    assert.deepEqual(await style("#make", ["outlineStyle", "outlineWidth", "outlineColor", "outlineOffset"]), {
      outlineStyle: "solid",
      outlineWidth: "3px",
      outlineColor: "rgb(240, 192, 79)",
      outlineOffset: "2px",
    });
    assert.equal((await style(".empty img", ["animationName"])).animationName, "float");
    await page.emulateMedia({ reducedMotion: "reduce" });
    assert.equal((await style(".empty img", ["animationName"])).animationName, "none");
    assert.equal((await style(".spinner", ["animationName"])).animationName, "none");
    await page.context().close();
  } finally {
    await lx.stop();
  }
});
