// The A4 sheet renderer (drawSheet, fitSheet and the sheet stylesheet) in Chromium, on a bare
// host page that holds only the sheet script and stylesheet.
"use strict";
const { test, before, after } = require("node:test");
const assert = require("node:assert/strict");
const { launch, sheetHost } = require("./browser");

let browser;
let page;

before(async () => {
  browser = await launch();
  page = await browser.newPage();
  await page.setContent(sheetHost());
});
after(async () => {
  await browser?.close();
});

// A puzzle record of R rows and C columns whose squares on the diagonal hold "א" and whose
// top-right square carries number 1.
function puzzle(R, C, extra = {}) {
  const grid = [];
  const nums = [];
  for (let r = 0; r < R; r++) {
    grid.push(Array.from({ length: C }, (_, c) => (r === c ? "א" : "")));
    nums.push(Array.from({ length: C }, () => 0));
  }
  nums[0][0] = 1;
  return { title: "כותרת", grid, nums, across: [{ num: 1, text: "הגדרה", len: "2" }], down: [], showLen: true, solution: true, ...extra };
}

// Draws a sheet into the page (replacing the previous one), fits it when asked, and reports
// what the tests look at.
function render(p, answers, fitIt = true) {
  return page.evaluate(
    ({ p, answers, fitIt }) => {
      document.querySelectorAll(".sheet").forEach((s) => s.remove());
      const sheet = drawSheet(p, answers, "data:image/gif;base64,R0lGODlhAQABAAAAACw=", "קרדיט · example.org");
      const writes = [];
      document.body.appendChild(sheet);
      const box = sheet.querySelector(".clues");
      if (box) {
        const set = box.style.setProperty.bind(box.style);
        box.style.setProperty = (k, v) => {
          writes.push(v);
          set(k, v);
        };
      }
      if (fitIt) fitSheet(sheet);
      const cw = sheet.querySelector(".cw");
      const sqs = [...cw.children];
      const rect = (e) => e.getBoundingClientRect();
      const foot = sheet.querySelector(".sheet__foot");
      return {
        classes: [...sheet.children].map((e) => e.tagName.toLowerCase() + (e.className ? "." + e.className : "")),
        title: sheet.querySelector(".sheet__title").textContent,
        sub: sheet.querySelector(".sheet__sub").textContent,
        gridStyle: cw.getAttribute("style"),
        squares: sqs.map((s) => ({
          cls: s.className,
          text: s.firstChild && s.firstChild.nodeType === 3 ? s.firstChild.nodeValue : "",
          font: s.getAttribute("style") ?? "",
          num: s.querySelector("b")?.textContent ?? null,
          numFont: s.querySelector("b")?.getAttribute("style") ?? null,
          x: rect(s).x,
          w: rect(s).width,
        })),
        clues: box
          ? [...box.children].map((col) => ({
              x: rect(col).x,
              head: col.querySelector("h2").textContent,
              lines: [...col.querySelectorAll("p")].map((p) => ({
                num: p.querySelector("b").textContent,
                text: p.querySelector("span").textContent,
                spanFirst: p.querySelector("span").firstChild.nodeValue,
                len: p.querySelector("i")?.textContent ?? null,
              })),
            }))
          : null,
        cf: box ? box.style.getPropertyValue("--cf") : null,
        writes,
        clueBottom: box ? box.offsetTop + box.offsetHeight : null,
        footTop: foot.offsetTop,
        foot: foot.textContent,
        footImg: foot.querySelector("img").getAttribute("alt"),
        sheetW: rect(sheet).width,
        sheetH: rect(sheet).height,
      };
    },
    { p, answers, fitIt },
  );
}

const mmPx = 96 / 25.4;

test("square, letter and number sizes follow the grid's shape", async () => {
  // [rows, cols, answers, square mm as written, letter font, number font]
  const rows = [
    [13, 13, false, 128 / 13, null, "2.66mm"],
    [13, 13, true, 11, "6.05mm", "2.97mm"],
    [21, 21, false, 128 / 21, null, "2.00mm"],
    [21, 21, true, 176 / 21, "4.61mm", "2.26mm"],
    [21, 15, true, 205 / 21, "5.37mm", "2.64mm"],
    [11, 16, false, 11, null, "2.97mm"],
    [11, 16, true, 11, "6.05mm", "2.97mm"],
    [12, 16, false, 128 / 12, null, "2.88mm"],
    [18, 16, true, 11, "6.05mm", "2.97mm"],
    [19, 16, true, 205 / 19, "5.93mm", "2.91mm"],
    [2, 30, false, 176 / 30, null, "2.00mm"],
    [30, 2, true, 205 / 30, "3.76mm", "2.00mm"],
  ];
  for (const [R, C, answers, s, letterFont, numFont] of rows) {
    const name = `${R}x${C} ${answers ? "solution" : "puzzle"}`;
    const got = await render(puzzle(R, C), answers);
    assert.equal(got.gridStyle, `grid-template-columns:repeat(${C},${s}mm);grid-auto-rows:${s}mm`, name);
    assert.equal(got.squares.length, R * C, name);
    const first = got.squares[0];
    assert.equal(first.numFont, "font-size:" + numFont, name);
    assert.equal(first.font, answers ? "font-size:" + letterFont : "", name);
    assert.ok(Math.abs(first.w - s * mmPx) < 0.6, `${name}: square ${first.w}px`);
  }
});

test("column 0 stands at the right; squares carry on/ans and letters only on the solution", async () => {
  const p = puzzle(3, 4);
  p.nums[2][3] = 7; // a number on a blank square is still drawn
  for (const answers of [false, true]) {
    const got = await render(p, answers);
    const sq = (r, c) => got.squares[r * 4 + c];
    assert.ok(sq(0, 0).x > sq(0, 1).x && sq(0, 1).x > sq(0, 3).x, "right to left");
    assert.equal(sq(0, 0).cls, answers ? "cw__sq on ans" : "cw__sq on");
    assert.equal(sq(0, 1).cls, "cw__sq");
    assert.equal(sq(0, 0).text, answers ? "א" : "");
    assert.equal(sq(1, 1).text, answers ? "א" : "");
    assert.equal(sq(0, 0).num, "1");
    assert.equal(sq(2, 3).num, "7");
    assert.equal(sq(2, 3).cls, "cw__sq");
    assert.equal(sq(1, 0).num, null);
  }
});

test("element tree, titles, subtitles and footer", async () => {
  const rows = [
    // [title, answers, expected title, expected subtitle]
    ["שבועות", false, "שבועות", "3 הגדרות · מאוזן ומאונך"],
    ["שבועות", true, "פתרון: שבועות", "התשבץ המלא"],
    ["", false, "תשבץ", "3 הגדרות · מאוזן ומאונך"],
    ["", true, "פתרון: תשבץ", "התשבץ המלא"],
    [undefined, true, "פתרון: תשבץ", "התשבץ המלא"],
  ];
  for (const [title, answers, wantTitle, wantSub] of rows) {
    const p = puzzle(4, 4, {
      title,
      across: [{ num: 1, text: "א", len: "2" }, { num: 2, text: "ב", len: "3" }],
      down: [{ num: 1, text: "ג", len: "4" }],
    });
    const got = await render(p, answers);
    assert.equal(got.title, wantTitle);
    assert.equal(got.sub, wantSub);
    assert.deepEqual(
      got.classes,
      ["div.sheet__frame", "h1.sheet__title", "p.sheet__sub", "div.cw", ...(answers ? [] : ["div.clues"]), "div.sheet__foot"],
    );
    assert.equal(got.foot, "קרדיט · example.org");
    assert.equal(got.footImg, "");
    assert.ok(Math.abs(got.sheetW - 210 * mmPx) < 1 && Math.abs(got.sheetH - 297 * mmPx) < 1, "A4");
  }
});

test("clue columns: across at the right, numbers, texts and length hints", async () => {
  const across = [
    { num: 1, text: "בית תפילה", len: "3,4" },
    { num: 3, text: "<b>סימן</b> & עוד", len: "" },
  ];
  const down = [{ num: 2, text: "פרי", len: "5" }];
  for (const showLen of [true, false]) {
    const got = await render(puzzle(5, 5, { across, down, showLen }), false);
    const [a, d] = got.clues;
    assert.ok(a.x > d.x, "across column is the right one");
    assert.equal(a.head, "מאוזן");
    assert.equal(d.head, "מאונך");
    assert.deepEqual(
      a.lines.map((l) => [l.num, l.spanFirst, l.len]),
      [
        ["1.", "בית תפילה ", showLen ? "(3,4)" : null],
        ["3.", "<b>סימן</b> & עוד ", null],
      ],
    );
    assert.deepEqual(d.lines.map((l) => [l.num, l.text, l.len]), [["2.", showLen ? "פרי (5)" : "פרי ", showLen ? "(5)" : null]]);
  }
  const marked = await render(puzzle(3, 3, { title: "<img src=x onerror=alert(1)>" }), false);
  assert.equal(marked.title, "<img src=x onerror=alert(1)>");
  assert.equal(await page.locator(".sheet img[src=x]").count(), 0);
});

test("a clue with one long unbroken word keeps the two columns equal and inside the sheet", async () => {
  const across = [{ num: 1, text: "א".repeat(150), len: "150" }];
  const down = [{ num: 2, text: "פרי", len: "3" }];
  await render(puzzle(5, 5, { across, down }), false);
  const got = await page.evaluate(() => {
    const sheet = document.querySelector(".sheet");
    const cols = [...sheet.querySelector(".clues").children].map((c) => c.getBoundingClientRect());
    const s = sheet.getBoundingClientRect();
    return { widths: cols.map((c) => c.width), left: Math.min(...cols.map((c) => c.left)), right: Math.max(...cols.map((c) => c.right)), sheetLeft: s.left, sheetRight: s.right };
  });
  // 178 mm less the 8 mm between them, halved.
  for (const w of got.widths) assert.ok(Math.abs(w - 85 * mmPx) < 1, `column width ${w} px`);
  assert.ok(got.left >= got.sheetLeft && got.right <= got.sheetRight, JSON.stringify(got));
});

test("fitSheet shrinks the clue size in 0.1 mm steps until the clues clear the footer", async () => {
  const many = (n, text) => Array.from({ length: n }, (_, i) => ({ num: i + 1, text, len: "5" }));
  const long = "הגדרה ארוכה למדי שתופסת יותר משורה אחת בעמודה של ההגדרות בדף";
  const cases = [
    // [name, rows, clue count, clue text]
    ["few clues", 11, 4, "קצר"],
    ["medium", 13, 10, long],
    ["too many", 21, 30, long + " " + long],
  ];
  const seen = [];
  for (const [name, R, n, text] of cases) {
    const got = await render(puzzle(R, R, { across: many(n, text), down: many(n, text) }), false);
    const sizes = got.writes.map((w) => parseFloat(w));
    assert.equal(got.writes[0], "4.1mm", name);
    assert.ok(got.writes.length <= 16, name);
    got.writes.slice(1).forEach((w, i) => {
      assert.match(w, /^\d\.\d\dmm$/, name);
      assert.equal(w, (4 - i / 10).toFixed(2) + "mm", name);
    });
    assert.equal(got.cf, got.writes.at(-1), name);
    const last = sizes.at(-1);
    if (last > 2.6) assert.ok(got.clueBottom <= got.footTop - 6, `${name}: clues clear the footer`);
    if (got.writes.length > 1) {
      // the size before the last still reached the footer, or it would have stopped there
      assert.ok(last >= 2.6, name);
    }
    seen.push([name, got.cf]);
  }
  assert.equal(seen[0][1], "4.1mm", "few clues keep the largest size");
  const mid = parseFloat(seen[1][1]);
  assert.ok(mid < 4.1 && mid > 2.6, `medium case ends between the limits, got ${seen[1][1]}`);
  assert.equal(seen[2][1], "2.60mm", "an overfull sheet stops at 2.60 mm");
});

test("fitSheet leaves a solution sheet alone", async () => {
  const got = await render(puzzle(6, 6), true);
  assert.equal(got.clues, null);
  assert.equal(got.writes.length, 0);
  const style = await page.evaluate(() => document.querySelector(".sheet").outerHTML.includes("--cf"));
  assert.equal(style, false);
});
