// The editor page's pure helpers, loaded into Node the way the page runs its scripts. `call` is
// exercised here with Node's own fetch against a small local HTTP server, so its reply handling
// (success, error text, empty error body, connection failure) is checked on real HTTP replies.
"use strict";
const { test } = require("node:test");
const assert = require("node:assert/strict");
const http = require("node:http");
const load = require("../page/load");

const page = load(["words.js", "layout.js", "assemble.js", "editor.js"], { TOKEN: "t".repeat(48) });

test("preview scale: the smaller fit of width and height, kept within 0.3 and 1.2", () => {
  const rows = [
    // [stage width, stage height, sheet width, sheet height, expected]
    [830, 1159, 794, 1123, 1],
    [433, 1159, 794, 1123, 0.5],
    [1000, 598, 794, 1123, (598 - 36) / 1123],
    [5000, 5000, 794, 1123, 1.2],
    [100, 100, 794, 1123, 0.3],
    [0, 0, 794, 1123, 0.3],
    [0, 0, 0, 0, 0.3],
  ];
  for (const [sw, sh, w, h, want] of rows) {
    assert.ok(Math.abs(page.previewScale(sw, sh, w, h) - want) < 1e-9, `${sw}x${sh}: ${page.previewScale(sw, sh, w, h)}`);
  }
});

test("draft fields: texts default to empty, boxes stay ticked unless exactly false", () => {
  const rows = [
    [{ title: "א", words: "ב\nג", showLen: false, solution: true }, { title: "א", words: "ב\nג", showLen: false, solution: true }],
    [{ title: "א" }, { title: "א", words: "", showLen: true, solution: true }],
    [{ showLen: 0, solution: null }, { title: "", words: "", showLen: true, solution: true }],
    [{ solution: false }, { title: "", words: "", showLen: true, solution: false }],
    [[1, 2], { title: "", words: "", showLen: true, solution: true }],
    ["text", { title: "", words: "", showLen: true, solution: true }],
    [{ title: 5, words: {} }, { title: "", words: "", showLen: true, solution: true }],
  ];
  for (const [draft, want] of rows) assert.deepEqual({ ...page.draftFields(draft) }, want, JSON.stringify(draft));
  assert.deepEqual(Object.keys(page.draftRecord(" א ", "ב", true, false)), ["title", "words", "showLen", "solution"]);
  assert.deepEqual({ ...page.draftRecord(" א ", "ב", true, false) }, { title: " א ", words: "ב", showLen: true, solution: false });
});

test("small texts: failure message, toast time, warning text, save overlay, maker address", () => {
  assert.equal(page.failureText(""), "שגיאה");
  assert.equal(page.failureText("  \n"), "שגיאה");
  assert.equal(page.failureText("התשבץ לא תקין\n"), "התשבץ לא תקין");
  assert.equal(page.toastDelay(undefined), 6000);
  assert.equal(page.toastDelay([]), 6000);
  assert.equal(page.toastDelay([{ text: "x" }]), 15000);
  assert.equal(page.warnText([]), "");
  assert.equal(page.warnText(["א.", "ב."]), "א. ב.");
  assert.equal(page.savingText("pdf"), "יוצרים PDF...");
  assert.equal(page.savingText("docx"), "יוצרים קובץ Word...");
  assert.equal(page.makerAddress('התשבץ נוצר בחינם בתוכנה של "Halvenor" · halvenor.example'), "https://halvenor.example/");
  assert.equal(page.makerAddress("בלי כתובת"), "");
});

test("call: POST with token and JSON; error texts as the user will see them", async (t) => {
  const seen = [];
  const server = http.createServer((req, res) => {
    let body = "";
    req.on("data", (d) => (body += d));
    req.on("end", () => {
      seen.push({ method: req.method, url: req.url, token: req.headers["x-token"], type: req.headers["content-type"], body });
      const replies = {
        "/ok": [200, '{"url":"/print?k=1\\u0026auto=1"}\n'],
        "/bad": [400, "התשבץ לא תקין\n"],
        "/empty": [400, ""],
        "/forbidden": [403, "forbidden\n"],
      };
      const [status, text] = replies[req.url] || [404, "404 page not found\n"];
      res.writeHead(status, { "Content-Type": "text/plain; charset=utf-8" });
      res.end(text);
    });
  });
  await new Promise((r) => server.listen(0, "127.0.0.1", r));
  t.after(() => server.close());
  const base = `http://127.0.0.1:${server.address().port}`;
  const ctx = load(["words.js", "layout.js", "assemble.js", "editor.js"], { TOKEN: "ab".repeat(24), fetch: (p, o) => fetch(base + p, o) });

  assert.deepEqual({ ...(await ctx.call("/ok", { a: 1 })) }, { url: "/print?k=1&auto=1" });
  await ctx.call("/ok");
  for (const [path, message] of [
    ["/bad", "התשבץ לא תקין"],
    ["/empty", "שגיאה"],
    ["/forbidden", "forbidden"],
  ]) {
    await assert.rejects(ctx.call(path, {}), (e) => e.message === message, path);
  }
  assert.deepEqual(
    seen.slice(0, 2).map((s) => [s.method, s.token, s.type, s.body]),
    [
      ["POST", "ab".repeat(24), "application/json", '{"a":1}'],
      ["POST", "ab".repeat(24), "application/json", "{}"],
    ],
  );
  server.close();
  const dead = load(["words.js", "layout.js", "assemble.js", "editor.js"], { TOKEN: "x", fetch: (p, o) => fetch("http://127.0.0.1:9" + p, o) });
  await assert.rejects(dead.call("/api/ping"), (e) => typeof e.message === "string" && e.message !== "");
});
