// Loads the editor page's plain script files into one fresh `vm` context, in the order given,
// the way the page runs them: one shared global scope, no modules.
//
//   const load = require("./load");
//   const page = load(["words.js", "layout.js"], { extra: "globals" });
//   page.readLines("שופר - תוקעים בו");
//
// Names are looked up in assets/page/ unless they contain a slash (then they are taken from the
// repository's root, e.g. "assets/sheet.js"). The context has `console` and a `performance`
// whose clock is Node's own; pass `performance: { now: () => ... }` (or any other global) in
// the extras to replace it. Top-level `const` and `class` names of the files are also copied
// onto the returned context, so tests can read them like the functions (page.FINAL, page.MAX).
"use strict";

const fs = require("node:fs");
const path = require("node:path");
const vm = require("node:vm");

const ROOT = path.resolve(__dirname, "..", "..");

function load(files, extras = {}) {
  const context = vm.createContext({ console, performance: { now: () => performance.now() }, ...extras });
  const lexical = [];
  for (const name of files) {
    const file = name.includes("/") ? path.join(ROOT, name) : path.join(ROOT, "assets", "page", name);
    const source = fs.readFileSync(file, "utf8");
    vm.runInContext(source, context, { filename: file });
    for (const m of source.matchAll(/^(?:const|let|class)\s+([A-Za-z_$][\w$]*)/gm)) lexical.push(m[1]);
  }
  for (const name of lexical) context[name] = vm.runInContext(name, context);
  return context;
}

module.exports = load;
module.exports.load = load;
