// Saving as Word when the output folder cannot take the file: the user's message, and nothing
// left behind. The folder is a tiny file system of its own (a full disk), mounted in a mount
// namespace that only the program under test sees.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { startLexora, api, binaryPath } = require('../harness.js');

const puzzle = {
  title: 'מלא',
  grid: [['ש', 'ם'], ['', '']],
  nums: [[1, 0], [0, 0]],
  across: [{ num: 1, text: 'שם של דבר', len: '2' }],
  down: [],
  showLen: true,
  solution: true,
};

// Starts the program with `setup` (shell) run in a private mount namespace first.
async function startWith(setup) {
  const wrapper = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-wrap-')), 'lexora');
  fs.writeFileSync(
    wrapper,
    `#!/bin/sh\nexec unshare -m sh -c '${setup} && exec "$0"' ${JSON.stringify(binaryPath())}\n`,
    { mode: 0o755 },
  );
  const saved = process.env.LEXORA_BIN;
  process.env.LEXORA_BIN = wrapper;
  try {
    const home = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-home-'));
    fs.mkdirSync(path.join(home, 'Documents/תשבצים'), { recursive: true });
    return await startLexora({ home });
  } finally {
    if (saved === undefined) delete process.env.LEXORA_BIN;
    else process.env.LEXORA_BIN = saved;
  }
}

test('a full disk gives the save message and leaves no file behind', async () => {
  const lx = await startWith('mount -t tmpfs -o size=4k tmpfs "$HOME/Documents/תשבצים"');
  try {
    const r = await api(lx, '/api/docx', puzzle);
    assert.equal(r.status, 400);
    assert.equal(r.text, 'לא הצלחנו לשמור את הקובץ. אולי הוא פתוח בתוכנה אחרת?\n');
    // The folder is seen through the program's own mount namespace.
    const inside = fs.readdirSync(`/proc/${lx.proc.pid}/root${lx.home}/Documents/תשבצים`);
    assert.deepEqual(inside, [], 'no empty or partial file stays');
    // The puzzle became the last one all the same.
    const page = await fetch(`${lx.base}/print?k=${lx.token}`);
    assert.equal(page.status, 200);
  } finally {
    await lx.stop();
  }
});

test('an output folder that cannot be made gives the folder message', async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-home-'));
  fs.writeFileSync(path.join(home, 'Documents'), 'a file where the folder goes');
  const lx = await startLexora({ home });
  try {
    const r = await api(lx, '/api/docx', puzzle);
    assert.equal(r.status, 400);
    assert.equal(r.text, 'לא הצלחנו ליצור את התיקייה ' + path.join(home, 'Documents/תשבצים') + '\n');
  } finally {
    await lx.stop();
  }
});
