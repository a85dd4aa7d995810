// The state, terms and draft operations through the real binary, and the settings file they
// leave behind, across restarts.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { spawn } = require('node:child_process');
const { startLexora, api, binaryPath } = require('../harness.js');

const settingsFile = (home) => path.join(home, '.config/Lexora/settings.json');

test('first run, acceptance and draft survive a restart', async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-home-'));
  let lx = await startLexora({ home });
  try {
    const first = await api(lx, '/api/state', '');
    assert.equal(first.status, 200);
    assert.equal(first.headers.get('content-type'), 'application/json');
    assert.equal(
      first.text,
      JSON.stringify({ accepted: false, draft: null, folder: path.join(home, 'Documents/תשבצים') }) + '\n',
    );
    assert.equal((await api(lx, '/api/accept', '')).text, 'true\n');
    const draft = '{"title":"a <b>","words":"שופר - כלי\\nb","showLen":true,"solution":false}';
    assert.equal((await api(lx, '/api/draft', '  ' + draft + '  {"second":1}')).text, 'true\n');
    const after = await api(lx, '/api/state', '{}');
    assert.equal(
      after.text,
      '{"accepted":true,"draft":{"title":"a \\u003cb\\u003e","words":"שופר - כלי\\nb",' +
        '"showLen":true,"solution":false},"folder":' + JSON.stringify(path.join(home, 'Documents/תשבצים')) + '}\n',
    );
    assert.equal(
      fs.readFileSync(settingsFile(home), 'utf8'),
      '{\n  "accepted": true,\n  "draft": {\n    "title": "a \\u003cb\\u003e",\n' +
        '    "words": "שופר - כלי\\nb",\n    "showLen": true,\n    "solution": false\n  }\n}',
    );
    await lx.stop();
    lx = await startLexora({ home });
    assert.equal((await api(lx, '/api/state', '')).text, after.text, 'the same after a restart');
  } finally {
    await lx.stop();
  }
});

test('draft bodies: any value is kept, a bad or too long one changes nothing', async () => {
  const lx = await startLexora();
  try {
    assert.equal((await api(lx, '/api/draft', '[1, 2]')).status, 200);
    const rows = [
      { name: 'empty body', body: '' },
      { name: 'not JSON', body: 'hello' },
      { name: 'unfinished', body: '{"title":' },
      { name: 'ends after byte 16384', body: '{"words":"' + 'x'.repeat(16380) + '"}' },
    ];
    for (const row of rows) {
      const r = await api(lx, '/api/draft', row.body);
      assert.equal(r.status, 400, row.name);
      assert.ok(r.text.trim().length > 0, row.name);
    }
    const state = JSON.parse((await api(lx, '/api/state', '')).text);
    assert.deepEqual(state.draft, [1, 2], 'the earlier draft stays');
    const fits = '{"words":"' + 'x'.repeat(16384 - 12) + '"}';
    assert.equal(Buffer.byteLength(fits), 16384);
    assert.equal((await api(lx, '/api/draft', fits)).status, 200, 'exactly 16384 bytes fit');
    assert.equal((await api(lx, '/api/draft', 'null')).status, 200);
    assert.equal(JSON.parse((await api(lx, '/api/state', '')).text).draft, null);
    assert.match(fs.readFileSync(settingsFile(lx.home), 'utf8'), /"draft": null\n\}$/);
  } finally {
    await lx.stop();
  }
});

test('an unwritable settings folder is reported and memory keeps the change', async () => {
  const lx = await startLexora();
  try {
    fs.mkdirSync(settingsFile(lx.home), { recursive: true }); // a folder where the file goes
    const r = await api(lx, '/api/accept', '');
    assert.equal(r.status, 400);
    assert.match(r.text, /settings\.json/);
    assert.equal(JSON.parse((await api(lx, '/api/state', '')).text).accepted, true);
  } finally {
    await lx.stop();
  }
});

test('the settings file survives kill -9 during a stream of saves', async () => {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'lexora-home-'));
  for (let round = 0; round < 5; round++) {
    const lx = await startLexora({ home });
    let n = 0;
    let stop = false;
    const streams = [0, 1, 2].map(async (k) => {
      while (!stop) {
        const words = `${k}-${n++} ` + 'מילה '.repeat(50 + (n % 200));
        await api(lx, '/api/draft', JSON.stringify({ title: 't', words })).catch(() => {});
      }
    });
    await new Promise((r) => setTimeout(r, 150 + Math.floor(Math.random() * 250)));
    lx.proc.kill('SIGKILL');
    stop = true;
    await lx.exited;
    await Promise.all(streams);
    const text = fs.readFileSync(settingsFile(home), 'utf8');
    const parsed = JSON.parse(text); // throws on a half-written or mixed file
    assert.equal(typeof parsed.draft.words, 'string', `round ${round}`);
    assert.ok(n > 5, 'saves were made');
    const leftovers = fs.readdirSync(path.dirname(settingsFile(home))).filter((f) => f !== 'settings.json');
    assert.ok(leftovers.every((f) => f.startsWith('settings.json.tmp')), leftovers.join(','));
  }
});
