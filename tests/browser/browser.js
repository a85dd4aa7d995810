// Shared helpers of the browser tests: Debian's Chromium through Playwright, and a folder for
// the screenshots that the tests keep for a person to look at.
"use strict";
const path = require("node:path");
const fs = require("node:fs");
const { chromium } = require("playwright-core");

const ROOT = path.resolve(__dirname, "..", "..");
const ARTIFACTS = path.join(ROOT, "tests", "artifacts");

function launch() {
  return chromium.launch({
    executablePath: process.env.CHROMIUM || "/usr/bin/chromium",
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
}

function artifact(name) {
  fs.mkdirSync(ARTIFACTS, { recursive: true });
  return path.join(ARTIFACTS, name);
}

function asset(rel) {
  return fs.readFileSync(path.join(ROOT, "assets", rel), "utf8");
}

// A bare host page for the sheet script and stylesheet, sized by border boxes as both real host
// pages are.
function sheetHost() {
  return (
    '<!doctype html><html lang="he" dir="rtl"><head><meta charset="utf-8"><style>' +
    "*,*::before,*::after{box-sizing:border-box}body{margin:0}\n" +
    asset("sheet.css") +
    "</style></head><body><script>" +
    asset("sheet.js") +
    "</script></body></html>"
  );
}

module.exports = { launch, artifact, asset, sheetHost, ROOT, ARTIFACTS };
