// Printing and saving from the editor in Chromium against the real binary: the print window and
// the print page (sheets, title, page breaks as a PDF shows them, printing itself and closing),
// the save buttons with their busy overlay and message bar, and the folder link.
// Runs inside scripts/netns.sh (the program always listens on 127.0.0.1:47821).
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const fs = require("node:fs");
const { startLexora, api, waitFor } = require("../harness");
const { launch, artifact } = require("./browser");

const WORDS = [
  "שופר - תוקעים בו בראש השנה",
  "סוכה - יושבים בה שבעה ימים",
  "לולב - אחד מארבעת המינים",
  "אתרוג - פרי הדר",
  "הדס - ענף ריחני",
  "ערבה - גדלה ליד הנחל",
];
const TITLE = "</script><b>חגים</b> & עוד";

let browser;
let lx;
before(async () => {
  browser = await launch();
  // The fake browser on PATH records its arguments; for a PDF it hands them on to the real
  // Chromium, so the service's PDF export runs end to end.
  lx = await startLexora({
    fakeBrowserScript:
      "if (process.argv.some((a) => a.startsWith('--print-to-pdf'))) " +
      "require('child_process').spawnSync('/usr/bin/chromium', process.argv.slice(2), { stdio: 'ignore' });",
  });
  const r = await api(lx, "/api/accept", {});
  assert.equal(r.status, 200, r.text);
});
after(async () => {
  await browser?.close();
  await lx?.stop();
});

function pdfPages(buf) {
  return (buf.toString("latin1").match(/\/Type\s*\/Page(?!s)/g) || []).length;
}

async function editorWithPuzzle() {
  const context = await browser.newContext({ viewport: { width: 1280, height: 860 } });
  const page = await context.newPage();
  const state = page.waitForResponse((r) => r.url().endsWith("/api/state"));
  await page.goto(lx.base + "/");
  await state;
  await page.fill("#title", TITLE);
  await page.fill("#words", WORDS.join("\n"));
  await page.click("#make");
  await page.waitForSelector("#stage .sheet");
  return page;
}

// Headless Chromium runs window.print() without a dialog and never fires "afterprint", so the
// print function is wrapped: it records the call, runs the browser's own print, and then fires
// "afterprint" as the browser does when its print dialog ends.
async function watchPrinting(context) {
  await context.addInitScript(() => {
    const real = window.print.bind(window);
    window.printedAt = [];
    window.print = () => {
      window.printedAt.push(performance.now());
      console.log("printing at " + Math.round(performance.now()));
      real();
      setTimeout(() => window.dispatchEvent(new Event("afterprint")), 50);
    };
  });
}

test("the print button opens the print page, which prints itself and closes", async () => {
  const page = await editorWithPuzzle();
  await watchPrinting(page.context());
  const popup = page.waitForEvent("popup");
  await page.click("#print");
  const win = await popup;
  assert.match(win.url(), /\/print\?k=[0-9a-f]{48}&auto=1$/);
  const printed = [];
  win.on("console", (m) => m.text().startsWith("printing at ") && printed.push(Number(m.text().slice(12))));
  const got = await win.evaluate(() => ({ sheets: document.querySelectorAll(".sheet").length, name: window.name }));
  assert.deepEqual(got, { sheets: 2, name: "print" });
  await win.waitForEvent("close", { timeout: 10000 });
  assert.equal(printed.length, 1, "printed once");
  assert.ok(printed[0] >= 300, `printed ${printed[0]} ms after the page began`);
  await page.context().close();
});

test("the print page: sheets, title, page breaks, no printing without auto=1", async () => {
  const page = await editorWithPuzzle();
  const model = await page.evaluate(() => puzzle);
  await watchPrinting(page.context());
  const printPage = await page.context().newPage();
  for (const solution of [true, false]) {
    if (!solution) await page.uncheck("#solution");
    const r = await page.evaluate(() => call("/api/print", puzzle));
    assert.equal(r.url, `/print?k=${lx.token}&auto=1`);
    await printPage.goto(lx.base + `/print?k=${lx.token}`);
    await printPage.waitForTimeout(600);
    assert.equal(printPage.isClosed(), false, "without auto=1 the window stays");
    assert.deepEqual(await printPage.evaluate(() => window.printedAt), [], "without auto=1 nothing is printed");
    const got = await printPage.evaluate(() => ({
      title: document.title,
      sheets: [...document.querySelectorAll(".sheet")].map((s) => s.querySelector(".sheet__title").textContent),
      cf: document.querySelector(".clues").style.getPropertyValue("--cf"),
      bold: document.querySelectorAll(".sheet__title b").length,
      squares: document.querySelectorAll(".sheet .cw__sq").length,
    }));
    assert.equal(got.title, model.title);
    assert.equal(got.bold, 0, "the title is text, not markup");
    assert.deepEqual(got.sheets, solution ? [model.title, "פתרון: " + model.title] : [model.title]);
    assert.match(got.cf, /^\d(\.\d+)?mm$/);
    assert.equal(got.squares, model.grid.length * model.grid[0].length * (solution ? 2 : 1));
    const pdf = await printPage.pdf({ preferCSSPageSize: true, printBackground: true });
    assert.equal(pdfPages(pdf), solution ? 2 : 1, "one page per sheet, no blank page after the last");
    if (solution) fs.writeFileSync(artifact("print.pdf"), pdf);
    await printPage.screenshot({ path: artifact(solution ? "print-page.png" : "print-page-one.png"), fullPage: true });
  }
  await page.context().close();
});

test("print failures: an invalid puzzle and a blocked window show error messages", async () => {
  const page = await editorWithPuzzle();
  // Two words without a shared letter: only one is placed, a grid one square high or wide.
  await page.fill("#words", "אב - ראשון\nגד - שני");
  await page.click("#make");
  await page.click("#print");
  await page.waitForSelector("#toast:not([hidden])");
  assert.equal(await page.textContent("#toastText"), "התשבץ לא תקין");
  assert.equal(await page.evaluate(() => document.querySelector("#toast").className), "toast toast--bad");

  await page.fill("#words", WORDS.join("\n"));
  await page.click("#make");
  await page.evaluate(() => {
    window.open = () => null; // what a browser that blocks the window gives back
    hideToast();
  });
  await page.click("#print");
  await page.waitForSelector("#toast:not([hidden])");
  assert.equal(await page.textContent("#toastText"), "החלון של ההדפסה לא נפתח.");
  await page.context().close();
});

test("saving: busy overlay, the saved name with two buttons, opening file and folder", async () => {
  const page = await editorWithPuzzle();
  const state = JSON.parse((await api(lx, "/api/state", {})).text);
  // Hold the reply back a little so the overlay can be seen.
  await page.route("**/api/docx", async (route) => {
    await new Promise((r) => setTimeout(r, 400));
    await route.continue();
  });
  await page.click("#docx");
  assert.equal(await page.isVisible("#busy"), true);
  assert.equal(await page.textContent("#busyText"), "יוצרים קובץ Word...");
  await page.waitForSelector("#toast:not([hidden])");
  assert.equal(await page.isHidden("#busy"), true);
  const text = await page.textContent("#toastText");
  assert.match(text, /^נשמר: .+\.docx$/);
  const name = text.slice("נשמר: ".length);
  assert.deepEqual(await page.$$eval("#toastBtns button", (bs) => bs.map((b) => [b.textContent, b.className])), [
    ["פתיחת הקובץ", "btn btn--gold"],
    ["פתיחת התיקייה", "btn"],
  ]);
  const before = lx.shellCalls().length;
  await page.click("#toastBtns button >> nth=0");
  await waitFor(() => lx.shellCalls().length === before + 1, 5000, "the file to be opened");
  const opened = lx.shellCalls().at(-1).join(" ");
  assert.ok(opened.endsWith(name), opened);
  await page.click("#toastBtns button >> nth=1");
  await waitFor(() => lx.shellCalls().length === before + 2, 5000, "the folder to be opened");
  assert.ok(lx.shellCalls().at(-1).join(" ").endsWith(state.folder), lx.shellCalls().at(-1).join(" "));
  assert.equal(await page.isVisible("#toast"), true, "the buttons do not close the bar");
  await page.click("#folder");
  await waitFor(() => lx.shellCalls().length === before + 3, 5000, "the folder link");
  assert.ok(lx.shellCalls().at(-1).join(" ").endsWith(state.folder));

  // Enter on the still-focused button while a save runs starts no second save.
  await page.evaluate(() => hideToast());
  const requests = [];
  page.on("request", (r) => {
    if (r.url().endsWith("/api/docx")) requests.push(r.url());
  });
  const filesBefore = fs.readdirSync(state.folder).length;
  await page.focus("#docx");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  await page.keyboard.press("Enter");
  await page.waitForSelector("#toast:not([hidden])");
  await page.waitForTimeout(600);
  assert.equal(requests.length, 1, "one save request");
  assert.equal(fs.readdirSync(state.folder).length, filesBefore + 1, "one new file");
  const second = page.waitForResponse((r) => r.url().endsWith("/api/docx"));
  await page.keyboard.press("Enter"); // once the first has ended, a new save may start
  assert.equal((await second).status(), 200);
  assert.equal(requests.length, 2, "a second save after the first ended");
  await page.waitForSelector("#busy", { state: "hidden" });

  // A PDF goes through the print page and a headless browser.
  await page.evaluate(() => hideToast());
  await page.click("#pdf");
  assert.equal(await page.textContent("#busyText"), "יוצרים PDF...");
  await page.waitForSelector("#toast:not([hidden])", { timeout: 70000 });
  assert.match(await page.textContent("#toastText"), /^נשמר: .+\.pdf$/);

  // An invalid puzzle is refused with the service's sentence.
  await page.fill("#words", "אב - ראשון\nגד - שני");
  await page.click("#make");
  await page.evaluate(() => hideToast());
  await page.click("#docx");
  await page.waitForSelector("#toast:not([hidden])");
  assert.equal(await page.textContent("#toastText"), "התשבץ לא תקין");
  assert.equal(await page.isHidden("#busy"), true);
  await page.context().close();
});
